#!/usr/bin/env bash
# Builds every libFuzzer target (fuzz/*_fuzz.cpp) with clang and runs each
# for SECONDS over its seed corpus, fuzz/corpus/<name>/ for <name>_fuzz.
#
#   fuzz/run.sh SECONDS
#
# New inputs found during the run go to a temporary directory, so the seed
# corpus in the repository stays as committed. A crashing input is kept as
# build-fuzz/crash-<name>-*, and the script exits 1 naming it. When clang or
# its fuzzer runtime is missing, the script says so and exits 77.
#
# Inputs may grow to KESTREL_FUZZ_MAX_LEN bytes (default 65536) from the
# start (-len_control=0): libFuzzer's own limit follows the largest seed and
# grows slowly (under 1 KB after 20 s), and some faults only show in items
# longer than that.
#
# Environment: KESTREL_FUZZ_BUILD_DIR (default build-fuzz), KESTREL_JOBS
# (build jobs, default the number of cores, at most 8), CXX_FUZZ (default
# clang++), KESTREL_FUZZ_MAX_LEN (default 65536).
set -euo pipefail

if [[ $# -ne 1 || ! "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: fuzz/run.sh SECONDS" >&2
  exit 2
fi
seconds=$1

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KESTREL_FUZZ_BUILD_DIR:-$root/build-fuzz}
cxx=${CXX_FUZZ:-clang++}
cores=$(nproc 2>/dev/null || echo 2)
jobs=${KESTREL_JOBS:-$((cores < 8 ? cores : 8))}
max_len=${KESTREL_FUZZ_MAX_LEN:-65536}

tmp=$(mktemp -d /tmp/kestrel-fuzz.XXXXXX)
trap 'rm -rf "$tmp"' EXIT

# A one-line fuzz target tells whether this clang links libFuzzer.
if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "fuzz: skipped: $cxx not found"
  exit 77
fi
printf '#include <cstddef>\n#include <cstdint>\nextern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n' \
  >"$tmp/probe.cpp"
if ! "$cxx" -fsanitize=fuzzer,address,undefined "$tmp/probe.cpp" -o "$tmp/probe" >/dev/null 2>&1; then
  echo "fuzz: skipped: $cxx cannot link -fsanitize=fuzzer,address,undefined (no fuzzer runtime)"
  exit 77
fi

cmake -S "$root" -B "$build" -G "Unix Makefiles" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTREL_FUZZ=ON >"$tmp/cmake.log" 2>&1 ||
  { cat "$tmp/cmake.log" >&2; exit 1; }

targets=()
for src in "$root"/fuzz/*_fuzz.cpp; do
  targets+=("$(basename "$src" .cpp)")
done
make -C "$build" -j "$jobs" "${targets[@]}" >"$tmp/make.log" 2>&1 ||
  { tail -n 40 "$tmp/make.log" >&2; exit 1; }

# Both targets read Rust text: a dictionary of its keywords and multi-
# character tokens lets the mutations build members and signatures sooner.
cat >"$tmp/rust.dict" <<'DICT'
"async"
"fn"
"trait"
"impl"
"for"
"where"
"self"
"Self"
"mut"
"dyn"
"move"
".await"
"const"
"unsafe"
"extern"
"type"
"pub"
"crate"
"struct"
"let"
"match"
"if"
"else"
"loop"
"return"
"macro_rules!"
"?Send"
"'a"
"'static"
"r#"
"->"
"=>"
"::"
"..="
"&&"
"<<="
"#["
"#!["
"$("
"b\""
"r#\""
"/*"
"*/"
"///"
"//!"
DICT

failed=()
for target in "${targets[@]}"; do
  name=${target%_fuzz}
  corpus=$root/fuzz/corpus/$name
  mkdir -p "$tmp/$name"
  seeds=()
  [[ -d "$corpus" ]] && seeds+=("$corpus")
  echo "fuzz: $target for $seconds s over ${seeds[*]:-no seed corpus}"
  if "$build/$target" -max_total_time="$seconds" -max_len="$max_len" -len_control=0 \
       -timeout=10 -rss_limit_mb=2048 \
       -dict="$tmp/rust.dict" -print_final_stats=1 -artifact_prefix="$build/crash-$name-" \
       "$tmp/$name" "${seeds[@]}" >"$tmp/$name.log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^Done' "$tmp/$name.log" || true
  else
    tail -n 40 "$tmp/$name.log" >&2
    failed+=("$target")
  fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz: failed: ${failed[*]} (inputs kept as $build/crash-*)"
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran $seconds s each without a failure"
