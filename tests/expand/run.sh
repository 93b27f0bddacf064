#!/usr/bin/env bash
# Golden expansions: every tests/expand/NAME.rs is expanded by kestrel-expand;
# the output must equal NAME.expanded.rs. The layout is kestrel-expand's own
# (tools/pretty.cpp), so the goldens do not change with another tool's
# version.
#
#   tests/expand/run.sh [path/to/kestrel-expand]   (default: $KESTREL_EXPAND,
#                                                   else build/kestrel-expand)
#
# KESTREL_UPDATE=1 rewrites the .expanded.rs files (and the .stderr files of
# failing cases) from the tool's output; review every changed file by eye
# before committing.
#
# Every expanded golden is also compiled by rustc as a library with
# `-D warnings`, so a golden that does not compile, or whose generated code
# warns, cannot land. A case whose source enables a `#![feature(...)]` is
# compiled with the nightly toolchain; without one the script says so and,
# when every other case passed, exits with status 77 (skipped in part).
# `renamed_and_removed_lints` is allowed there because the lint attribute
# names a lint (`elided_named_lifetimes`) that newer compilers have renamed;
# rustc does not report that inside a macro's output, only in the expanded
# text.
#
# A case named fail_NAME.rs must be rejected by kestrel-expand; its
# standard error must equal fail_NAME.stderr.
set -u

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${1:-${KESTREL_EXPAND:-$root/build/kestrel-expand}}
if [[ ! -x $bin ]]; then
  echo "expand: no kestrel-expand at $bin (build it, or pass its path)" >&2
  exit 2
fi
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
rustc_cmd=${RUSTC:-rustc}
have_nightly=0
if command -v rustup > /dev/null && rustup run nightly rustc --version > /dev/null 2>&1; then
  have_nightly=1
fi
update=${KESTREL_UPDATE:-0}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
skipped=0

fail() {
  failed=$((failed + 1))
  echo "FAIL $1"
  shift
  [[ $# -gt 0 ]] && printf '%s\n' "$@"
}

# Runs from the case directory so that file names in messages are short.
cd "$here"
for src in *.rs; do
  [[ $src == *.expanded.rs ]] && continue
  name=${src%.rs}

  if [[ $name == fail_* ]]; then
    if "$bin" "$src" > "$work/out" 2> "$work/err"; then
      fail "$name" "  kestrel-expand accepted it"
      continue
    fi
    [[ $update == 1 ]] && cp "$work/err" "$name.stderr"
    if ! diff -u "$name.stderr" "$work/err" > "$work/diff" 2>&1; then
      fail "$name" "$(cat "$work/diff")"
      continue
    fi
    passed=$((passed + 1))
    continue
  fi

  if ! "$bin" "$src" > "$work/expanded" 2> "$work/err"; then
    fail "$name" "  kestrel-expand failed:" "$(cat "$work/err")"
    continue
  fi
  [[ $update == 1 ]] && cp "$work/expanded" "$name.expanded.rs"
  if ! diff -u "$name.expanded.rs" "$work/expanded" > "$work/diff" 2>&1; then
    fail "$name" "$(cat "$work/diff")"
    continue
  fi

  cp "$work/expanded" "$work/$name.expanded.rs"
  compiler=("$rustc_cmd")
  if grep -q '^#!\[feature' "$src"; then
    if [[ $have_nightly == 0 ]]; then
      echo "skip $name: needs a nightly toolchain to compile"
      skipped=$((skipped + 1))
      continue
    fi
    compiler=(rustup run nightly rustc)
  fi
  if ! "${compiler[@]}" --edition 2021 --crate-type lib --crate-name "golden_$name" \
    --emit=metadata -o "$work/$name.rmeta" -D warnings -A renamed_and_removed_lints \
    "$work/$name.expanded.rs" > "$work/err" 2>&1; then
    fail "$name" "  the expansion does not compile:" "$(cat "$work/err")"
    continue
  fi
  passed=$((passed + 1))
done

echo "expand: $passed passed, $failed failed, $skipped not compiled"
[[ $passed -gt 0 && $failed == 0 ]] || exit 1
[[ $skipped == 0 ]] || exit 77
