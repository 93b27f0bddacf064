#!/usr/bin/env bash
# Builds a user's crate that depends on kestrel (tests/build_env/app) under
# build environments that used to fail without saying why, and checks what
# each gives: a macro that works (the crate builds and prints its line), or
# a build script that stops with the named compiler, the variable it came
# from, the compiler's own first error once, and what to do, in its last
# lines, and never rustc's "can't find crate" (E0463). Then build_cxx.rs,
# run outside cargo on a small library (tests/build_env/fixture) as an
# MSVC host would run it, with clang-cl and llvm-lib.
#
#   tests/build_env/run.sh [-j JOBS]
#   tests/build_env/run.sh --have TOOL    exit status 0 when TOOL is here
#
# Uses gcc, clang++, clang++ with libc++ (tool `libcxx`: libc++-dev,
# libc++abi-dev), ccache, sccache, and clang-cl with llvm-lib and llvm-ar (tool
# `clang-cl`: Debian's clang-tools and llvm). The cases of a missing tool are
# skipped, and the script then exits with 77 after the others. Builds in a
# scratch directory it removes.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

clang_cl=$(compgen -c | grep -m 1 -xE 'clang-cl(-[0-9]+)?')
have() {
  case $1 in
    gcc | clang++ | ccache | sccache) command -v "$1" ;;
    clang-cl) [[ -n $clang_cl ]] && command -v llvm-lib && command -v llvm-ar ;;
    libcxx)
      local tmp status
      tmp=$(mktemp -d) || return 1
      printf '#include <vector>\nint main() { std::vector<int> v{1}; return v[0] - 1; }\n' >"$tmp/probe.cpp"
      clang++ -stdlib=libc++ "$tmp/probe.cpp" -o "$tmp/probe" && "$tmp/probe"
      status=$?
      rm -rf "$tmp"
      return $status
      ;;
    *) return 1 ;;
  esac >/dev/null 2>&1
}
if [[ ${1:-} == --have ]]; then
  have "$2"
  exit
fi

