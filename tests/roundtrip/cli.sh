#!/usr/bin/env bash
# Command-line behaviour of `kestrel-expand --roundtrip`: exit status,
# standard output and standard error of small cases, compared exactly.
#
#   tests/roundtrip/cli.sh path/to/kestrel-expand
set -u

bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'fn f() {}\n' > ok.rs
printf 'fn f(x) {}\n' > missing_type.rs
printf 'fn f() { "open }\n' > unterminated.rs
printf '"an expression for include!"\n' > expression.rs
printf 'fn f() -> Result<(), E> { try!(g()); Ok(()) }\nmod try;\n' > edition2015.rs

passed=0
failed=0

# check NAME STATUS STDOUT STDERR -- COMMAND...
check() {
  local name=$1 want_status=$2 want_out=$3 want_err=$4
  shift 5
  local out err status
  out=$("$@" 2> "$work/stderr")
  status=$?
  err=$(cat "$work/stderr")
  if [[ $status == "$want_status" && $out == "$want_out" && $err == "$want_err" ]]; then
    passed=$((passed + 1))
    return
  fi
  failed=$((failed + 1))
  echo "FAIL $name"
  [[ $status == "$want_status" ]] || echo "  status: want $want_status, got $status"
  [[ $out == "$want_out" ]] || printf '  stdout: want\n%s\n  got\n%s\n' "$want_out" "$out"
  [[ $err == "$want_err" ]] || printf '  stderr: want\n%s\n  got\n%s\n' "$want_err" "$err"
}

check prints_tokens 0 'fn f () {}' '' -- "$bin" --roundtrip ok.rs
check check_is_silent 0 '' '' -- "$bin" --roundtrip --check ok.rs
check parse_error 1 '' 'missing_type.rs:1:7: unexpected end of input, expected `:`' -- \
  "$bin" --roundtrip --check missing_type.rs
check lex_error 1 '' 'unterminated.rs:1:10: unterminated double quote string' -- \
  "$bin" --roundtrip --check unterminated.rs
check expression_file 0 '' '' -- "$bin" --roundtrip --check expression.rs
check try_is_a_keyword_in_2021 1 '' 'edition2015.rs:1:27: expected expression' -- \
  "$bin" --roundtrip --check edition2015.rs
check try_is_an_identifier_in_2015 0 '' '' -- \
  "$bin" --roundtrip --check --edition=2015 edition2015.rs
check several_files_and_a_summary 1 '' 'missing_type.rs:1:7: unexpected end of input, expected `:`
roundtrip: 3 files, 1 failed' -- "$bin" --roundtrip --check ok.rs missing_type.rs expression.rs
check unreadable_file 1 '' 'kestrel-expand: cannot read nowhere.rs: No such file or directory' -- \
  "$bin" --roundtrip --check nowhere.rs
check unknown_option 2 '' 'kestrel-expand: unknown option --fast for --roundtrip' -- \
  "$bin" --roundtrip --fast ok.rs

echo "roundtrip cli: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
