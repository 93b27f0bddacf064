#!/usr/bin/env bash
# Round-trip corpus test: every Rust source file of two corpora is parsed by
# kestrel's syntax layer and printed back, and the printed tokens must equal
# the lexed file token for token, spans included
# (`kestrel-expand --roundtrip --check`).
#
#   tests/roundtrip/run.sh path/to/kestrel-expand
#
# It first runs cli.sh, the command-line cases of the round-trip mode.
#
# 1. The crate sources Debian installs under /usr/share/cargo/registry (the
#    dependencies of librust-tokio-dev). Every file must round-trip; any
#    failure fails the test.
# 2. The standard library sources of Debian's rust-src
#    (/usr/lib/rustlib/src/rust/library). Some use unstable syntax that the
#    parser does not accept; std_expected_failures.txt lists them with the
#    reason, and the test fails when the files that fail are not exactly
#    those (a new failure, or a listed file that now round-trips).
#
# Each file is parsed for the edition its crate declares (the nearest
# Cargo.toml; 2015 when none is written). A corpus that is not installed is
# skipped with a note. KESTREL_REGISTRY and KESTREL_STDLIB override the two
# locations; the failure lists are written to $KESTREL_ROUNDTRIP_OUT
# as registry.txt and stdlib.txt (by default they are printed only).
#
# A timing run over the registry's 2018 and 2021 edition files reports the
# parse-and-print throughput and fails when twice the input takes more than
# 2.5 times as long (a quadratic path would take about 4 times).
set -u

if [[ $# -ne 1 ]]; then
  echo "usage: $0 path/to/kestrel-expand" >&2
  exit 2
fi
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
registry=${KESTREL_REGISTRY:-/usr/share/cargo/registry}
stdlib=${KESTREL_STDLIB:-/usr/lib/rustlib/src/rust/library}
if [[ -n ${KESTREL_ROUNDTRIP_OUT:-} ]]; then
  out=$KESTREL_ROUNDTRIP_OUT
  mkdir -p "$out"
else
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
fi

declare -A edition_cache

# Sets `edition` to the edition of the crate that holds directory $1.
find_edition() {
  local dir=$1
  if [[ -n ${edition_cache[$dir]:-} ]]; then
    edition=${edition_cache[$dir]}
    return
  fi
  if [[ -f $dir/Cargo.toml ]]; then
    edition=$(sed -nE "s/^[[:space:]]*edition[[:space:]]*=[[:space:]]*[\"']([0-9]{4})[\"'].*/\1/p" \
      "$dir/Cargo.toml" | head -n 1)
    edition=${edition:-2015}
  elif [[ $dir == / || $dir == . ]]; then
    edition=2015
  else
    find_edition "$(dirname "$dir")"
  fi
  edition_cache[$dir]=$edition
}

# Round-trips every .rs file under $1; writes the failures to $2 and the
# file lists by edition to directory $3, and prints a one-line summary.
# Returns 1 when a file failed.
run_corpus() {
  local root=$1 failures=$2
  local lists=$3
  mkdir -p "$lists"
  rm -f "$lists"/*
  : > "$failures"
  local f files=0
  while IFS= read -r f; do
    find_edition "${f%/*}"
    printf '%s\n' "$f" >> "$lists/$edition"
    files=$((files + 1))
  done < <(find "$root" -name '*.rs' -type f | sort)
  for list in "$lists"/*; do
    [[ -f $list ]] || continue
    xargs -d '\n' "$bin" --roundtrip --check --edition="${list##*/}" < "$list" 2>&1 >/dev/null |
      grep -v '^roundtrip: ' >> "$failures"
  done
  local failed
  failed=$(wc -l < "$failures")
  echo "$root: $files files, $failed failed"
  [[ $failed -eq 0 ]]
}

status=0
here=$(cd "$(dirname "$0")" && pwd)
"$here/cli.sh" "$bin" || status=1

if [[ -d $registry ]]; then
  if ! run_corpus "$registry" "$out/registry.txt" "$out/registry-files"; then
    cat "$out/registry.txt"
    status=1
  fi
  # Throughput, and twice the input in at most about twice the time, over
  # the files of the 2018 and 2021 editions in one run.
  mapfile -t timed < <(cat "$out"/registry-files/2018 "$out"/registry-files/2021 2>/dev/null)
  if [[ ${#timed[@]} -gt 0 ]] &&
    ! "$bin" --roundtrip --time --edition=2021 "${timed[@]}" 2>/dev/null; then
    echo "the timing run failed"
    status=1
  fi
else
  echo "$registry: not installed, skipped"
fi

# The failing files of the standard library against the committed list.
check_stdlib_failures() {
  local list=$here/std_expected_failures.txt bad
  bad=$(grep -nvE $'^(#.*|[^\t]+\t[^\t]+)$' "$list")
  if [[ -n $bad ]]; then
    echo "$list: lines without a path, a tab and a reason:"
    echo "$bad"
    return 1
  fi
  grep -v '^#' "$list" | cut -f1 | sort > "$out/stdlib-expected"
  sed -E "s|^$stdlib/||; s|:[0-9]+:[0-9]+: .*||" "$out/stdlib.txt" | sort -u > "$out/stdlib-failed"
  local new fixed status=0
  new=$(comm -13 "$out/stdlib-expected" "$out/stdlib-failed")
  fixed=$(comm -23 "$out/stdlib-expected" "$out/stdlib-failed")
  if [[ -n $new ]]; then
    echo "standard library files that fail and are not in $list"
    echo "(a parser fault, or new unstable syntax: then list the file with the reason):"
    local f
    while IFS= read -r f; do
      grep -F "$stdlib/$f:" "$out/stdlib.txt" | sed 's/^/  /'
    done <<<"$new"
    status=1
  fi
  if [[ -n $fixed ]]; then
    echo "listed in $list but round-trip now (take them out of the list):"
    printf '%s\n' "$fixed" | sed 's/^/  /'
    status=1
  fi
  [[ $status == 0 ]] &&
    echo "$stdlib: the $(wc -l < "$out/stdlib-failed") files that fail are the ones listed"
  return $status
}

if [[ -d $stdlib ]]; then
  run_corpus "$stdlib" "$out/stdlib.txt" "$out/stdlib-files"
  check_stdlib_failures || status=1
else
  echo "$stdlib: not installed, skipped"
fi

exit $status
