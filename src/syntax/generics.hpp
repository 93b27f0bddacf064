// The generics grammar area: generic parameter lists, where clauses, bounds
// and `for<'a>` binders.
// Included through syntax/tree.hpp; include other area headers here only
// for nodes held by value.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "syntax/attr.hpp"
#include "syntax/cursor.hpp"
#include "syntax/fwd.hpp"
#include "syntax/path.hpp"
#include "syntax/printer.hpp"
#include "syntax/tokens.hpp"

namespace kestrel::syntax {

// --- Generic parameters ----------------------------------------------------

struct GenericParam {
  const GenericParamKind kind;
  explicit GenericParam(GenericParamKind k) : kind(k) {}
  GenericParam& operator=(const GenericParam&) = delete;

 protected:
  GenericParam(const GenericParam&) = default;  // a variant copies (syntax/clone.hpp)
};

// `'a: 'b + 'c`
struct LifetimeParam : GenericParam {
  static constexpr GenericParamKind KIND = GenericParamKind::Lifetime;
  LifetimeParam() : GenericParam(KIND) {}
  List<Attribute> attrs;
  Lifetime lifetime;
  std::optional<FixedToken> colon_token;
  Punctuated<Lifetime> bounds;  // separated by `+`
};

// `T: Bound + 'a = Default`
struct TypeParam : GenericParam {
  static constexpr GenericParamKind KIND = GenericParamKind::Type;
  TypeParam() : GenericParam(KIND) {}
  List<Attribute> attrs;
  Ident ident;
  std::optional<FixedToken> colon_token;
  Punctuated<P<TypeParamBound>> bounds;  // separated by `+`
  std::optional<FixedToken> eq_token;
  P<Type> default_ty;  // null when not written
};

// `const N: usize = 3`
struct ConstParam : GenericParam {
  static constexpr GenericParamKind KIND = GenericParamKind::Const;
  ConstParam() : GenericParam(KIND) {}
  List<Attribute> attrs;
  FixedToken const_token;
  Ident ident;
  FixedToken colon_token;
  P<Type> ty;
  std::optional<FixedToken> eq_token;
  P<Expr> default_value;  // null when not written
};

// `where T: Bound, 'a: 'b`. It prints nothing when it has no predicates.
struct WhereClause {
  FixedToken where_token;
  Punctuated<P<WherePredicate>> predicates;  // separated by `,`
};

// `<'a, T: Bound, const N: usize>` and the where clause that goes with it.
// The list prints its lifetime parameters first, then its type and const
// parameters, each group in list order; the separators stay in place. The
// where clause is not printed with the list (it stands elsewhere in the
// item): print it with print_where_clause.
struct Generics {
  std::optional<FixedToken> lt_token;
  Punctuated<P<GenericParam>> params;  // separated by `,`
  std::optional<FixedToken> gt_token;
  std::optional<WhereClause> where_clause;
};

// `for<'a, 'b>`
struct BoundLifetimes {
  FixedToken for_token;
  FixedToken lt_token;
  Punctuated<P<GenericParam>> lifetimes;  // separated by `,`
  FixedToken gt_token;
};

// --- Bounds ----------------------------------------------------------------

struct TypeParamBound {
  const TypeParamBoundKind kind;
  explicit TypeParamBound(TypeParamBoundKind k) : kind(k) {}
  TypeParamBound& operator=(const TypeParamBound&) = delete;

