// Generic parameters, where clauses, bounds and binders: parsing, printing
// and walking.
#include "syntax/tree.hpp"
#include "syntax/ty_detail.hpp"

namespace kestrel::syntax {

// --- Parsing -----------------------------------------------------------------

// generics: ('<' (generic_param (',' generic_param)* ','?)? '>')?
Generics parse_generics(Cursor& c) {
  Generics generics;
  // Without a `<` nothing is consumed, and lt_token stays unset with an empty list. The printer
  // relies on that pair to tell "no list written" from a written `<>`.
  if (!c.peek_punct("<")) return generics;
  generics.lt_token = c.expect_punct("<");
  // Testing for `>` at the top accepts both `<>` and a trailing comma. `<'a, T,>` ends with 2
  // items and 2 separators, while `<'a, T>` ends with 2 items and 1.
  while (!c.peek_punct(">")) {
    generics.params.items.push_back(parse_generic_param(c));
    if (c.peek_punct(">")) break;
    Lookahead1 la(c);
    if (!la.punct(",")) {
      // The result is ignored on purpose: asking for `>` adds it to what the error reports as
      // expected, next to the comma.
      la.punct(">");
      la.error();
    }
    generics.params.seps.push_back(c.expect_punct(","));
  }
  generics.gt_token = c.expect_punct(">");
  return generics;
}

// generic_param: outer_attr* (lifetime (':' lifetime_bounds)?
//              | ident (':' bounds?)? ('=' type)?
//              | 'const' ident ':' type ('=' const_arg)?)
P<GenericParam> parse_generic_param(Cursor& c) {
  // Attributes come before the token that decides the kind of parameter, so they are collected
  // here and moved into the node once its type is known.
  List<Attribute> attrs;
  parse_outer_attrs(c, attrs);
  Lookahead1 la(c);
  if (la.lifetime()) {
    auto param = make_node<LifetimeParam>();
    param->attrs = std::move(attrs);
    param->lifetime = c.expect_lifetime();
    // The assignment both stores the colon and tests it. `'a:` with nothing after it is accepted
    // and keeps its colon with empty bounds, so it can be printed back as written.
    if ((param->colon_token = c.eat_punct(":"))) param->bounds = parse_lifetime_bounds(c);
    return param;
  }
  if (la.keyword("const")) {
    auto param = make_node<ConstParam>();
    param->attrs = std::move(attrs);
    param->const_token = c.expect_keyword("const");
    if (!detail::peek_plain_ident(c)) c.error("expected identifier");
    param->ident = c.expect_ident();
    param->colon_token = c.expect_punct(":");
    param->ty = parse_type(c);
    if ((param->eq_token = c.eat_punct("="))) {
      param->default_value = detail::parse_const_arg(c, true);
    }
    return param;
  }
  if (detail::peek_plain_ident(c)) {
    auto param = make_node<TypeParam>();
    param->attrs = std::move(attrs);
    param->ident = c.expect_ident();
    if ((param->colon_token = c.eat_punct(":"))) param->bounds = parse_opt_bounds(c);
    if ((param->eq_token = c.eat_punct("="))) param->default_ty = parse_type(c);
    return param;
  }
  // The identifier test above goes through detail::peek_plain_ident and not through `la`, so its
  // name has to be added by hand before the error is raised. This path has no return, so error()
  // must not come back.
  la.expected("identifier");
  la.error();
}

// where_clause: ('where' (predicate (',' predicate)* ','?)?)?
void parse_opt_where_clause(Cursor& c, Generics& generics) {
  std::optional<FixedToken> where = c.eat_keyword("where");
  if (!where) return;
  WhereClause clause;
  clause.where_token = *where;
  // The clause ends before the item's body, its `;` or a type alias's `=`.
  while (!c.eof() && !c.peek_group(Delim::Brace) && !c.peek_punct(";") && !c.peek_punct("=")) {
    clause.predicates.items.push_back(parse_where_predicate(c));
    // A missing comma ends the clause without an error here, and whatever follows is left for the
    // caller. In `where T: A, {` the comma is stored and the loop condition then stops at the
    // brace, giving 1 predicate and 1 separator.
    if (!c.peek_punct(",")) break;
    clause.predicates.seps.push_back(c.expect_punct(","));
  }
  // The clause is stored even when `where` has no predicates after it; the printer then leaves the
  // keyword out.
  generics.where_clause = std::move(clause);
}

// where_predicate: lifetime ':' lifetime_bounds | for_lifetimes? type ':' bounds?
// A lifetime followed by `+` starts a type (`'a + Send: Copy`).
P<WherePredicate> parse_where_predicate(Cursor& c) {
  if (c.peek_lifetime() && !detail::peek_lifetime_then_plus(c)) {
    auto pred = make_node<PredicateLifetime>();
    pred->lifetime = c.expect_lifetime();
    pred->colon_token = c.expect_punct(":");
    pred->bounds = parse_lifetime_bounds(c);
    return pred;
  }
  auto pred = make_node<PredicateType>();
  // A leading `for<...>` is taken by the predicate before the type is parsed. In `for<'a> F:
  // Fn(&'a u8)` the binder therefore belongs to the whole predicate, and parse_type starts at `F`.
  pred->lifetimes = parse_opt_bound_lifetimes(c);
  pred->bounded_ty = parse_type(c);
  pred->colon_token = c.expect_punct(":");
  pred->bounds = parse_opt_bounds(c);
  return pred;
}

// Only peeks and consumes nothing. `~` and `use` need a second token to count as a bound. Keep
// this in step with parse_type_param_bound: a kind of bound missing here would end a list right
// after its `+`, since parse_more_bounds takes that for a trailing one.
bool peek_bound_start(const Cursor& c) {
  return c.peek_lifetime() || c.peek_punct("?") || c.peek_keyword("for") ||
         c.peek_group(Delim::Paren) || c.peek_group(Delim::None) ||
         (c.peek_punct("~") && c.peek_keyword("const", 1)) ||
         (c.peek_keyword("use") && c.peek_punct("<", 1)) || peek_path_start(c);
}

// bounds: bound ('+' bound)* '+'?
Punctuated<P<TypeParamBound>> parse_bounds(Cursor& c, bool allow_plus) {
  Punctuated<P<TypeParamBound>> bounds;
  bounds.items.push_back(parse_type_param_bound(c));
  // With allow_plus false a following `+` stays in the cursor for the caller.
  if (allow_plus) detail::parse_more_bounds(c, bounds);
  return bounds;
}

// opt_bounds: (bound ('+' bound)* '+'?)?
Punctuated<P<TypeParamBound>> parse_opt_bounds(Cursor& c) {
  if (!peek_bound_start(c)) return {};
  return parse_bounds(c, true);
}

namespace detail {

// ('+' bound)* '+'?
void parse_more_bounds(Cursor& c, Punctuated<P<TypeParamBound>>& bounds) {
  while (c.peek_punct("+")) {
    // The `+` is stored before the check for another bound, which is how a trailing one is kept.
    // `A + B +` gives 2 bounds and 2 separators.
    bounds.seps.push_back(c.expect_punct("+"));
    if (!peek_bound_start(c)) break;
    bounds.items.push_back(parse_type_param_bound(c));
  }
}

// trait_bound: for_lifetimes? ('~' 'const')? '?'? path
P<TraitBound> parse_trait_bound(Cursor& c) {
  auto bound = make_node<TraitBound>();
  bound->lifetimes = parse_opt_bound_lifetimes(c);
  if (c.peek_punct("~") && c.peek_keyword("const", 1)) {
    FixedToken tilde_const = c.expect_punct("~");
    // One FixedToken stands for both tokens: the span of `const` goes in the second slot, and
    // print_trait_bound_body reads it back from there.
    tilde_const.spans[1] = c.expect_keyword("const").span();
    bound->tilde_const = tilde_const;
  }
  bound->question = c.eat_punct("?");
  if (!peek_path_start(c) && !c.peek_group(Delim::None)) c.error("expected trait bound");
  bound->path = parse_path(c, PathStyle::Type);
  return bound;
}

}  // namespace detail

// bound: lifetime | 'use' '<' (captured (',' captured)* ','?)? '>'
//      | '(' trait_bound ')' | trait_bound
P<TypeParamBound> parse_type_param_bound(Cursor& c) {
  // Bounds can nest: a `for<...>` binder leads to parse_generic_param, which may parse bounds
  // again and come back here. The guard lives until this call returns, so it covers that nested
  // work.
  DepthGuard guard(c);
  if (c.peek_lifetime()) {
    auto bound = make_node<LifetimeBound>();
    bound->lifetime = c.expect_lifetime();
    return bound;
  }
  if (c.peek_keyword("use") && c.peek_punct("<", 1)) {
    auto bound = make_node<PreciseCapture>();
    bound->use_token = c.expect_keyword("use");
    bound->lt_token = c.expect_punct("<");
    while (!c.peek_punct(">")) {
      CapturedParam param;
      Lookahead1 la(c);
      if (la.lifetime()) {
        param.is_lifetime = true;
        param.lifetime = c.expect_lifetime();
      } else if (detail::peek_plain_ident(c) || c.peek_keyword("Self")) {
        // `Self` is a keyword, so the name is read with expect_any_ident after the test above has
        // limited it to a plain identifier or `Self`.
        param.ident = c.expect_any_ident();
      } else {
        la.expected("identifier");
        la.punct(">");
        la.error();
      }
      bound->params.items.push_back(std::move(param));
      if (c.peek_punct(">")) break;
      // A fresh lookahead is needed because the cursor has moved past the parameter; an error here
      // should name only `,` and `>`.
      Lookahead1 sep(c);
      if (!sep.punct(",")) {
        sep.punct(">");
        sep.error();
      }
      bound->params.seps.push_back(c.expect_punct(","));
    }
    bound->gt_token = c.expect_punct(">");
    return bound;
  }
  for (Delim d : {Delim::Paren, Delim::None}) {
    if (!c.peek_group(d)) continue;
    // `(Trait)`, or a bound that came in an invisible group.
    Delimited spans;
    Cursor inner = c.expect_group(d, &spans);
    P<TraitBound> bound = detail::parse_trait_bound(inner);
    // The group must hold exactly one trait bound. `(A + B)` fails here, because parse_trait_bound
    // stops after `A` and leaves `+ B` unread.
    inner.expect_end();
    bound->paren = spans;
    bound->paren_delim = d;
    return bound;
  }
  if (!peek_bound_start(c)) c.error("expected a trait or a lifetime");
  return detail::parse_trait_bound(c);
}

// lifetime_bounds: (lifetime ('+' lifetime)* '+'?)?
Punctuated<Lifetime> parse_lifetime_bounds(Cursor& c) {
  Punctuated<Lifetime> bounds;
  // Accepts an empty list and a trailing `+`: `'b + 'c +` gives 2 lifetimes and 2 separators, and
  // the loop ends when no lifetime follows.
  while (c.peek_lifetime()) {
    bounds.items.push_back(c.expect_lifetime());
    if (!c.peek_punct("+")) break;
    bounds.seps.push_back(c.expect_punct("+"));
  }
  return bounds;
}

// for_lifetimes: 'for' '<' (generic_param (',' generic_param)* ','?)? '>'
BoundLifetimes parse_bound_lifetimes(Cursor& c) {
  BoundLifetimes binder;
  binder.for_token = c.expect_keyword("for");
  binder.lt_token = c.expect_punct("<");
  while (!c.peek_punct(">")) {
    // Binder entries go through the general parameter parser, so type and const parameters are
    // accepted here as well as lifetimes.
    binder.lifetimes.items.push_back(parse_generic_param(c));
    if (c.peek_punct(">")) break;
    Lookahead1 la(c);
    if (!la.punct(",")) {
      la.punct(">");
      la.error();
    }
    binder.lifetimes.seps.push_back(c.expect_punct(","));
  }
  binder.gt_token = c.expect_punct(">");
  return binder;
}

std::optional<BoundLifetimes> parse_opt_bound_lifetimes(Cursor& c) {
  if (!c.peek_keyword("for")) return std::nullopt;
  return parse_bound_lifetimes(c);
}

// --- Printing ----------------------------------------------------------------

void print(Printer& p, const Generics& node) {
  // A written `<>` is kept, since lt_token is set. Parameters added to an item that had no list
  // are printed too, with brackets made at the call site.
  if (!node.lt_token && node.params.empty()) return;
  const FixedToken call_site = FixedToken::at(Span::call_site());
  p.punct("<", node.lt_token ? *node.lt_token : call_site);
  // Lifetimes first, then type and const parameters; the k-th separator
  // printed is the k-th separator of the list, so an untouched list prints
  // exactly as written.
  size_t k = 0;
  auto emit = [&](const GenericParam& param) {
    print(p, param);
    // For the list `T, 'a` with 1 separator, `'a` is printed first and takes that comma, then `T`
    // follows with none: `<'a, T>`. A rewrite that adds a parameter must also add a separator, or
    // two neighbours come out with no comma between them.
    if (k < node.params.seps.size()) p.punct(",", node.params.seps[k]);
    ++k;
  };
  for (auto& param : node.params) {
    if (param->kind == GenericParamKind::Lifetime) emit(*param);
  }
  for (auto& param : node.params) {
    if (param->kind != GenericParamKind::Lifetime) emit(*param);
  }
  p.punct(">", node.gt_token ? *node.gt_token : call_site);
}

namespace {

// `:` before bounds: the written one, or one at the call site when a
// rewrite added bounds to a parameter that had none.
void print_colon(Printer& p, const std::optional<FixedToken>& colon) {
  p.punct(":", colon ? *colon : FixedToken::at(Span::call_site()));
}

}  // namespace

void print(Printer& p, const LifetimeParam& node) {
  print_attrs(p, node.attrs);
  p.lifetime(node.lifetime);
  // Either reason is enough: a written colon is kept even with no bounds, and added bounds get a
  // colon even if none was written.
  if (node.colon_token || !node.bounds.empty()) {
    print_colon(p, node.colon_token);
    print_punctuated(p, node.bounds, "+");
  }
}

void print(Printer& p, const TypeParam& node) {
  print_attrs(p, node.attrs);
  p.ident(node.ident);
  if (node.colon_token || !node.bounds.empty()) {
    print_colon(p, node.colon_token);
    print_punctuated(p, node.bounds, "+");
  }
  // The default itself decides, not eq_token. Setting default_ty to null drops the `=` with it,
  // and a newly added default gets an `=` at the call site.
  if (node.default_ty) {
    p.punct("=", node.eq_token ? *node.eq_token : FixedToken::at(Span::call_site()));
    print(p, *node.default_ty);
  }
}

void print(Printer& p, const ConstParam& node) {
  print_attrs(p, node.attrs);
  p.keyword("const", node.const_token);
  p.ident(node.ident);
  p.punct(":", node.colon_token);
  print(p, *node.ty);
  if (node.default_value) {
    p.punct("=", node.eq_token ? *node.eq_token : FixedToken::at(Span::call_site()));
    print(p, *node.default_value);
  }
}

void print(Printer& p, const BoundLifetimes& node) {
  p.keyword("for", node.for_token);
  p.punct("<", node.lt_token);
  print_punctuated(p, node.lifetimes, ",");
  p.punct(">", node.gt_token);
}

namespace {

void print_trait_bound_body(Printer& p, const TraitBound& node) {
  if (node.lifetimes) print(p, *node.lifetimes);
  if (node.tilde_const) {
    p.punct("~", *node.tilde_const);
    p.keyword("const", FixedToken::at(node.tilde_const->spans[1]));
  }
  if (node.question) p.punct("?", *node.question);
  print(p, node.path);
}

}  // namespace

void print(Printer& p, const TraitBound& node) {
  if (node.paren) {
    // The bound goes into the group's own printer `q`, not into `p`. With paren_delim None this
    // puts back the invisible group the bound arrived in.
    p.group(node.paren_delim, *node.paren, [&](Printer& q) { print_trait_bound_body(q, node); });
  } else {
    print_trait_bound_body(p, node);
  }
}

void print(Printer& p, const LifetimeBound& node) { p.lifetime(node.lifetime); }

void print(Printer& p, const PreciseCapture& node) {
  p.keyword("use", node.use_token);
  p.punct("<", node.lt_token);
  print_punctuated(p, node.params, ",");
  p.punct(">", node.gt_token);
}

void print(Printer& p, const CapturedParam& node) {
  if (node.is_lifetime) {
    p.lifetime(node.lifetime);
  } else {
    p.ident(node.ident);
  }
}

void print(Printer& p, const WhereClause& node) {
  // Leaves out the `where` keyword too, so a rewrite may remove all predicates without having to
  // reset the clause.
  if (node.predicates.empty()) return;
  p.keyword("where", node.where_token);
  print_punctuated(p, node.predicates, ",");
}

void print_where_clause(Printer& p, const Generics& generics) {
  if (generics.where_clause) print(p, *generics.where_clause);
}

void print(Printer& p, const PredicateLifetime& node) {
  p.lifetime(node.lifetime);
  p.punct(":", node.colon_token);
  print_punctuated(p, node.bounds, "+");
}

void print(Printer& p, const PredicateType& node) {
  if (node.lifetimes) print(p, *node.lifetimes);
  print(p, *node.bounded_ty);
  p.punct(":", node.colon_token);
  print_punctuated(p, node.bounds, "+");
}

// --- Walking -----------------------------------------------------------------

template <class V>
void walk_generics(V& v, Walked<V, Generics>& node) {
  // Parameters are visited in list order, which can differ from the lifetimes-first order in which
  // they print. The where clause is visited here although print(Generics) does not print it.
  for (auto& param : node.params) v.visit_generic_param(param);
  if (node.where_clause) v.visit_where_clause(*node.where_clause);
}

template <class V>
void walk_lifetime_param(V& v, Walked<V, LifetimeParam>& node) {
  for (auto& a : node.attrs) v.visit_attribute(a);
  // The declared lifetime and its bounds reach the same hook. For `'a: 'b + 'c` visit_lifetime
  // gets `'a`, `'b`, `'c`, and only the order tells the declaration apart.
  v.visit_lifetime(node.lifetime);
  for (auto& b : node.bounds) v.visit_lifetime(b);
}

template <class V>
void walk_type_param(V& v, Walked<V, TypeParam>& node) {
  for (auto& a : node.attrs) v.visit_attribute(a);
  v.visit_ident(node.ident);
  for (auto& b : node.bounds) v.visit_type_param_bound(b);
  if (node.default_ty) v.visit_type(node.default_ty);
}

template <class V>
void walk_const_param(V& v, Walked<V, ConstParam>& node) {
  for (auto& a : node.attrs) v.visit_attribute(a);
  v.visit_ident(node.ident);
  v.visit_type(node.ty);
  if (node.default_value) v.visit_expr(node.default_value);
}

template <class V>
void walk_bound_lifetimes(V& v, Walked<V, BoundLifetimes>& node) {
  // These parameters use the same hook as those of an item's own list, so visit_generic_param
  // alone does not tell which of the two it is in.
  for (auto& param : node.lifetimes) v.visit_generic_param(param);
}

template <class V>
void walk_trait_bound(V& v, Walked<V, TraitBound>& node) {
  // The binder comes first so that a visitor has seen the names it introduces before the path that
  // may use them. `?` and `~const` cause no hook call.
  if (node.lifetimes) v.visit_bound_lifetimes(*node.lifetimes);
  v.visit_path(node.path);
}

template <class V>
void walk_lifetime_bound(V& v, Walked<V, LifetimeBound>& node) {
  v.visit_lifetime(node.lifetime);
}

template <class V>
void walk_precise_capture(V& v, Walked<V, PreciseCapture>& node) {
  for (auto& param : node.params) v.visit_captured_param(param);
}

template <class V>
void walk_captured_param(V& v, Walked<V, CapturedParam>& node) {
  // Only the member chosen by is_lifetime is meaningful, so the other one is not visited;
  // print(CapturedParam) makes the same choice.
  if (node.is_lifetime) {
    v.visit_lifetime(node.lifetime);
  } else {
    v.visit_ident(node.ident);
  }
}

template <class V>
void walk_where_clause(V& v, Walked<V, WhereClause>& node) {
  for (auto& pred : node.predicates) v.visit_where_predicate(pred);
}

template <class V>
void walk_predicate_lifetime(V& v, Walked<V, PredicateLifetime>& node) {
  v.visit_lifetime(node.lifetime);
  for (auto& b : node.bounds) v.visit_lifetime(b);
}

template <class V>
void walk_predicate_type(V& v, Walked<V, PredicateType>& node) {
  // Visited before the type and the bounds, since both may use the lifetimes that the binder
  // introduces.
  if (node.lifetimes) v.visit_bound_lifetimes(*node.lifetimes);
  v.visit_type(node.bounded_ty);
  for (auto& b : node.bounds) v.visit_type_param_bound(b);
}

// This area's walks, for the mutable and the read-only walker.
#define KESTREL_ONLY_AREA_generics
#include "syntax/area_walks.inc"

}  // namespace kestrel::syntax
