#!/usr/bin/env bash
# Where the C++ entry function spends its time, per function:
#
#   benches/profile/core_functions.sh [TOP] [--callgrind] [BENCHMARK...]
#
#   TOP          functions listed per benchmark (default 25)
#   --callgrind  profile with callgrind only, even where perf works
#   BENCHMARK    core_bench benchmarks to profile (default
#                BM_Entry/impl/methods:400 BM_Entry/trait/methods:400)
#
# Builds core_bench with CMake into KESTREL_PROFILE_BUILD (default
# build-profile/ in the repository) at the optimisation level build.rs uses
# (build_cxx.rs's OPT_LEVEL) plus -g, position-independent as build.rs
# compiles it, file by file (as KESTREL_UNITY=0 builds). Then, for each
# benchmark:
#
#  - `perf record -g` over KESTREL_PROFILE_SECONDS seconds of it (default 2;
#    skipped when perf is not installed or not permitted), the sampled
#    self time of each function;
#  - callgrind over one or two calls (`--benchmark_min_time=0.01`),
#    collecting only inside the entry function kestrel::kestrel: the
#    instructions per call and per input token tree, and each function's
#    share of them.
#
# It prints the TOP functions by self time (by instructions without perf)
# with both shares and a group, then each group's total for every
# benchmark. Groups, by name first and then by the source file the
# function is defined in: allocator (malloc, free and their helpers,
# operator new and delete), destructors (`~T`, shared_ptr release, variant
# reset, the expression chain drop), vector growth and copies (reallocation,
# emplace_back, uninitialised copies), std::string, memmove/memcmp (libc's
# memory and string primitives), lexer (src/token/lexer.cpp, unicode),
# tokens (the rest of src/token/), parser (src/syntax/: parsing, the cursor),
# printer (src/syntax/: printing), walkers (src/syntax/: the visit and walk
# functions), rewrite (src/rewrite/), wire and entry (src/bridge/), the
# benchmark itself, the kernel (page faults of a growing heap, timers) and
# the rest. perf's data and callgrind's output stay in the build directory
# for `perf report -i` and callgrind_annotate. Needs cmake, Google
# Benchmark (libbenchmark-dev), GoogleTest (for the configure step), binutils
# and perf or valgrind; nothing needs the network.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"

usage() { sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "${BASH_SOURCE[0]}"; }

top=25
only_callgrind=0
benches=()
for arg in "$@"; do
  case $arg in
    --callgrind) only_callgrind=1 ;;
    -h | --help) usage; exit 0 ;;
    BM_*) benches+=("$arg") ;;
    *)
      if [[ $arg =~ ^[1-9][0-9]*$ ]]; then
        top=$arg
      else
        echo "core_functions: unknown argument \`$arg\`" >&2
        usage >&2
        exit 2
      fi
      ;;
  esac
