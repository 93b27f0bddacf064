#!/usr/bin/env bash
# Tests of scripts/check-layers: the repository's src/ passes, and in a
# small tree of one file per case each upward include, each include that
# names no layer and each file outside the layers is caught, naming the
# file and line, while the includes a layer may make are let through.
set -u

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
check=$root/scripts/check-layers
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-layers.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

failed=0
passed=0

if out=$("$check" "$root/src" 2>&1); then
  passed=$((passed + 1))
else
  echo "FAIL: src/ breaks the layering:"
  echo "$out"
  failed=$((failed + 1))
fi

# file (from SRC) | its second line | ok or the text the report must hold
cases=(
  'token/lexer.cpp|#include "base/error.hpp"|ok'
  'token/token.hpp|#include "base/span.hpp"|ok'
  'base/error.hpp|#include "token/token.hpp"|base/error.hpp:2: base/ includes "token/token.hpp" from the higher layer token/'
  'syntax/cursor.hpp|#include "token/token.hpp"|ok'
  'rewrite/body.cpp|#include "syntax/tree.hpp"|ok'
  'bridge/entry.cpp|#include "rewrite/expand.hpp"|ok'
  'rewrite/body.cpp|#include <vector>|ok'
  'token/lexer.cpp|#include "syntax/tree.hpp"|token/lexer.cpp:2: token/ includes "syntax/tree.hpp" from the higher layer syntax/'
  'base/error.hpp|  #  include "bridge/wire.hpp"|base/error.hpp:2: base/ includes'
  'syntax/item.hpp|#include "rewrite/context.hpp"|syntax/item.hpp:2: syntax/ includes'
  'syntax/expr.def|#include "bridge/entry.hpp"|syntax/expr.def:2: syntax/ includes'
  'rewrite/annotated_item.cpp|#include "bridge/expand_call.hpp"|rewrite/annotated_item.cpp:2: rewrite/ includes'
  'rewrite/body.cpp|#include "context.hpp"|rewrite/body.cpp:2: #include "context.hpp" does not name a header'
  'rewrite/body.cpp|#include "tools/pretty.hpp"|rewrite/body.cpp:2: #include "tools/pretty.hpp" does not name a header'
  'parse.cpp|#include "syntax/tree.hpp"|parse.cpp: lies outside the layer folders'
  'misc/util.hpp|#include <string>|misc/util.hpp: lies outside the layer folders'
)
n=0
for case in "${cases[@]}"; do
  IFS='|' read -r file line want <<<"$case"
  n=$((n + 1))
  dir=$tmp/$n
  mkdir -p "$dir/$(dirname "$file")"
  printf '// case %d\n%s\n' "$n" "$line" >"$dir/$file"
  out=$("$check" "$dir" 2>&1)
  status=$?
  if [[ $want == ok ]]; then
    [[ $status == 0 ]] && { passed=$((passed + 1)); continue; }
    echo "FAIL: $file with '$line' should pass, got status $status:"
  else
    [[ $status == 1 && $out == *"$want"* ]] && { passed=$((passed + 1)); continue; }
    echo "FAIL: $file with '$line' should fail with '$want', got status $status:"
  fi
  echo "$out"
  failed=$((failed + 1))
done

echo "check-layers: $passed passed, $failed failed"
[[ $failed == 0 ]]
