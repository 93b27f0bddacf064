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
#
# Needs clang++ with libc++ (libc++-dev, libc++abi-dev), ccache, and
# clang-cl with llvm-lib (Debian's clang and llvm); builds in a scratch
# directory it removes.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
jobs=2
[[ ${1:-} == -j ]] && jobs=$2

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
  # What the script printed last: the lines after cargo's `--- stderr`.
  local last
  last=$(sed -n '/--- stderr/,$p' "$log" | tail -n 12)
  local pattern ok=1
  for pattern in "$@"; do
    grep -qF -- "$pattern" <<<"$last" || { ok=0; echo "build-env: $case: missing from the last lines: $pattern"; }
  done
  local count
  count=$(grep -cF -- "$1" "$log")
  [[ $count == 1 ]] || { ok=0; echo "build-env: $case: \"$1\" comes $count times, not once"; }
  grep -q E0463 "$log" && { ok=0; echo "build-env: $case: the build ended in E0463"; }
  if [[ $ok == 1 ]]; then
    echo "build-env: ok: $case: stops with"
    sed 's/^/    /' <<<"$last"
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
mkdir -p "$scratch/no-g++"
printf '#!/nonexistent/interpreter\n' >"$scratch/no-g++/cc1plus"
chmod +x "$scratch/no-g++/cc1plus"
stops "gcc without g++ (cc1plus missing)" fails CXX="gcc -B$scratch/no-g++/" -- \
  "cannot execute" "compiler: \`gcc -B$scratch/no-g++/\` (from CXX)" "install g++"
stops "CXX=/bin/false" fails CXX=/bin/false -- \
  "it printed nothing" "compiler: \`/bin/false\` (from CXX)" "failed without a word"
stops "CXX of the host, not found" fails "CXX_$host=no-such-c++" -- \
  "cannot run the C++ compiler \`no-such-c++\`" "(from CXX_$host)" "install a C++17 compiler"
stops "HOST_CXX=clang++ with a flag clang does not know" fails HOST_CXX=clang++ CXXFLAGS=-fno-such-flag -- \
  "unknown argument: '-fno-such-flag'" "(from HOST_CXX)" "flags from CXXFLAGS: -fno-such-flag" \
  "remove it from CXXFLAGS"
stops "clang++ with CXXFLAGS=-emit-llvm (bitcode objects)" fails CXX=clang++ CXXFLAGS=-emit-llvm -- \
  "hold compiler IR" "libkestrel_probe.a" "remove the flag"

# ---- the macro is built and works.

# A compiler cache as the compiler: a second fresh target directory gets
# its objects from the cache.
export CCACHE_DIR=$scratch/ccache
ccache -z >/dev/null
works 'CXX="ccache c++"' ccache-1 CXX="ccache c++"
start=$(date +%s.%N)
works 'CXX="ccache c++", a second fresh target dir' ccache-2 CXX="ccache c++"
seconds=$(echo "$(date +%s.%N) - $start" | bc)
hits=$(ccache --print-stats 2>/dev/null | awk -F'\t' '$1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" {n += $2} END {print n + 0}')
units=$(ls "$scratch"/ccache-2/debug/build/kestrel-*/out/kestrel-obj/*.o | wc -l)
if [[ $hits -ge $units ]]; then
  echo "build-env: ok: the second build took ${seconds} s, its $units C++ units from the cache ($hits hits)"
else
  bad "ccache: $hits cache hits for the second build's $units units"
fi
for spelling in libstdc++ stdc++; do
  works "KESTREL_CXX_STDLIB=$spelling" ccache-1 CXX="ccache c++" KESTREL_CXX_STDLIB=$spelling
done

works 'CXXFLAGS="-O2 -flto=auto"' lto CXXFLAGS="-O2 -flto=auto"
grep -q -- "-flto=auto" "$scratch/lto.log" || bad "-flto=auto: no warning that the flag is undone"
works "CXXFLAGS=-fsanitize=address" asan CXXFLAGS=-fsanitize=address

works 'CXX="clang++ -stdlib=libc++"' libcxx CXX="clang++ -stdlib=libc++"
for spelling in libc++ c++; do
  works "CXX=\"clang++ -stdlib=libc++\" KESTREL_CXX_STDLIB=$spelling" libcxx CXX="clang++ -stdlib=libc++" \
    KESTREL_CXX_STDLIB=$spelling
done

# ---- cl's dialect: build_cxx.rs on the fixture library, as the build
# script of an MSVC host, with clang-cl and llvm-lib.

clang_cl=$(command -v clang-cl || command -v clang-cl-14)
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
    [[ $(od -An -tx1 -N2 "$obj" 2>/dev/null | tr -d ' ') == 6486 ]] || bad "MSVC dialect: $obj is no x86-64 COFF object"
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
  echo "build-env: ok: cl's dialect (clang-cl, llvm-lib): COFF objects and fixture.lib built, rerun up to date, missing function named"
}
check_msvc

if [[ $failures -gt 0 ]]; then
  echo "build-env: $failures failures"
  exit 1
fi
echo "build-env: every case gives what it should"
