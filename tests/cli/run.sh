#!/usr/bin/env bash
# Command-line tests of kestrel-expand: exit status, standard output and
# standard error of each case, compared exactly.
#
#   tests/cli/run.sh path/to/kestrel-expand
#
# KESTREL_UPDATE=1 first rewrites help.txt and expand.out from the tool's
# output (review the diff before committing).
#
# Each case runs in a scratch directory holding copies of the fixtures next
# to this script, so the file names in messages are short and stable.
set -u

bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here"/fixtures/* "$work"/
printf 'fn \xff() {}\n' > "$work/not_utf8.rs"
cd "$work"
if [[ ${KESTREL_UPDATE:-} == 1 ]]; then
  "$bin" --help > "$here/help.txt"
  "$bin" expand.rs > "$here/expand.out"
fi

passed=0
failed=0

# check NAME EXPECTED_STATUS EXPECTED_STDOUT EXPECTED_STDERR -- COMMAND...
check() {
  local name=$1 want_status=$2 want_out=$3 want_err=$4
  shift 5
  local out err status
  out=$("$@" 2>stderr.txt)
  status=$?
  err=$(cat stderr.txt)
  if [[ $status == "$want_status" && $out == "$want_out" && $err == "$want_err" ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL $name"
    [[ $status == "$want_status" ]] || echo "  status: want $want_status, got $status"
    [[ $out == "$want_out" ]] || printf '  stdout: want\n%s\n  got\n%s\n' "$want_out" "$out"
    [[ $err == "$want_err" ]] || printf '  stderr: want\n%s\n  got\n%s\n' "$want_err" "$err"
  fi
}

args_error='expected #[kestrel] or #[kestrel(?Send)]'

check help 0 "$(cat "$here/help.txt")" "" -- "$bin" --help
check no_argument 2 "" "kestrel-expand: expected a FILE; see kestrel-expand --help" -- "$bin"
check unknown_option 2 "" "kestrel-expand: unknown option --frobnicate; see kestrel-expand --help" \
  -- "$bin" --frobnicate
check two_files 2 "" "kestrel-expand: expected one FILE (or - for standard input); see --help" \
  -- "$bin" a.rs b.rs
check missing_file 1 "" "kestrel-expand: cannot read missing.rs: No such file or directory" \
  -- "$bin" missing.rs
check directory 1 "" "kestrel-expand: cannot read .: Is a directory" -- "$bin" .
# Each error is followed by its source line and a caret under its column.
check unterminated_string 1 "" 'unterminated.rs:3:13: unterminated double quote string
      let s = "abc;
              ^' -- "$bin" unterminated.rs
check not_utf8 1 "" $'not_utf8.rs:1:4: invalid utf-8\n  fn \xef\xbf\xbd() {}\n     ^' \
  -- "$bin" not_utf8.rs
check tab_and_utf8 1 "" $'tab_and_utf8.rs:4:10: expected one of: `unsafe`, `pub`, `trait`, `impl`
  \t/* \xc3\xa9 */ struct S;
  \t        ^' -- "$bin" tab_and_utf8.rs
# Every bad attribute is reported, each at its `#`, and nothing is printed.
check bad_arguments 1 "" "bad_args.rs:3:1: $args_error
  #[kestrel(Send)]
  ^
bad_args.rs:9:5: $args_error
      #[kestrel(?Sync)]
      ^" -- "$bin" bad_args.rs
check item_errors 1 "" 'item_errors.rs:4:3: expected one of: `unsafe`, `pub`, `trait`, `impl`
    struct S;
    ^
item_errors.rs:8:1: expected a trait impl
  #[kestrel]
  ^' -- "$bin" item_errors.rs
# --only NAME: the trait so named and its impls, an impl by its type, an
# item in a module; a name no annotated item has is an input error.
only_store='#[doc = " Documented."]
pub trait Store: Send {
    fn get(&self, key: &str) -> Option<u8>;
}
impl Store for Mem {
    fn get(&self, _key: &str) -> Option<u8> {
        self.0.first().copied()
    }
}'
check only_trait_and_impls 0 "$only_store" "" -- "$bin" --only Store expand.rs
check only_impl_by_type 0 "$(printf '%s\n' "$only_store" | sed -n '5,$p')" "" -- "$bin" --only Mem expand.rs
check only_in_module 0 "pub trait Deep {}" "" -- "$bin" --only Deep expand.rs
generic_impl='impl<T: Fn() -> u8> crate::a::Store<T> for crate::b::Mem<T> where T: Send {}'
for name in Store Mem; do
  check "only_generic_impl_$name" 0 "$generic_impl" "" -- "$bin" --only $name generic_impl.rs
done
for name in T Fn a b u8 Send; do
  check "only_generic_impl_not_$name" 1 "" \
    "kestrel-expand: generic_impl.rs has no #[kestrel] item named $name" \
    -- "$bin" --only $name generic_impl.rs
done
check only_unknown_name 1 "" "kestrel-expand: expand.rs has no #[kestrel] item named main" \
  -- "$bin" --only main expand.rs
check only_without_file 2 "" "kestrel-expand: expected --only NAME FILE; see --help" \
  -- "$bin" --only Store
check expand_file 0 "$(cat "$here/expand.out")" "" -- "$bin" expand.rs
check expand_stdin 0 "$(cat "$here/expand.out")" "" -- sh -c "\"$bin\" - < expand.rs"
check stdin_error_name 1 "" "<stdin>:3:1: $args_error
  #[kestrel(Send)]
  ^
<stdin>:9:5: $args_error
      #[kestrel(?Sync)]
      ^" -- sh -c "\"$bin\" - < bad_args.rs"

echo "cli: $passed passed, $failed failed"
[[ $failed == 0 ]]
