#!/usr/bin/env bash
# Measures how deep each kind of nesting may go before rustc gives up, once
# for plain Rust (native `async fn` in a trait impl, the oracle) and once
# with the same impl under #[kestrel]. For every kind it searches, by
# doubling and then bisection, the largest depth that still compiles, and
# prints that depth and the first line of what the compiler said one level
# deeper (an error message, or the signal that killed it).
#
#   tests/depth/measure.sh [KIND...]      (default: every kind)
#
# Kinds, each as a statement of the method's body: parens `((1))`, blocks
# `{ { } }`, brackets `a[a[0]]`, generics `type X = Option<Option<u8>>;`,
# references `& & 1`, patterns `let ((x)) = 1;`, closures `|| || 1`, calls
# `id(id(1))`; and sig-generics, `Option<Option<u8>>` as an argument type
# (where the trait solver's recursion limit comes first). Nested arrays and
# `let` types would measure that limit too, not the nesting. Each compile is
# `rustc --edition 2021 --crate-type lib` with the default stack, no
# RUST_MIN_STACK, and counts as failed when it takes longer than
# KESTREL_DEPTH_TIMEOUT seconds (default 60: nested closures in a boxed
# `Send` future take rustc time that grows about 16-fold per doubling).
# Environment: RUSTC (default rustc), KESTREL_DEPTH_MAX (largest depth tried,
# default 65536), CARGO_TARGET_DIR (where the macro crate is built, default
# the repository's target/).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
rustc=${RUSTC:-rustc}
max=${KESTREL_DEPTH_MAX:-65536}
limit=${KESTREL_DEPTH_TIMEOUT:-60}
kinds=("$@")
[[ ${#kinds[@]} -eq 0 ]] &&
  kinds=(parens blocks brackets generics references patterns closures calls sig-generics)

target=${CARGO_TARGET_DIR:-$root/target}
(cd "$root" && CARGO_TARGET_DIR=$target cargo build --offline -q)
dylib=$(ls "$target"/debug/libkestrel.{so,dylib} 2>/dev/null | head -1 || true)
[[ -n "$dylib" ]] || { echo "measure: no libkestrel dylib under $target/debug" >&2; exit 1; }

work=$(mktemp -d /tmp/kestrel-depth.XXXXXX)
trap 'rm -rf "$work"' EXIT

repeat() {  # text, count
  local out="" i
  for ((i = 0; i < $2; i++)); do out+=$1; done
  printf '%s' "$out"
}

# The nested construct of depth $2 for kind $1, as a statement of a body;
# for sig-generics, the argument list of the method instead.
body() {
  local n=$2
  case $1 in
    parens) printf 'let _ = %s1%s;' "$(repeat '(' "$n")" "$(repeat ')' "$n")" ;;
    blocks) printf '%s%s' "$(repeat '{ ' "$n")" "$(repeat ' }' "$n")" ;;
    brackets) printf 'let a = [0usize]; let _ = %s0%s;' "$(repeat 'a[' "$n")" "$(repeat ']' "$n")" ;;
    generics) printf 'type X = %su8%s;' "$(repeat 'Option<' "$n")" "$(repeat '>' "$n")" ;;
    references) printf 'let _ = %s1;' "$(repeat '& ' "$n")" ;;
    patterns) printf 'let %sx%s = 1; let _ = x;' "$(repeat '(' "$n")" "$(repeat ')' "$n")" ;;
    closures) printf 'let _ = %s1;' "$(repeat '|| ' "$n")" ;;
    calls) printf 'let _ = %s1%s;' "$(repeat 'id(' "$n")" "$(repeat ')' "$n")" ;;
    sig-generics) ;;
  esac
}

args() {
  [[ $1 == sig-generics ]] &&
    printf ', _x: %su8%s' "$(repeat 'Option<' "$2")" "$(repeat '>' "$2")"
  return 0
}

# Writes the test file for kind $1, depth $2, with attribute line $3.
source_file() {
  local a
  a=$(args "$1" "$2")
  cat <<EOF
#![allow(unused_parens, unused_braces, clippy::all)]
fn id(x: u8) -> u8 { x }
pub struct S;
$3
pub trait T { async fn m(&self$a); }
$3
impl T for S { async fn m(&self$a) { let _ = id; $(body "$1" "$2") } }
EOF
}

# 0 when depth $2 of kind $1 compiles in mode $3 (plain or kestrel); the
# compiler's complaint goes to $work/last.
compiles() {
  local attr="" ext=()
  if [[ $3 == kestrel ]]; then
    attr='#[kestrel::kestrel]'
    ext=(--extern "kestrel=$dylib")
  fi
  source_file "$1" "$2" "$attr" >"$work/t.rs"
  # In a subshell, so that the shell's own "Segmentation fault" report
  # goes to the log too.
  (
    status=0
    timeout "$limit" "$rustc" --edition 2021 --crate-type lib --emit=metadata -o "$work/t.rmeta" "${ext[@]}" \
      "$work/t.rs" || status=$?
    echo $status >"$work/status"
  ) >"$work/out" 2>&1
  local status
  status=$(cat "$work/status")
  if [[ $status -eq 0 ]]; then return 0; fi
  if [[ $status -eq 124 ]]; then
    echo "no answer within $limit s" >"$work/last"
  elif [[ $status -gt 128 ]]; then
    echo "killed by signal $((status - 128))" >"$work/last"
  else
    grep -m1 -E '^(error|thread)' "$work/out" >"$work/last" || head -1 "$work/out" >"$work/last"
  fi
  return 1
}

# The largest depth in [1, max] that compiles; prints it and the failure
# one level deeper (or "none up to max").
search() {
  local kind=$1 mode=$2 lo=0 hi=16
  while ((hi <= max)) && compiles "$kind" "$hi" "$mode"; do
    lo=$hi
    hi=$((hi * 2))
  done
  if ((hi > max)); then
    if compiles "$kind" "$max" "$mode"; then
      printf '%-13s %-8s >=%-7d (no failure up to %d)\n' "$kind" "$mode" "$max" "$max"
      return
    fi
    hi=$max
  fi
  while ((hi - lo > 1)); do
    local mid=$(((lo + hi) / 2))
    if compiles "$kind" "$mid" "$mode"; then lo=$mid; else hi=$mid; fi
  done
  compiles "$kind" "$hi" "$mode" || true
  printf '%-13s %-8s %-9d at %d: %s\n' "$kind" "$mode" "$lo" "$hi" "$(cat "$work/last")"
}

echo "measure: $("$rustc" --version), kestrel from $dylib"
printf '%-13s %-8s %-9s %s\n' kind mode accepts "first failure"
for kind in "${kinds[@]}"; do
  for mode in plain kestrel; do search "$kind" "$mode"; done
done
