#!/usr/bin/env bash
# Where the cold build of the C++ core spends its time, per translation unit:
#
#   benches/profile/build_units.sh [LEVEL] [RUNS] [--time-report]
#
#   LEVEL          the optimisation level of every unit, e.g. -O2 (default:
#                  build.rs's, OPT_LEVEL -O1 for the files in HOT_SOURCES
#                  and COLD_LEVEL -Og for the others; the unity file at
#                  OPT_LEVEL, as a one-job build compiles it)
#   RUNS           compile every unit this many times and print medians
#                  (default 1); a run compiles every unit in turn, then the
#                  unity file, so a change of load hits all of them alike
#   --time-report  also compile the three slowest units and the unity file
#                  once with -ftime-report and print, for each, the share of
#                  the front end (parsing the headers and the file, deferred
#                  functions; of which template instantiation) and of the
#                  back end (optimisation and code generation)
#
# It compiles every `.cpp` file that build.rs puts into the library (every
# one under src/, skipping directories below one that holds a Cargo.toml,
# less those build.rs leaves out)
# one at a time with the host's C++ compiler and the flags build_cxx.rs uses
# (CXX_<host>, CXX_<host with _>, HOST_CXX, CXX, default c++; -std=c++17
# LEVEL -fPIC -DNDEBUG -Isrc, then the host's CXXFLAGS looked up the same
# way, -MMD), and prints a table sorted by time: the unit, its CPU seconds
# (user + system of the compiler) and wall seconds, the size of its object,
# the lines the preprocessor hands the compiler (the file and every header
# it includes) and its share of the total. Below it: the total, and the
# time of one unity file that includes every unit (what a one-job cargo
# build compiles; build.rs makes one such file per job), for comparison.
# Objects go to KESTREL_PROFILE_BUILD/units (default build-profile/ in the
# repository). Compiles run one at a time; nothing needs the network.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"

usage() { sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "${BASH_SOURCE[0]}"; }

default_level=$(sed -n 's/^const OPT_LEVEL: &str = "\(.*\)";/\1/p' build_cxx.rs)
[[ -n "$default_level" ]] || { echo "build_units: no OPT_LEVEL in build_cxx.rs" >&2; exit 1; }
cold_level=$(sed -n 's/^const COLD_LEVEL: &str = "\(.*\)";/\1/p' build_cxx.rs)
mapfile -t hot < <(sed -n '/^const HOT_SOURCES/,/\];/p' build_cxx.rs | grep -o '"[^"]*\.cpp"' | tr -d '"')
level=$default_level
level_given=0
runs=1
time_report=0
for arg in "$@"; do
  case $arg in
    -O*) level=$arg; level_given=1 ;;
    --time-report) time_report=1 ;;
    -h | --help) usage; exit 0 ;;
    *)
      if [[ $arg =~ ^[1-9][0-9]*$ ]]; then
        runs=$arg
      else
        echo "build_units: unknown argument \`$arg\`" >&2
        usage >&2
        exit 2
      fi
      ;;
  esac
done

# The names build_cxx.rs looks a setting up under, in its order: the host's
# first. A name with `-` in it is read with printenv, since bash cannot
# expand it.
host=$(rustc -vV 2>/dev/null | sed -n 's/^host: //p' || true)
host_names() {  # variable
  [[ -n "$host" ]] && echo "$1_$host"
  [[ -n "$host" && "$host" == *-* ]] && echo "$1_${host//-/_}"
  echo "HOST_$1"
  echo "$1"
}
host_var() {  # variable; prints the first set one's name and value, fails if none is
  local name
  for name in $(host_names "$1"); do
    if printenv "$name" >/dev/null; then
      printf '%s\n%s\n' "$name" "$(printenv "$name")"
      return 0
    fi
  done
  return 1
}

cxx=(c++)
cxx_from=
if found=$(host_var CXX) && [[ -n "$(sed -n 2p <<<"$found" | tr -d '[:space:]')" ]]; then
  cxx_from=$(sed -n 1p <<<"$found")
  read -r -a cxx <<<"$(sed -n 2p <<<"$found")"
fi
user_flags=()
flags_from=
if found=$(host_var CXXFLAGS); then
  flags_from=$(sed -n 1p <<<"$found")
  read -r -a user_flags <<<"$(sed -n 2p <<<"$found")"