done
((${#benches[@]} > 0)) || benches=(BM_Entry/impl/methods:400 BM_Entry/trait/methods:400)
seconds=${KESTREL_PROFILE_SECONDS:-2}
jobs=${KESTREL_JOBS:-4}
build=${KESTREL_PROFILE_BUILD:-$root/build-profile}

level=$(sed -n 's/^const OPT_LEVEL: &str = "\(.*\)";/\1/p' build_cxx.rs)
[[ -n "$level" ]] || { echo "core_functions: no OPT_LEVEL in build_cxx.rs" >&2; exit 1; }

fail() {  # message, log
  echo "core_functions: $1${2:+ (see $2)}" >&2
  [[ -n "${2:-}" ]] && tail -n 20 "$2" >&2
  exit 1
}

# ---- the build --------------------------------------------------------------

# shellcheck source=benches/profile/lock.sh
source "$root/benches/profile/lock.sh"
lock_build_dir "$build" core_functions
log=$build/profile-build.log
# CMAKE_CXX_FLAGS is set, not left to the environment's CXXFLAGS, so that the
# profile is of the level build.rs uses, whatever the caller's flags.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS= \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$level -g -DNDEBUG" -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
  >"$log" 2>&1 || fail "cannot configure the CMake build" "$log"
grep -q '^benchmark_DIR:PATH=.*-NOTFOUND' "$build/CMakeCache.txt" &&
  fail "core_bench needs Google Benchmark (libbenchmark-dev)"
cmake --build "$build" -j "$jobs" --target core_bench >>"$log" 2>&1 || fail "building core_bench failed" "$log"
bench=$build/core_bench
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")

use_perf=0
if ((!only_callgrind)) && command -v perf >/dev/null 2>&1 &&
   perf record -q -o "$build/perf-probe.data" -- true >/dev/null 2>&1; then
  use_perf=1
fi
rm -f "$build/perf-probe.data"
have_callgrind=0
command -v valgrind >/dev/null 2>&1 && have_callgrind=1
((use_perf || have_callgrind)) || fail "needs perf (linux-perf, permitted: see perf_event_paranoid) or valgrind"

# ---- profiling --------------------------------------------------------------

# symbol -> the source file it is defined in, from the debug info; under
# its mangled name (perf's) and its demangled one (callgrind's).
nm -l --defined-only "$bench" | awk -F'\t' 'NF > 1 { split($1, a, " "); f = $2; sub(/:[0-9]+$/, "", f); print a[3] "\t" f }' \
  >"$build/symbol-files.mangled"
cut -f1 "$build/symbol-files.mangled" | c++filt | paste - "$build/symbol-files.mangled" | cut -f1,3 |
  cat - "$build/symbol-files.mangled" >"$build/symbol-files"

# Prints "mangled-or-plain-name TAB kind TAB share%" lines: perf's self time.
perf_shares() {  # data file
  perf report -i "$1" --stdio --no-children --no-demangle --sort sym -g none --percent-limit 0 2>/dev/null |
    awk '/^ *[0-9.]+%/ && ($2 == "[.]" || $2 == "[k]") {
      pct = $1; sub(/%/, "", pct); kind = $2 == "[k]" ? "k" : "u"
      name = $0; sub(/^ *[0-9.]+% +\[.\] +/, "", name)
      print name "\t" kind "\t" pct
    }'
}

# Prints "demangled-name TAB share%" lines: callgrind's self instructions,
# summed over the files a function's inlined lines come from.
callgrind_shares() {  # output file
  callgrind_annotate --threshold=100 --inclusive=no --auto=no "$1" 2>/dev/null |
    awk '
      /PROGRAM TOTALS/ { total = $1; gsub(/,/, "", total); next }
      total > 0 && /^ *[0-9,]+ +\( *[0-9.]+%\) +[^ ]/ {
        ir = $1; gsub(/,/, "", ir)
        name = $0; sub(/^ *[0-9,]+ +\( *[0-9.]+%\) +/, "", name)
        # "file:function [object]"; a recursive call has a quote (\047) and
        # its depth after the name.
        sub(/^[^:]*:/, "", name); sub(/ \[\/[^]]*\]$/, "", name); sub(/\047[0-9]+$/, "", name)
        sum[name] += ir
      }
      END { for (n in sum) printf "%s\t%.3f\n", n, 100 * sum[n] / total }'
}

# The instructions of the calls of kestrel::kestrel and their number, from
# the calls' inclusive costs in callgrind's output.
callgrind_calls() {  # output file
  awk '
    /^cfn=/ { entry = ($0 ~ /^cfn=(\([0-9]+\) )?kestrel::kestrel\(/); next }
    entry && /^calls=/ { split($0, c, /[= ]/); calls += c[2]; want = 1; next }
    want { ir += $2; want = 0; entry = 0 }
    END { printf "%d %d\n", calls, ir }' "$1"
}

declare -A ms tokens samples event ir_call
for b in "${benches[@]}"; do
  id=${b//[^A-Za-z0-9]/_}
  filter="^$b\$"
  if ((use_perf)); then
    perf record -g -q -o "$build/perf-$id.data" -- "$bench" --benchmark_filter="$filter" \
      --benchmark_min_time="$seconds" --benchmark_out="$build/$id.csv" --benchmark_out_format=csv \
      >"$build/$id.log" 2>&1 || fail "perf record of $b failed" "$build/$id.log"
    perf_shares "$build/perf-$id.data" >"$build/$id.perf"
    [[ -s "$build/$id.perf" ]] || fail "perf recorded nothing for $b" "$build/$id.log"
    samples[$b]=$(perf report -i "$build/perf-$id.data" --stdio -n --no-children --sort dso -g none 2>/dev/null |
      awk '/^ *[0-9.]+%/ { s += $2 } END { print s + 0 }')
    event[$b]=$(perf report -i "$build/perf-$id.data" --stdio --header-only 2>/dev/null |
      sed -n "s/^# event : name = \([^,]*\),.*/\1/p" | head -n 1)
  else
    "$bench" --benchmark_filter="$filter" --benchmark_min_time="$seconds" --benchmark_out="$build/$id.csv" \
      --benchmark_out_format=csv >"$build/$id.log" 2>&1 || fail "core_bench $b failed" "$build/$id.log"
  fi
  # google-benchmark's csv: name, iterations, real, cpu, unit, ..., tokens.
  read -r "ms[$b]" "tokens[$b]" < <(awk -F, -v b="\"$b\"" '$1 == b {
    unit = $5; gsub(/"/, "", unit)
    scale = unit == "ns" ? 1e-6 : unit == "us" ? 1e-3 : unit == "s" ? 1e3 : 1
    printf "%.2f %d\n", $4 * scale, $NF }' "$build/$id.csv")
  [[ -n "${ms[$b]}" ]] || fail "no result for $b (is it a benchmark of core_bench?)" "$build/$id.log"

  : >"$build/$id.callgrind"
  if ((have_callgrind)); then
    valgrind --tool=callgrind --callgrind-out-file="$build/callgrind-$id.out" --compress-strings=no \
      --toggle-collect='kestrel::kestrel(*' "$bench" --benchmark_filter="$filter" --benchmark_min_time=0.01 \
      >"$build/$id.callgrind.log" 2>&1 || fail "callgrind on $b failed" "$build/$id.callgrind.log"
    callgrind_shares "$build/callgrind-$id.out" >"$build/$id.callgrind"
    read -r calls ir < <(callgrind_calls "$build/callgrind-$id.out")
    ((calls > 0)) && ir_call[$b]="$calls $ir"
  fi
done

# ---- the report -------------------------------------------------------------

# Reads "name TAB kind TAB time% TAB Ir%" (the name mangled or plain) and
# writes "group TAB time% TAB Ir% TAB shown name", the name demangled and
# shortened for the table.
classify() {
  local in=$1
  cut -f1 "$in" | c++filt >"$in.demangled"
  paste "$in.demangled" "$in" | awk -F'\t' -v files="$build/symbol-files" -v root="$root/" '
    BEGIN { while ((getline line < files) > 0) { split(line, p, "\t"); file[p[1]] = p[2] } }
    function group(name, mangled, kind,   f, base) {
      if (kind == "k") return "kernel"
      if (name ~ /^(_int_|malloc|cfree|free|calloc|realloc|unlink_chunk|sysmalloc|tcache|__libc_(malloc|free|calloc|realloc)|alloc_perturb|systrim|arena_|__default_morecore|__glibc_morecore)/ ||
          name ~ /^operator (new|delete)/)
        return "allocator"
      if (name ~ /^(__)?(mem(cpy|move|set|cmp|chr|rchr)|bcmp|wmem[a-z]*|strlen|strcmp|strncmp|strchr|rawmemchr)([_@]|$)/)
        return "memmove/memcmp"
      # The qualified name without its parameters.
      base = name; gsub(/\(anonymous namespace\)::/, "", base); sub(/\(.*/, "", base)
      # take_unshared is the loop of the token stream destructor, drop_chain
      # that of the expression chain destructor.
      if (base ~ /::~/ || name ~ /::(_M_release|_M_dispose|_M_destroy|_M_reset)\(/ || name ~ /^std::_Destroy/ ||
          name ~ /_Rb_tree<.*>::_M_erase\(/ || base ~ /::(drop_chain|take_unshared)$/)
        return "destructors"
      # The demangled name of a template function starts with its return type.
      if (name ~ /(^|[ *&])std::vector<.*>::(_M_realloc_insert|_M_realloc_append|_M_default_append|_M_fill_insert|_M_range_insert|_M_assign_aux|_M_insert_aux|reserve|emplace_back|push_back|insert|operator=)/ ||
          name ~ /(^|[ *&])std::vector<.*>::vector\(std::vector<.*> const&\)/ ||
          name ~ /(^|[ *&])std::(__do_uninit_copy|__uninitialized_copy|__uninitialized_move|__relocate_a|__copy_move)/)
        return "vector growth/copies"
      if (name ~ /basic_string</ && name !~ /^kestrel::/) return "std::string"
      f = (mangled in file) ? file[mangled] : ""
      if (index(f, root) == 1) {
        f = substr(f, length(root) + 1)
        if (f ~ /^src\/token\/(lexer|unicode)/) return "lexer"
        if (f ~ /^src\/token\//) return "tokens"
        if (f ~ /^src\/syntax\//) {
          if (base ~ /(^|::)(walk_|Visit|ConstWalkAdapter)/ || f ~ /(_walk\.cpp|visit\.)/) return "walkers"
          if (base ~ /(^|::)(print|Printer)/ || f ~ /(_print\.cpp|printer\.)/) return "printer"
          return "parser"
        }
        if (f ~ /^src\/rewrite\//) return "rewrite"
        if (f ~ /^src\/bridge\/wire/) return "wire"
        if (f ~ /^src\/bridge\//) return "entry"
        if (f ~ /^benches\//) return "benchmark"
      }
      if (base ~ /^kestrel::tok::/) return "tokens"
      if (base ~ /^kestrel::bridge::/) return "wire"
      if (base ~ /^kestrel::syntax::/) {
        if (base ~ /::(walk_|Visit)/) return "walkers"
        if (base ~ /::(print|Printer)/) return "printer"
        return "parser"
      }
      if (base ~ /^std::/) return "std, other"
      return "other"
    }
    function shown(n) {
      gsub(/std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >/, "std::string", n)
      gsub(/std::basic_string_view<char, std::char_traits<char> >/, "std::string_view", n)
      gsub(/, std::allocator<[^<>]*> >/, ">", n)
      gsub(/, std::default_delete<[^<>]*> >/, ">", n)
      gsub(/kestrel::/, "", n)
      gsub(/\(anonymous namespace\)::/, "", n)
      return length(n) > 110 ? substr(n, 1, 107) "..." : n
    }
    { printf "%s\t%s\t%s\t%s\n", group($1, $2, $3), $4, $5, shown($1) }'
}

groups=(allocator destructors "vector growth/copies" std::string memmove/memcmp lexer tokens parser printer
        walkers rewrite wire entry benchmark kernel "std, other" other)
f() { awk -v x="$1" -v p="${2:-1}" 'BEGIN { printf "%.*f", p, x }'; }

echo "==== C++ entry function per function: core_bench at $level -g (file by file, -fPIC), $compiler;" \
  "$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
if ((use_perf)); then
  echo "time %: perf record -g, each function's share of the self time over $seconds s of the benchmark"
else
  echo "time %: no perf$( ((only_callgrind)) && echo " (--callgrind)" ), the table is by instructions"
fi
if ((have_callgrind)); then
  echo "Ir %:   callgrind, each function's share of the instructions inside kestrel::kestrel (the time"
  echo "        also counts the destruction of the result, which the benchmark's loop does)"
fi
for b in "${benches[@]}"; do
  id=${b//[^A-Za-z0-9]/_}
  # name TAB kind TAB time% TAB Ir%: perf's symbols (mangled) with
  # callgrind's share of the same function (demangled) joined on.
  if ((use_perf)); then
    cut -f1 "$build/$id.perf" | c++filt | paste - "$build/$id.perf" |
      awk -F'\t' -v cg="$build/$id.callgrind" '
        BEGIN { while ((getline line < cg) > 0) { split(line, p, "\t"); ir[p[1]] = p[2] } }
        { printf "%s\t%s\t%s\t%s\n", $2, $3, $4, ($1 in ir) ? ir[$1] : "-" }' >"$build/$id.rows"
  fi
  # The same for callgrind's functions, which give the groups' shares of
  # the instructions, and the table without perf.
  awk -F'\t' '{ printf "%s\tu\t-\t%s\n", $1, $2 }' "$build/$id.callgrind" | sort -t$'\t' -k4,4gr >"$build/$id.cg-rows"
  ((use_perf)) || cp "$build/$id.cg-rows" "$build/$id.rows"
  classify "$build/$id.rows" >"$build/$id.grouped"
  classify "$build/$id.cg-rows" >"$build/$id.cg-grouped"

  echo
  line="$b: $(f "${ms[$b]}" 2) ms per call (cpu), ${tokens[$b]} token trees in,"
  line+=" $(awk -v t="${tokens[$b]}" -v m="${ms[$b]}" 'BEGIN { printf "%.2f", t / m / 1000 }') M/s"
  ((use_perf)) && line+="; ${samples[$b]} samples (${event[$b]:-perf})"
  echo "$line"
  if [[ -n "${ir_call[$b]:-}" ]]; then
    read -r calls ir <<<"${ir_call[$b]}"
    awk -v c="$calls" -v ir="$ir" -v t="${tokens[$b]}" 'BEGIN {
      printf "callgrind: %.1f M instructions per call (mean of %d calls), %.0f per input token tree\n", ir / c / 1e6, c, ir / c / t }'
  fi
  printf '%7s %6s  %-20s %s\n' "time %" "Ir %" group function
  awk -F'\t' -v top="$top" 'NR <= top { printf "%7s %6s  %-20s %s\n", $2, $3 == "-" ? "-" : sprintf("%.2f", $3), $1, $4 }' \
    "$build/$id.grouped"
done

echo
echo "groups, share of the self time (and of callgrind's instructions) per benchmark:"
header=$(printf '%-22s' group)
for b in "${benches[@]}"; do header+=$(printf ' %30s' "$b"); done
echo "$header"
for g in "${groups[@]}"; do
  line=$(printf '%-22s' "$g")
  any=0
  for b in "${benches[@]}"; do
    id=${b//[^A-Za-z0-9]/_}
    cell=$(awk -F'\t' -v g="$g" '
      $1 != g { next }
      FILENAME ~ /cg-grouped$/ { i += $3; ni++; next }
      $2 != "-" { t += $2; nt++ }
      END {
        if (nt || ni) printf "%s (%s)", nt ? sprintf("%.1f%%", t) : "-", ni ? sprintf("%.1f%%", i) : "-"
      }' "$build/$id.grouped" "$build/$id.cg-grouped")
    [[ -n "$cell" ]] && any=1
    line+=$(printf ' %30s' "${cell:--}")
  done
  ((any)) && echo "$line"
done
