// Parsing pieces shared by the path, generics and type parsers; not part of
// the syntax layer's interface.
#pragma once

#include <optional>

#include "syntax/tree.hpp"

namespace kestrel::syntax::detail {

// An identifier that can name a generic parameter or an associated item: a
// non-keyword (or raw) identifier other than `_`.
bool peek_plain_ident(const Cursor& c, size_t n = 0);

// A lifetime followed by `+`: the start of a type (`'a + Send`), not a
// lifetime standing alone.
bool peek_lifetime_then_plus(const Cursor& c);

// An identifier that can start a path segment: a plain identifier or one of
// `self`, `Self`, `super`, `crate`.
bool peek_segment_ident(const Cursor& c, size_t n = 0);

// A `<` that opens generic arguments: not the first character of `<=` or
// `<<=`.
bool peek_args_start(const Cursor& c, size_t n = 0);

// The next token is the identifier `_`.
bool peek_underscore_token(const Cursor& c, size_t n = 0);

// path_segment: segment_ident generic_args?   (arguments as `style` allows)
PathSegment parse_path_segment(Cursor& c, PathStyle style);

// segment_args: ('::'? generic_args | paren_args)?   (may produce nothing)
// The arguments after a segment's identifier, as `style` allows.
void parse_segment_arguments(Cursor& c, PathStyle style, PathSegment& seg);

// ('::' path_segment)*: the segments after the first, appended to `path`.
void parse_path_rest(Cursor& c, PathStyle style, Path& path);

// True at the start of an unbraced or braced const argument: a literal, `-`
// and a literal, `true`, `false`, a block, or an invisible group holding one
// of these.
bool peek_const_arg_start(const Cursor& c);

// const_arg: literal | '-' literal | 'true' | 'false' | block
// With `allow_path`, also a path (the default of a const parameter).
// The tokens are parsed as an expression.
P<Expr> parse_const_arg(Cursor& c, bool allow_path);

// A type that starts with the path `path`, already parsed: a macro type
// `path!(...)`, a path type, or (with `allow_plus`, when `+` follows) a
// trait object written without `dyn`.
P<Type> parse_type_after_path(Cursor& c, Path path, bool allow_plus);

// trait_bound: for_lifetimes? ('~' 'const')? '?'? path
P<TraitBound> parse_trait_bound(Cursor& c);

// The remaining bounds after a first one: ('+' bound)* '+'? appended to
// `bounds` (which holds the first bound).
void parse_more_bounds(Cursor& c, Punctuated<P<TypeParamBound>>& bounds);

}  // namespace kestrel::syntax::detail