fi
flags=(-std=c++17 "$level" -fPIC -DNDEBUG "-I$root/src" ${user_flags[@]+"${user_flags[@]}"})
# The level of one source: LEVEL when given, else build.rs's for the file.
level_of() {  # source
  if ((level_given)) || [[ -z "$cold_level" ]] || printf '%s\n' "${hot[@]}" | grep -qxF "${1#src/}"; then
    echo "$level"
  else
    echo "$cold_level"
  fi
}

# build_cxx.rs's scan: every .cpp file below src/, in path order; a
# directory with a Cargo.toml contributes only its own files.
sources=()
scan() {
  local dir=$1 path package=0
  [[ -e "$dir/Cargo.toml" ]] && package=1
  for path in "$dir"/*; do
    if [[ -d "$path" ]]; then
      ((package)) || scan "$path"
    elif [[ "$path" == *.cpp ]]; then
      sources+=("${path#"$root"/}")
    fi
  done
}
shopt -s nullglob dotglob
LC_ALL=C scan "$root/src"
shopt -u nullglob dotglob
# Less the files build.rs leaves out of the macro's library.
mapfile -t left_out < <(sed -n '/leave_out: &\[/,/\]/p' "$root/build.rs" | grep -o '"[^"]*\.cpp"' | tr -d '"')
if ((${#left_out[@]} > 0)); then
  kept=()
  for s in "${sources[@]}"; do
    printf '%s\n' "${left_out[@]}" | grep -qxF "$s" || kept+=("$s")
  done
  sources=("${kept[@]}")
fi
((${#sources[@]} > 0)) || { echo "build_units: no C++ sources under src/" >&2; exit 1; }

# shellcheck source=benches/profile/lock.sh
source "$root/benches/profile/lock.sh"
lock_build_dir "${KESTREL_PROFILE_BUILD:-$root/build-profile}" build_units
out=${KESTREL_PROFILE_BUILD:-$root/build-profile}/units
rm -rf "$out"
mkdir -p "$out"
{
  echo '// Generated by benches/profile/build_units.sh: every unit of the core in one.'
  for s in "${sources[@]}"; do echo "#include \"$root/$s\""; done
} >"$out/unity-all.cpp"

have_time=0
[[ -x /usr/bin/time ]] && have_time=1
now() { date +%s.%N; }
# Compiles one file to $out/NAME.o; appends "cpu wall" to $out/NAME.times.
compile() {  # source, name, level
  local src=$1 name=$2 start wall
  local cmd=("${cxx[@]}" "${flags[@]}" -MMD -MF "$out/$name.d" -c "$src" -o "$out/$name.o")
  cmd[${#cxx[@]} + 1]=$3
  start=$(now)
  if ((have_time)); then
    /usr/bin/time -f '%U %S %e' -o "$out/$name.time" "${cmd[@]}" 2>"$out/$name.log" ||
      { cat "$out/$name.log" >&2; echo "build_units: $src does not compile" >&2; exit 1; }
    awk '{ printf "%.3f %.3f\n", $1 + $2, $3 }' "$out/$name.time" >>"$out/$name.times"
  else
    "${cmd[@]}" 2>"$out/$name.log" ||
      { cat "$out/$name.log" >&2; echo "build_units: $src does not compile" >&2; exit 1; }
    wall=$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }')
    echo "$wall $wall" >>"$out/$name.times"
  fi
}
median() {  # column
  awk -v c="$1" '{ print $c }' | sort -g |
    awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
unit_name() { local n=${1#src/}; n=${n//\//_}; echo "${n%.cpp}"; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

load_start=$(load)
for ((r = 1; r <= runs; r++)); do
  for s in "${sources[@]}"; do compile "$s" "$(unit_name "$s")" "$(level_of "$s")"; done
  compile "$out/unity-all.cpp" unity-all "$level"
done

# unit, cpu, wall, object bytes, preprocessed lines
rows=$out/rows
: >"$rows"
for s in "${sources[@]}"; do
  n=$(unit_name "$s")
  pp=$("${cxx[@]}" "${flags[@]}" -E "$s" | wc -l)
  printf '%s %s %s %s %s\n' "$s" "$(median 1 <"$out/$n.times")" "$(median 2 <"$out/$n.times")" \
    "$(stat -c %s "$out/$n.o")" "$pp" >>"$rows"
done
sort -k2,2gr -k1,1 "$rows" -o "$rows"
unity_cpu=$(median 1 <"$out/unity-all.times")
unity_wall=$(median 2 <"$out/unity-all.times")
unity_obj=$(stat -c %s "$out/unity-all.o")
unity_pp=$("${cxx[@]}" "${flags[@]}" -E "$out/unity-all.cpp" | wc -l)

plural=s
((runs == 1)) && plural=
levels=$level
((level_given)) || [[ -z "$cold_level" ]] || levels="$level for ${#hot[@]} files, $cold_level for the others"
echo "==== C++ core per translation unit: ${#sources[@]} units, $levels, medians of $runs run$plural;" \
  "$(nproc) cores, load average $load_start at the start, $(load) at the end"
echo "compiler: ${cxx[*]}${cxx_from:+ (from $cxx_from)}, $("${cxx[0]}" --version | head -n 1)"
echo "flags:    ${flags[*]/#"-I$root/"/-I}${flags_from:+ (the last from $flags_from)}"
((have_time)) || echo "(no /usr/bin/time: the cpu column is the wall time)"
echo
awk -v ucpu="$unity_cpu" -v uwall="$unity_wall" -v uobj="$unity_obj" -v upp="$unity_pp" -v n="${#sources[@]}" '
  { unit[NR] = $1; cpu[NR] = $2; wall[NR] = $3; obj[NR] = $4; pp[NR] = $5; tc += $2; tw += $3; to += $4; tp += $5 }
  END {
    fmt = "%-34s %7s %7s %10s %10s %6s\n"
    printf fmt, "unit", "cpu s", "wall s", "object KiB", "pp lines", "share"
    for (i = 1; i <= NR; i++)
      printf "%-34s %7.2f %7.2f %10.1f %10d %5.1f%%\n", unit[i], cpu[i], wall[i], obj[i] / 1024, pp[i], (tc > 0 ? 100 * cpu[i] / tc : 0)
    printf "%-34s %7.2f %7.2f %10.1f %10d %5.1f%%\n", "total, one unit at a time", tc, tw, to / 1024, tp, 100
    printf "%-34s %7.2f %7.2f %10.1f %10d %5.1f%%\n", "one unity file of all " n " units", ucpu, uwall, uobj / 1024, upp, (tc > 0 ? 100 * ucpu / tc : 0)
  }' "$rows"

if ((time_report)); then
  echo
  echo "-ftime-report, user + system seconds of the compiler, run once (the report slows the compiler down: read the shares):"
  # gcc: "phase NAME : usr ( x%) sys ( y%) wall ( z%) GGC"; the phases add
  # up to the total, and template instantiation is part of the front end.
  # clang: "user ( x%) sys ( y%) user+sys ( z%) wall ( w%) NAME"; its
  # front-end timer runs for the whole compile, code generation (the LLVM
  # passes) is the back end, and it does not time template instantiation.
  report() {  # label, source
    local label=$1 src=$2 log=$out/time-report.log
    "${cxx[@]}" "${flags[@]}" -ftime-report -c "$src" -o "$out/time-report.o" 2>"$log" ||
      { cat "$log" >&2; exit 1; }
    awk -v label="$label" '
      /^ *(phase [a-z. ]+|template instantiation|TOTAL) *:/ {
        name = $0; sub(/^ */, "", name); sub(/ *:.*/, "", name)
        rest = $0; sub(/^[^:]*:/, "", rest); gsub(/\([^)]*\)/, "", rest); split(rest, f, " ")
        t[name] = f[1] + f[2]; gcc = 1
      }
      /(Clang front-end timer|Code Generation Time)$/ {
        rest = $0; gsub(/\([^)]*\)/, "", rest); split(rest, f, " ")
        if ($0 ~ /front-end/) clang_total = f[3]; else clang_back = f[3]
      }
      END {
        if (gcc) {
          total = t["TOTAL"] > 0 ? t["TOTAL"] : 1
          front = t["phase setup"] + t["phase parsing"] + t["phase lang. deferred"]
          back = t["phase opt and generate"] + t["phase last asm"] + t["phase finalize"]
          printf "  %-32s %6.2f s: front end %3.0f%% (of which template instantiation %3.0f%%), back end %3.0f%%\n",
            label, t["TOTAL"], 100 * front / total, 100 * t["template instantiation"] / total, 100 * back / total
        } else if (clang_total > 0) {
          printf "  %-32s %6.2f s: front end %3.0f%%, back end (code generation) %3.0f%%\n",
            label, clang_total, 100 * (clang_total - clang_back) / clang_total, 100 * clang_back / clang_total
        } else {
          printf "  %-32s (no report recognised in %s)\n", label, FILENAME
        }
      }' "$log"
  }
  while read -r s _; do report "$s" "$s"; done < <(head -n 3 "$rows")
  report "unity file of all units" "$out/unity-all.cpp"
fi
