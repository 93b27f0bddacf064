#!/usr/bin/env bash
# Items nested deeper than source text can go, built by a small macro
# (deep_tokens.rs) and handed to #[kestrel] through rustc: each case must
# compile, or fail with kestrel's "nesting is too deep", and never crash the
# compiler.
#
#   tests/depth/run.sh
#
# Environment: RUSTC (default rustc), CARGO_TARGET_DIR (where the macro
# crate is built, default the repository's target/).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
rustc=${RUSTC:-rustc}
target=${CARGO_TARGET_DIR:-$root/target}
(cd "$root" && CARGO_TARGET_DIR=$target cargo build --offline -q)
dylib=$(ls "$target"/debug/libkestrel.{so,dylib} 2>/dev/null | head -1 || true)
[[ -n "$dylib" ]] || { echo "depth: no libkestrel dylib under $target/debug" >&2; exit 1; }

work=$(mktemp -d /tmp/kestrel-depth-run.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$rustc" --edition 2021 --crate-type proc-macro -O -o "$work/libdeep_tokens.so" \
  "$root/tests/depth/deep_tokens.rs"

# kind, depth, expected: `ok`, or the message rustc must report. Only
# token trees that the compiler does not parse itself (a macro's arguments)
# can reach the attribute nested past the compiler's own parser: it parses
# the item before expanding the attribute, and crashes on syntax nested
# deeper than it accepts. So every case here compiles, and the errors past
# kestrel's limits are checked by the unit tests of the entry function.
# parens 1000 runs on the deep stack at once (deeply nested groups), refs
# 1000 and chain 5000 after a first try on the compiler's thread.
# (At about 60,000 parentheses the compiler's own handling of the tokens
# overflows its stack, with or without the attribute.)
cases=(
  "stringify 21000 ok"
  "parens 1000 ok"
  "refs 1000 ok"
  "chain 5000 ok"
)

# 0 when rustc's exit status $2 and its output meet the expectation $1.
passed() {
  if [[ $1 == ok ]]; then
    [[ $2 == 0 ]]
  else
    [[ $2 == 1 ]] && grep -q "error: $1" "$work/out"
  fi
}

failed=0
for c in "${cases[@]}"; do
  read -r kind depth expected <<<"$c"
  printf 'deep_tokens::deep!(%s %s);\n' "$kind" "$depth" >"$work/t.rs"
  start=$SECONDS
  (
    status=0
    "$rustc" --edition 2021 --crate-type lib --emit=metadata -o "$work/t.rmeta" \
      --extern "deep_tokens=$work/libdeep_tokens.so" --extern "kestrel=$dylib" "$work/t.rs" ||
      status=$?
    echo $status >"$work/status"
  ) >"$work/out" 2>&1
  status=$(cat "$work/status")
  took=$((SECONDS - start))
  if passed "$expected" "$status"; then
    echo "ok    $kind $depth: ${expected} (${took} s)"
  else
    echo "FAIL  $kind $depth: expected ${expected}, rustc exited with $status (${took} s):"
    head -20 "$work/out"
    failed=1
  fi
done
exit $failed
