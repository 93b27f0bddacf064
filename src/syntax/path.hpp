// The path grammar area: paths with generic arguments, qualified self types
// (`<T as Trait>::Out`), and the return type `-> T` shared by the
// parenthesized argument form `Fn(A) -> B`, fn-pointer types and function
// signatures.
// Included through syntax/tree.hpp; include other area headers here only
// for nodes held by value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "syntax/cursor.hpp"
#include "syntax/fwd.hpp"
#include "syntax/printer.hpp"
#include "syntax/tokens.hpp"

namespace kestrel::syntax {

// --- Nodes -----------------------------------------------------------------

// `-> T`, or nothing: both fields are empty when no return type is written.
struct ReturnType {
  std::optional<FixedToken> arrow;
  P<Type> ty;

  bool is_default() const { return ty == nullptr; }
};

// `<'a, T, N = 3, Item = u8, Item: Bound>`, with an optional turbofish `::`
// in front (`f::<T>`).
struct AngleBracketedGenericArguments {
  std::optional<FixedToken> colon2_token;  // the turbofish `::`
  FixedToken lt_token;
  Punctuated<P<GenericArgument>> args;  // separated by `,`
  FixedToken gt_token;
};

// `(A, B) -> C` in `Fn(A, B) -> C`, or `::(A, B) -> C` in `Fn::(A, B) -> C`.
struct ParenthesizedGenericArguments {
  std::optional<FixedToken> colon2_token;  // the `::` before the parentheses
  Delimited paren;
  Punctuated<P<Type>> inputs;  // separated by `,`
  ReturnType output;
};

// The arguments of a path segment: none, angle-bracketed or parenthesized.
// At most one of the two pointers is set.
struct PathArguments {
  P<AngleBracketedGenericArguments> angle_bracketed;
  P<ParenthesizedGenericArguments> parenthesized;

  bool empty() const { return !angle_bracketed && !parenthesized; }
};

// One segment: an identifier (`self`, `Self`, `super` and `crate` included)
// and its arguments.
struct PathSegment {
  Ident ident;
  PathArguments arguments;

  PathSegment() = default;
  explicit PathSegment(Ident id) : ident(std::move(id)) {}
};

// `::a::b<T>::c`. When the path stood alone inside an invisible group (a
// `$p:path` from `macro_rules!`), `group` keeps the group's spans and the
// path prints back inside it.
struct Path {
  std::optional<FixedToken> leading_colon;
  Punctuated<PathSegment> segments;  // separated by `::`
  std::optional<Delimited> group;

  Path() = default;
  // A one-segment path without arguments.
  explicit Path(Ident id) { segments.push(PathSegment(std::move(id))); }

  // True when the path is exactly the identifier `name`: no leading `::`,
  // one segment, no arguments.
  bool is_ident(const char* name) const;
  // The identifier of a path that is a single plain segment, else nullptr.
  const Ident* get_ident() const;
};

// The qualified self type of `<T as Trait>::Out` or `<T>::Out`. The path
// that goes with it holds the trait's segments followed by the remaining
// ones; `position` is how many of them belong to the trait (0 without
// `as`). With `as`, the `::` after `>` is the separator after segment
// position - 1; without `as`, it is the path's `leading_colon`.
struct QSelf {
  FixedToken lt_token;
  P<Type> ty;
  size_t position = 0;
  std::optional<FixedToken> as_token;
  FixedToken gt_token;
};

struct GenericArgument {
  const GenericArgumentKind kind;
  explicit GenericArgument(GenericArgumentKind k) : kind(k) {}
  GenericArgument& operator=(const GenericArgument&) = delete;

 protected:
  GenericArgument(const GenericArgument&) = default;  // a variant copies (syntax/clone.hpp)
};

// `'a`
struct GenericArgumentLifetime : GenericArgument {
  static constexpr GenericArgumentKind KIND = GenericArgumentKind::Lifetime;
  GenericArgumentLifetime() : GenericArgument(KIND) {}
  Lifetime lifetime;
};

// `T`. A bare identifier is always parsed as a type, even when it names a
// const parameter.
struct GenericArgumentType : GenericArgument {
  static constexpr GenericArgumentKind KIND = GenericArgumentKind::Type;
  GenericArgumentType() : GenericArgument(KIND) {}
  P<Type> ty;
};

// A const argument: a literal, a negated literal (`-1`) or a block
// (`{ N + 1 }`).
struct GenericArgumentConst : GenericArgument {
  static constexpr GenericArgumentKind KIND = GenericArgumentKind::Const;
  GenericArgumentConst() : GenericArgument(KIND) {}
  P<Expr> expr;
};

// `Item = T`, `Item<'a> = T`
struct AssocType : GenericArgument {
  static constexpr GenericArgumentKind KIND = GenericArgumentKind::AssocType;
  AssocType() : GenericArgument(KIND) {}
  Ident ident;
  P<AngleBracketedGenericArguments> generics;  // null when not written
  FixedToken eq_token;
  P<Type> ty;
};

// `N = 3`
struct AssocConst : GenericArgument {
  static constexpr GenericArgumentKind KIND = GenericArgumentKind::AssocConst;
  AssocConst() : GenericArgument(KIND) {}
  Ident ident;
  P<AngleBracketedGenericArguments> generics;  // null when not written
  FixedToken eq_token;
  P<Expr> value;
};

// `Item: Bound + Bound`
struct Constraint : GenericArgument {
  static constexpr GenericArgumentKind KIND = GenericArgumentKind::Constraint;
  Constraint() : GenericArgument(KIND) {}
  Ident ident;
  P<AngleBracketedGenericArguments> generics;  // null when not written
  FixedToken colon_token;
  Punctuated<P<TypeParamBound>> bounds;  // separated by `+`
};

// --- Parsing ---------------------------------------------------------------

// Where a path stands decides how generic arguments are written:
// Type: `a::b<T>`, `a::<T>`, `Fn(A) -> B`; Expr: only with turbofish
// `a::<T>`; Mod: no arguments at all.
enum class PathStyle : uint8_t { Type, Expr, Mod };

// path: '::'? segment ('::' segment)*
Path parse_path(Cursor& c, PathStyle style);

// qpath: '<' type ('as' path)? '>' '::' segment ('::' segment)* | path
// Fills `qself` (reset to empty for a plain path) and `path`.
void parse_qpath(Cursor& c, PathStyle style, std::optional<QSelf>& qself, Path& path);

// generic_args: '::'? '<' (generic_arg (',' generic_arg)* ','?)? '>'
// The turbofish `::` is taken when present.
AngleBracketedGenericArguments parse_angle_bracketed_generic_arguments(Cursor& c);

// return_type: ('->' type)?   (may produce nothing)
// With `allow_plus` false the type ends at a `+` (fn-pointer types and
// `Fn() -> T` bounds, where `+` belongs to the enclosing bound list).
ReturnType parse_return_type(Cursor& c);
ReturnType parse_return_type(Cursor& c, bool allow_plus);

// True when the next token may start a path: `::`, an identifier, or one of
// `self`, `Self`, `super`, `crate`.
bool peek_path_start(const Cursor& c);

// --- Printing --------------------------------------------------------------
// Each node kind's print() is declared from the node list in
// syntax/printer.hpp; these are the area's other printing helpers.

// A path with its qualified self type, as parsed by parse_qpath.
void print_qpath(Printer& p, const std::optional<QSelf>& qself, const Path& path);
// A QSelf alone cannot print: it needs its path (print_qpath). This overload
// prints `<T>` and exists for the node list.

}  // namespace kestrel::syntax
