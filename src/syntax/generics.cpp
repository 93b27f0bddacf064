// Generic parameters, where clauses, bounds and binders: parsing, printing
// and walking.
#include "syntax/tree.hpp"

namespace kestrel::syntax {

// --- Parsing -----------------------------------------------------------------

Generics parse_generics(Cursor&) { throw InternalError{"not implemented: parse_generics"}; }

P<GenericParam> parse_generic_param(Cursor&) {
  throw InternalError{"not implemented: parse_generic_param"};
}

void parse_opt_where_clause(Cursor&, Generics&) {
  throw InternalError{"not implemented: parse_opt_where_clause"};
}

P<WherePredicate> parse_where_predicate(Cursor&) {
  throw InternalError{"not implemented: parse_where_predicate"};
}

Punctuated<P<TypeParamBound>> parse_bounds(Cursor&, bool) {
  throw InternalError{"not implemented: parse_bounds"};
}

Punctuated<P<TypeParamBound>> parse_opt_bounds(Cursor&) {
  throw InternalError{"not implemented: parse_opt_bounds"};
}

P<TypeParamBound> parse_type_param_bound(Cursor&) {
  throw InternalError{"not implemented: parse_type_param_bound"};
}

bool peek_bound_start(const Cursor&) { throw InternalError{"not implemented: peek_bound_start"}; }

Punctuated<Lifetime> parse_lifetime_bounds(Cursor&) {
  throw InternalError{"not implemented: parse_lifetime_bounds"};
}

BoundLifetimes parse_bound_lifetimes(Cursor&) {
  throw InternalError{"not implemented: parse_bound_lifetimes"};
}

std::optional<BoundLifetimes> parse_opt_bound_lifetimes(Cursor&) {
  throw InternalError{"not implemented: parse_opt_bound_lifetimes"};
}

// --- Printing ----------------------------------------------------------------

void print(Printer& p, const Generics& node) {
  if (!node.lt_token && node.params.empty()) return;
  const Tok call_site = Tok::at(Span::call_site());
  p.punct("<", node.lt_token ? *node.lt_token : call_site);
  // Lifetimes first, then type and const parameters; the k-th separator
  // printed is the k-th separator of the list, so an untouched list prints
  // exactly as written.
  size_t k = 0;
  auto emit = [&](const GenericParam& param) {
    print(p, param);
    if (k < node.params.seps.size()) p.punct(",", node.params.seps[k]);
    ++k;
  };
  for (const P<GenericParam>& param : node.params) {
    if (param->kind == GenericParamKind::Lifetime) emit(*param);
  }
  for (const P<GenericParam>& param : node.params) {
    if (param->kind != GenericParamKind::Lifetime) emit(*param);
  }
  p.punct(">", node.gt_token ? *node.gt_token : call_site);
}

void print(Printer& p, const GenericParam& node) {
  switch (node.kind) {
    case GenericParamKind::Lifetime: return print(p, static_cast<const LifetimeParam&>(node));
    case GenericParamKind::Type: return print(p, static_cast<const TypeParam&>(node));
    case GenericParamKind::Const: return print(p, static_cast<const ConstParam&>(node));
  }
}

namespace {

// `:` before bounds: the written one, or one at the call site when a
// rewrite added bounds to a parameter that had none.
void print_colon(Printer& p, const std::optional<Tok>& colon) {
  p.punct(":", colon ? *colon : Tok::at(Span::call_site()));
}

}  // namespace

void print(Printer& p, const LifetimeParam& node) {
  print_attrs(p, node.attrs);
  p.lifetime(node.lifetime);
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
  if (node.default_ty) {
    p.punct("=", node.eq_token ? *node.eq_token : Tok::at(Span::call_site()));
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
    p.punct("=", node.eq_token ? *node.eq_token : Tok::at(Span::call_site()));
    print(p, *node.default_value);
  }
}

void print(Printer& p, const BoundLifetimes& node) {
  p.keyword("for", node.for_token);
  p.punct("<", node.lt_token);
  print_punctuated(p, node.lifetimes, ",");
  p.punct(">", node.gt_token);
}

void print(Printer& p, const TypeParamBound& node) {
  switch (node.kind) {
    case TypeParamBoundKind::Trait: return print(p, static_cast<const TraitBound&>(node));
    case TypeParamBoundKind::Lifetime: return print(p, static_cast<const LifetimeBound&>(node));
    case TypeParamBoundKind::PreciseCapture:
      return print(p, static_cast<const PreciseCapture&>(node));
  }
}

namespace {

void print_trait_bound_body(Printer& p, const TraitBound& node) {
  if (node.lifetimes) print(p, *node.lifetimes);
  if (node.tilde_const) {
    p.punct("~", *node.tilde_const);
    p.keyword("const", Tok::at(node.tilde_const->spans[1]));
  }
  if (node.question) p.punct("?", *node.question);
  print(p, node.path);
}

}  // namespace

void print(Printer& p, const TraitBound& node) {
  if (node.paren) {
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
  if (node.predicates.empty()) return;
  p.keyword("where", node.where_token);
  print_punctuated(p, node.predicates, ",");
}

void print_where_clause(Printer& p, const Generics& generics) {
  if (generics.where_clause) print(p, *generics.where_clause);
}

void print(Printer& p, const WherePredicate& node) {
  switch (node.kind) {
    case WherePredicateKind::Lifetime: return print(p, static_cast<const PredicateLifetime&>(node));
    case WherePredicateKind::Type: return print(p, static_cast<const PredicateType&>(node));
  }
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

void walk_generics(VisitMut& v, Generics& node) {
  for (P<GenericParam>& param : node.params) v.visit_generic_param(param);
  if (node.where_clause) v.visit_where_clause(*node.where_clause);
}

void walk_generic_param(VisitMut& v, P<GenericParam>& slot) {
  GenericParam& node = *slot;
  switch (node.kind) {
    case GenericParamKind::Lifetime:
      return v.visit_lifetime_param(static_cast<LifetimeParam&>(node));
    case GenericParamKind::Type: return v.visit_type_param(static_cast<TypeParam&>(node));
    case GenericParamKind::Const: return v.visit_const_param(static_cast<ConstParam&>(node));
  }
}

void walk_lifetime_param(VisitMut& v, LifetimeParam& node) {
  for (Attribute& a : node.attrs) v.visit_attribute(a);
  v.visit_lifetime(node.lifetime);
  for (Lifetime& b : node.bounds) v.visit_lifetime(b);
}

void walk_type_param(VisitMut& v, TypeParam& node) {
  for (Attribute& a : node.attrs) v.visit_attribute(a);
  v.visit_ident(node.ident);
  for (P<TypeParamBound>& b : node.bounds) v.visit_type_param_bound(b);
  if (node.default_ty) v.visit_type(node.default_ty);
}

void walk_const_param(VisitMut& v, ConstParam& node) {
  for (Attribute& a : node.attrs) v.visit_attribute(a);
  v.visit_ident(node.ident);
  v.visit_type(node.ty);
  if (node.default_value) v.visit_expr(node.default_value);
}

void walk_bound_lifetimes(VisitMut& v, BoundLifetimes& node) {
  for (P<GenericParam>& param : node.lifetimes) v.visit_generic_param(param);
}

void walk_type_param_bound(VisitMut& v, P<TypeParamBound>& slot) {
  TypeParamBound& node = *slot;
  switch (node.kind) {
    case TypeParamBoundKind::Trait: return v.visit_trait_bound(static_cast<TraitBound&>(node));
    case TypeParamBoundKind::Lifetime:
      return v.visit_lifetime_bound(static_cast<LifetimeBound&>(node));
    case TypeParamBoundKind::PreciseCapture:
      return v.visit_precise_capture(static_cast<PreciseCapture&>(node));
  }
}

void walk_trait_bound(VisitMut& v, TraitBound& node) {
  if (node.lifetimes) v.visit_bound_lifetimes(*node.lifetimes);
  v.visit_path(node.path);
}

void walk_lifetime_bound(VisitMut& v, LifetimeBound& node) { v.visit_lifetime(node.lifetime); }

void walk_precise_capture(VisitMut& v, PreciseCapture& node) {
  for (CapturedParam& param : node.params) v.visit_captured_param(param);
}

void walk_captured_param(VisitMut& v, CapturedParam& node) {
  if (node.is_lifetime) {
    v.visit_lifetime(node.lifetime);
  } else {
    v.visit_ident(node.ident);
  }
}

void walk_where_clause(VisitMut& v, WhereClause& node) {
  for (P<WherePredicate>& pred : node.predicates) v.visit_where_predicate(pred);
}

void walk_where_predicate(VisitMut& v, P<WherePredicate>& slot) {
  WherePredicate& node = *slot;
  switch (node.kind) {
    case WherePredicateKind::Lifetime:
      return v.visit_predicate_lifetime(static_cast<PredicateLifetime&>(node));
    case WherePredicateKind::Type:
      return v.visit_predicate_type(static_cast<PredicateType&>(node));
  }
}

void walk_predicate_lifetime(VisitMut& v, PredicateLifetime& node) {
  v.visit_lifetime(node.lifetime);
  for (Lifetime& b : node.bounds) v.visit_lifetime(b);
}

void walk_predicate_type(VisitMut& v, PredicateType& node) {
  if (node.lifetimes) v.visit_bound_lifetimes(*node.lifetimes);
  v.visit_type(node.bounded_ty);
  for (P<TypeParamBound>& b : node.bounds) v.visit_type_param_bound(b);
}

}  // namespace kestrel::syntax
