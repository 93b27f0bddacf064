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
#    (/usr/lib/rustlib/src/rust/library). These use unstable syntax that the
#    parser does not accept; failures are listed but do not fail the test.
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

if [[ -d $stdlib ]]; then
  if ! run_corpus "$stdlib" "$out/stdlib.txt" "$out/stdlib-files"; then
    echo "standard library files that do not round-trip (not a failure):"
    sed 's/^/  /' "$out/stdlib.txt"
  fi
else
  echo "$stdlib: not installed, skipped"
fi

exit $status
