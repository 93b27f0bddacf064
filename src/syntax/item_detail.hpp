// Pieces shared by the item parsers (item_parse.cpp) and the member parsers
// (item_member.cpp). Not part of the syntax layer's interface.
#pragma once

#include <cstddef>
#include <optional>

#include "syntax/tree.hpp"

namespace kestrel::syntax::detail {

// True when a function signature starts `n` tokens ahead:
// const? async? (unsafe | safe)? (extern literal?)? fn
bool peek_fn_start(const Cursor& c, size_t n = 0);
// `default` as the qualifier of an impl member or impl block (it is a plain
// identifier elsewhere).
bool peek_default(const Cursor& c);
// `const NAME` or `const _` (an item), as opposed to `const fn`.
bool peek_const_item(const Cursor& c, size_t n = 0);
// The start of a path `n` tokens ahead: `::`, an identifier or a path
// keyword.
bool peek_macro_path_start_at(const Cursor& c, size_t n);
// The start of a macro invocation's path.
inline bool peek_macro_path_start(const Cursor& c) { return peek_macro_path_start_at(c, 0); }

// An identifier or `_` (the names of consts and renames may be `_`).
Ident expect_ident_or_underscore(Cursor& c);

// macro_invocation: path '!' group ';'?   (`;` required unless braces)
void parse_macro_invocation(Cursor& c, Macro& mac, std::optional<FixedToken>& semi);

// The parts shared by every `type` form: name, generics, optional bounds,
// optional `= Type`, and the where clause before the `=` or after the type.
struct TypeParts {
  FixedToken type_token;
  Ident ident;
  Generics generics;
  std::optional<FixedToken> colon;
  Punctuated<P<TypeParamBound>> bounds;
  std::optional<FixedToken> eq;
  P<Type> ty;
  bool where_after_ty = false;
  FixedToken semi;
};

// type_rest: 'type' ident generics (':' bounds?)? where? ('=' type where?)? ';'
TypeParts parse_type_parts(Cursor& c);

// An invisible group that holds a whole item or member, as opposed to one
// that holds only the visibility in front of it (`$vis:vis`).
inline bool peek_grouped_item(const Cursor& c) {
  return c.peek_group(Delim::None) && !peek_visibility_group(c);
}

// An item or member that arrived inside an invisible group (a `$i:item`
// from macro_rules!): the group's content is parsed as one item of the same
// kind, and the group itself is not kept, since delimiting an item changes
// nothing about it.
template <class F>
auto parse_grouped(Cursor& c, F&& parse) {
  Cursor inner = c.expect_group(Delim::None, nullptr);
  auto node = parse(inner);
  inner.expect_end();
  return node;
}

}  // namespace kestrel::syntax::detail