 protected:
  TypeParamBound(const TypeParamBound&) = default;  // a variant copies (syntax/clone.hpp)
};

// `?Sized`, `for<'a> Fn(&'a u8)`, `(Trait)`, `~const Trait`. A bound that
// arrived inside an invisible group keeps the group in `paren` with
// `paren_delim` Delim::None.
struct TraitBound : TypeParamBound {
  static constexpr TypeParamBoundKind KIND = TypeParamBoundKind::Trait;
  TraitBound() : TypeParamBound(KIND) {}
  std::optional<Delimited> paren;
  Delim paren_delim = Delim::Paren;
  std::optional<FixedToken> tilde_const;  // `~const`: spans of `~` and `const`
  std::optional<FixedToken> question;     // the `?` of `?Sized`
  std::optional<BoundLifetimes> lifetimes;
  Path path;
};

// `'a` as a bound
struct LifetimeBound : TypeParamBound {
  static constexpr TypeParamBoundKind KIND = TypeParamBoundKind::Lifetime;
  LifetimeBound() : TypeParamBound(KIND) {}
  Lifetime lifetime;
};

// One name in `use<'a, T>`: a lifetime, or a type or const parameter (or
// `Self`).
struct CapturedParam {
  bool is_lifetime = false;
  Lifetime lifetime;  // when is_lifetime
  Ident ident;        // otherwise
};

// `use<'a, T>`
struct PreciseCapture : TypeParamBound {
  static constexpr TypeParamBoundKind KIND = TypeParamBoundKind::PreciseCapture;
  PreciseCapture() : TypeParamBound(KIND) {}
  FixedToken use_token;
  FixedToken lt_token;
  Punctuated<CapturedParam> params;  // separated by `,`
  FixedToken gt_token;
};

// --- Where predicates -------------------------------------------------------

struct WherePredicate {
  const WherePredicateKind kind;
  explicit WherePredicate(WherePredicateKind k) : kind(k) {}
  WherePredicate& operator=(const WherePredicate&) = delete;

 protected:
  WherePredicate(const WherePredicate&) = default;  // a variant copies (syntax/clone.hpp)
};

// `'a: 'b + 'c`
struct PredicateLifetime : WherePredicate {
  static constexpr WherePredicateKind KIND = WherePredicateKind::Lifetime;
  PredicateLifetime() : WherePredicate(KIND) {}
  Lifetime lifetime;
  FixedToken colon_token;
  Punctuated<Lifetime> bounds;  // separated by `+`
};

// `for<'a> T: Bound + 'a`
struct PredicateType : WherePredicate {
  static constexpr WherePredicateKind KIND = WherePredicateKind::Type;
  PredicateType() : WherePredicate(KIND) {}
  std::optional<BoundLifetimes> lifetimes;
  P<Type> bounded_ty;
  FixedToken colon_token;
  Punctuated<P<TypeParamBound>> bounds;  // separated by `+`
};

// --- Parsing ---------------------------------------------------------------

// generics: ('<' (generic_param (',' generic_param)* ','?)? '>')?
// (may produce an empty list). Does not parse a where clause.
Generics parse_generics(Cursor& c);

// generic_param: outer_attr* (lifetime (':' lifetime_bounds)?
//              | ident (':' bounds?)? ('=' type)?
//              | 'const' ident ':' type ('=' const_arg)?)
P<GenericParam> parse_generic_param(Cursor& c);

// where_clause: ('where' (predicate (',' predicate)* ','?)?)?
// (may produce nothing). Sets `generics.where_clause` when `where` is next.
void parse_opt_where_clause(Cursor& c, Generics& generics);

// where_predicate: lifetime ':' lifetime_bounds | for_lifetimes? type ':' bounds?
P<WherePredicate> parse_where_predicate(Cursor& c);

// bounds: bound ('+' bound)* '+'?
// At least one bound. With `allow_plus` false exactly one bound and no `+`.
Punctuated<P<TypeParamBound>> parse_bounds(Cursor& c, bool allow_plus);

// opt_bounds: (bound ('+' bound)* '+'?)?   (may produce nothing)
// The bounds after `T:` in a parameter, a predicate or a supertrait list.
Punctuated<P<TypeParamBound>> parse_opt_bounds(Cursor& c);

// bound: lifetime | 'use' '<' captured,* '>' | '(' trait_bound ')' | trait_bound
// trait_bound: ('~' 'const')? '?'? for_lifetimes? path
P<TypeParamBound> parse_type_param_bound(Cursor& c);

// True when the next tokens may start a bound.
bool peek_bound_start(const Cursor& c);

// lifetime_bounds: (lifetime ('+' lifetime)* '+'?)?   (may produce nothing)
Punctuated<Lifetime> parse_lifetime_bounds(Cursor& c);

// for_lifetimes: 'for' '<' (generic_param (',' generic_param)* ','?)? '>'
BoundLifetimes parse_bound_lifetimes(Cursor& c);
// The same, when `for` is next (may produce nothing).
std::optional<BoundLifetimes> parse_opt_bound_lifetimes(Cursor& c);

// --- Printing --------------------------------------------------------------

// print(Generics) prints the `<...>` list only; print(WhereClause) prints
// nothing without predicates.
// The where clause of `generics`, if it has one with predicates.
void print_where_clause(Printer& p, const Generics& generics);

}  // namespace kestrel::syntax