jobs=2
[[ ${1:-} == -j ]] && jobs=$2
skipped=()
# Whether the cases that need TOOL can run; says so when they cannot.
can() {
  have "$1" && return 0
  echo "build-env: skipped: the cases that need $1"
  skipped+=("$1")
  return 1
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-build-env.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
host=$(rustc -vV | sed -n 's/^host: //p')
failures=0

# Settings of the calling shell would change the cases.
for name in CXX CXXFLAGS AR; do
  unset "$name" "HOST_$name" "${name}_$host" "${name}_${host//-/_}"
done
unset KESTREL_CXX_STDLIB KESTREL_UNITY

app=$scratch/app
cp -R "$here/app" "$app"
sed -i "s|path = \"../../..\"|path = \"$root\"|" "$app/Cargo.toml"

# Seconds since the `date +%s.%N` given.
since() { awk -v start="$1" -v now="$(date +%s.%N)" 'BEGIN { printf "%.1f", now - start }'; }

bad() {
  echo "build-env: FAIL: $*"
  failures=$((failures + 1))
}

# cargo build of the app into target dir $1, with the settings after it;
# the output in $scratch/$1.log. Returns cargo's status.
build() {
  local dir=$1
  shift
  env "$@" CARGO_TARGET_DIR="$scratch/$dir" cargo build --offline -j "$jobs" \
    --manifest-path "$app/Cargo.toml" >"$scratch/$dir.log" 2>&1
}

# CASE, TARGET DIR, then the settings: the app builds and runs.
works() {
  local case=$1 dir=$2
  shift 2
  if ! build "$dir" "$@"; then
    tail -n 25 "$scratch/$dir.log"
    bad "$case: the build failed"
    return
  fi
  if [[ $("$scratch/$dir/debug/kestrel-build-env") != "hello, build-env" ]]; then
    bad "$case: the app built but did not print its line"
    return
  fi
  echo "build-env: ok: $case: builds and works"
}

# CASE, TARGET DIR, the settings, `--`, then the patterns the last lines
# of the build's output must each match. The first pattern is the
# compiler's own line, which must come once in the whole output.
stops() {
  local case=$1 dir=$2 settings=() status
  shift 2
  while [[ $1 != -- ]]; do
    settings+=("$1")
    shift
  done
  shift
  build "$dir" "${settings[@]}"
  status=$?
  local log=$scratch/$dir.log
  if [[ $status == 0 ]]; then
    bad "$case: the build succeeded, a message was expected"
    return
  fi
  # What the script printed last: the lines after cargo's `--- stderr`, as
  # many as a report holds at most (its header, the compiler, the flags, the
  # command, 12 quoted lines and what to do).
  local last
  last=$(sed -n '/--- stderr/,$p' "$log" | tail -n 20)
  local pattern ok=1
  for pattern in "$@"; do
    grep -qF -- "$pattern" <<<"$last" || { ok=0; echo "build-env: $case: missing from the last lines: $pattern"; }
  done
  local count
  count=$(grep -cF -- "$1" "$log")
  [[ $count == 1 ]] || { ok=0; echo "build-env: $case: \"$1\" comes $count times, not once"; }
  grep -qF "error[E0463]" "$log" && { ok=0; echo "build-env: $case: the build ended in E0463"; }
  if [[ $ok == 1 ]]; then
    echo "build-env: ok: $case: stops with"
    echo "    ${last//$'\n'/$'\n'    }"
  else
    cat "$log"
    bad "$case: not the expected message"
  fi
}

# ---- the build script stops: one target directory, whose build script
# is compiled once.

# gcc without g++: the driver cannot start cc1plus. A -B directory whose
# cc1plus cannot be executed (its interpreter does not exist) makes the
# real gcc driver fail as it does when cc1plus is not installed.
if can gcc; then
  mkdir -p "$scratch/no-g++"
  printf '#!/nonexistent/interpreter\n' >"$scratch/no-g++/cc1plus"
  chmod +x "$scratch/no-g++/cc1plus"
  stops "gcc without g++ (cc1plus missing)" fails CXX="gcc -B$scratch/no-g++/" -- \
    "cannot execute" "compiler: \`gcc -B$scratch/no-g++/\` (from CXX)" "install g++"
fi
stops "CXX=/bin/false" fails CXX=/bin/false -- \
  "it printed nothing" "compiler: \`/bin/false\` (from CXX)" "failed without a word"
# The probe asks nothing of the standard library; the first unit does,
# and only its first lines are quoted.
stops "the C++ standard library's headers missing (CXXFLAGS=-nostdinc++)" fails CXXFLAGS=-nostdinc++ -- \
  "fatal error:" "the C++ compiler failed on" "units failed, this is the first" \
  "standard library's headers"
stops "CXX of the host, not found" fails "CXX_$host=no-such-c++" -- \
  "cannot run the C++ compiler \`no-such-c++\`" "(from CXX_$host)" "install a C++17 compiler"
if can clang++; then
  stops "HOST_CXX=clang++ with a flag clang does not know" fails HOST_CXX=clang++ CXXFLAGS=-fno-such-flag -- \
    "unknown argument: '-fno-such-flag'" "(from HOST_CXX)" "flags from CXXFLAGS: -fno-such-flag" \
    "remove it from CXXFLAGS"
  stops "clang++ with CXXFLAGS=-emit-llvm (bitcode objects)" fails CXX=clang++ CXXFLAGS=-emit-llvm -- \
    "hold compiler IR" "libkestrel_probe.a" "remove the flag"
fi

# ---- the macro is built and works.

# A compiler cache as the compiler: a second fresh target directory gets
# its objects from the cache. CACHE, then the command that zeroes its
# counts and the one that prints its hits.
cache_case() {
  local cache=$1 zero=$2 count=$3 start first seconds hits objects
  start=$(date +%s.%N)
  works "CXX=\"$cache c++\"" "$cache-1" CXX="$cache c++"
  first=$(since "$start")
  $zero >/dev/null
  start=$(date +%s.%N)
  works "CXX=\"$cache c++\", a second fresh target dir" "$cache-2" CXX="$cache c++"
  seconds=$(since "$start")
  hits=$($count)
  objects=("$scratch/$cache-2"/debug/build/kestrel-*/out/kestrel-obj/*.o)
  if [[ $hits -ge ${#objects[@]} ]]; then
    echo "build-env: ok: $cache: a fresh target dir took $first s, the second $seconds s," \
      "its ${#objects[@]} C++ units from the cache ($hits hits with the probe)"
  else
    bad "$cache: $hits cache hits for the second build's ${#objects[@]} units"
  fi
}
ccache_hits() {
  ccache --print-stats |
    awk -F'\t' '$1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { n += $2 } END { print n + 0 }'
}
sccache_hits() { sccache --show-stats | awk '/^Cache hits  / { print $3 }'; }
if can ccache; then
  export CCACHE_DIR=$scratch/ccache
  cache_case ccache "ccache -z" ccache_hits
fi
# sccache runs a server, on a port of its own here so that a server of the
# user's is left alone, stopped at the end.
if can sccache; then
  export SCCACHE_DIR=$scratch/sccache SCCACHE_SERVER_PORT=$((20000 + $$ % 20000)) SCCACHE_IDLE_TIMEOUT=120
  trap 'sccache --stop-server >/dev/null 2>&1; rm -rf "$scratch"' EXIT
  cache_case sccache "sccache --zero-stats" sccache_hits
  sccache --stop-server >/dev/null 2>&1
fi

works 'CXXFLAGS="-O2 -flto=auto"' lto CXXFLAGS="-O2 -flto=auto"
grep -q -- "-fno-lto after the user's -flto=auto" "$scratch/lto.log" ||
  bad "-flto=auto: no warning that the flag is undone"
works "CXXFLAGS=-fsanitize=address" asan CXXFLAGS=-fsanitize=address
for spelling in libstdc++ stdc++; do
  works "KESTREL_CXX_STDLIB=$spelling" asan CXXFLAGS=-fsanitize=address KESTREL_CXX_STDLIB=$spelling
done
grep -q -- "-fno-sanitize=all after the user's -fsanitize=address" "$scratch/asan.log" ||
  bad "-fsanitize=address: no warning that the flag is undone"

if can libcxx; then
  works 'CXX="clang++ -stdlib=libc++"' libcxx CXX="clang++ -stdlib=libc++"
  for spelling in libc++ c++; do
    works "CXX=\"clang++ -stdlib=libc++\" KESTREL_CXX_STDLIB=$spelling" libcxx CXX="clang++ -stdlib=libc++" \
      KESTREL_CXX_STDLIB=$spelling
  done
fi

# ---- the viewer installed from another crate's directory, as the README
# says, and run on an expansion test.
(cd "$app" && env CARGO_TARGET_DIR="$scratch/install-target" cargo install --offline --debug -j "$jobs" \
  --path "$root/tools" --root "$scratch/install" >"$scratch/install.log" 2>&1)
if ! "$scratch/install/bin/kestrel-expand" "$root/tests/expand/store_mem.rs" |
  cmp -s - "$root/tests/expand/store_mem.expanded.rs"; then
  tail -n 25 "$scratch/install.log"
  bad "cargo install --path <checkout>/tools from another crate: no kestrel-expand that works"
else
  echo "build-env: ok: cargo install --path <checkout>/tools from another crate's directory: installs and works"
fi

# ---- cl's dialect: build_cxx.rs on the fixture library, as the build
# script of an MSVC host, with clang-cl and llvm-lib.

driver=$scratch/driver
rustc --edition 2021 -o "$driver" "$here/fixture/driver.rs" || bad "the fixture's driver does not build"
msvc() {
  local out=$1
  shift
  mkdir -p "$out"
  env CARGO_MANIFEST_DIR="$here/fixture" OUT_DIR="$out" HOST=x86_64-pc-windows-msvc CARGO_CFG_TARGET_ENV=msvc \
    CARGO_CFG_TARGET_OS=windows CARGO_CFG_TARGET_FEATURE=fxsr,sse,sse2 NUM_JOBS=2 CARGO_PKG_NAME=kestrel \
    CXX="$clang_cl" "$@" "$driver" >"$out.stdout" 2>"$out.stderr"
}
check_msvc() {
  local out=$scratch/msvc
  if ! msvc "$out" KESTREL_UNITY=0; then
    cat "$out.stderr"
    bad "MSVC dialect: the build logic failed"
    return
  fi
  local stamp
  stamp=$(cat "$out/kestrel-obj/flags")
  for flag in /nologo /std:c++17 /O1 /EHsc /DNDEBUG /MD "/I$here/fixture/src"; do
    grep -qF "\"$flag\"" <<<"$stamp" || bad "MSVC dialect: the units were not given $flag: $stamp"
  done
  local obj
  for obj in "$out"/kestrel-obj/add.cpp.obj "$out"/kestrel-obj/scale.cpp.obj; do
    # An x86-64 COFF object starts with the machine type 0x8664.
    [[ $(od -An -tx1 -N2 "$obj" 2>/dev/null | tr -d ' ') == 6486 ]] ||
      bad "MSVC dialect: $obj is no x86-64 COFF object"
  done
  [[ $(head -c 8 "$out/fixture.lib") == '!<arch>' ]] || bad "MSVC dialect: no fixture.lib archive"
  grep -qx 'cargo:rustc-link-lib=static=fixture' "$out.stdout" || bad "MSVC dialect: the library is not linked"
  grep -q 'rustc-link-lib=dylib' "$out.stdout" && bad "MSVC dialect: a C++ standard library is linked"
  # A rerun with nothing changed compiles nothing; a changed header
  # recompiles every unit.
  local before after
  before=$(stat -c %Y.%N "$out"/kestrel-obj/*.obj | md5sum)
  msvc "$out" KESTREL_UNITY=0 || bad "MSVC dialect: the rerun failed"
  after=$(stat -c %Y.%N "$out"/kestrel-obj/*.obj | md5sum)
  [[ $before == "$after" ]] || bad "MSVC dialect: a rerun with nothing changed recompiled"
  if ! msvc "$scratch/msvc-missing" FIXTURE_RUST_SIDE=bridge_missing.rs; then
    grep -qF "fixture.lib does not define fixture_missing, which bridge_missing.rs declares" \
      "$scratch/msvc-missing.stderr" || bad "MSVC dialect: no message for the missing function"
  else
    bad "MSVC dialect: an archive without a declared function passed"
  fi
  echo "build-env: ok: cl's dialect (clang-cl, llvm-lib): COFF objects and fixture.lib built, rerun up to date," \
    "missing function named"
}
can clang-cl && check_msvc

# ---- the archive check on each format of symbol table: GNU's (ar),
# BSD's and macOS's (llvm-ar), for the fixture's two Rust sides.
can clang-cl && for format in gnu bsd darwin; do
  printf '#!/bin/sh\nexec llvm-ar --format=%s "$@"\n' "$format" >"$scratch/ar-$format"
  chmod +x "$scratch/ar-$format"
  for side in bridge.rs bridge_missing.rs; do
    out=$scratch/ar-$format-$side
    mkdir -p "$out"
    env CARGO_MANIFEST_DIR="$here/fixture" OUT_DIR="$out" HOST="$host" NUM_JOBS=2 CARGO_PKG_NAME=kestrel \
      AR="$scratch/ar-$format" FIXTURE_RUST_SIDE=$side "$driver" >/dev/null 2>"$out.stderr"
    status=$?
    if [[ $side == bridge.rs && $status != 0 ]]; then
      cat "$out.stderr"
      bad "archive check, $format format: a complete archive was refused"
    elif [[ $side == bridge_missing.rs ]] && ! grep -qF "does not define fixture_missing" "$out.stderr"; then
      cat "$out.stderr"
      bad "archive check, $format format: the missing function was not named"
    fi
  done
done
have clang-cl && echo "build-env: ok: the archive check reads GNU's, BSD's and macOS's symbol tables"

# A source the library needs, left out: the function of the library's own
# that it defines is named.
out=$scratch/left-out
mkdir -p "$out"
if env CARGO_MANIFEST_DIR="$here/fixture" OUT_DIR="$out" HOST="$host" NUM_JOBS=2 CARGO_PKG_NAME=kestrel \
  FIXTURE_LEAVE_OUT=src/twice.cpp "$driver" >/dev/null 2>"$out.stderr"; then
  bad "a needed source left out: the build logic passed"
elif ! grep -qF "kestrel::twice(int)" "$out.stderr" ||
  ! grep -qF "leave-out list in build.rs (src/twice.cpp)" "$out.stderr"; then
  cat "$out.stderr"
  bad "a needed source left out: the function and the list are not named"
else
  echo "build-env: ok: a needed source left out: stops with"
  sed -n '/^error/,$p' "$out.stderr" | sed 's/^/    /'
fi

if [[ $failures -gt 0 ]]; then
  echo "build-env: $failures failures"
  exit 1
fi
if [[ ${#skipped[@]} -gt 0 ]]; then
  echo "build-env: the other cases give what they should; skipped for want of: ${skipped[*]}"
  exit 77
fi
echo "build-env: every case gives what it should"
