// Paths: parsing, printing and walking.
#include "syntax/tree.hpp"

namespace kestrel::syntax {

// --- Node helpers ------------------------------------------------------------

bool Path::is_ident(const char* name) const {
  const Ident* id = get_ident();
  return id && id->is(name);
}

const Ident* Path::get_ident() const {
  if (leading_colon || segments.size() != 1 || !segments[0].arguments.empty()) return nullptr;
  return &segments[0].ident;
}

// --- Parsing -----------------------------------------------------------------

Path parse_path(Cursor&, PathStyle) { throw InternalError{"not implemented: parse_path"}; }

void parse_qpath(Cursor&, PathStyle, std::optional<QSelf>&, Path&) {
  throw InternalError{"not implemented: parse_qpath"};
}

AngleBracketedGenericArguments parse_angle_bracketed_generic_arguments(Cursor&) {
  throw InternalError{"not implemented: parse_angle_bracketed_generic_arguments"};
}

ReturnType parse_return_type(Cursor& c) { return parse_return_type(c, true); }

ReturnType parse_return_type(Cursor&, bool) {
  throw InternalError{"not implemented: parse_return_type"};
}

bool peek_path_start(const Cursor&) { throw InternalError{"not implemented: peek_path_start"}; }

// --- Printing ----------------------------------------------------------------

namespace {

void print_path_body(Printer& p, const Path& node) {
  if (node.leading_colon) p.punct("::", *node.leading_colon);
  print_punctuated(p, node.segments, "::");
}

void print_opt_generics(Printer& p, const P<AngleBracketedGenericArguments>& generics) {
  if (generics) print(p, *generics);
}

}  // namespace

void print(Printer& p, const Path& node) {
  if (node.group) {
    p.group(Delim::None, *node.group, [&](Printer& q) { print_path_body(q, node); });
  } else {
    print_path_body(p, node);
  }
}

void print(Printer& p, const PathSegment& node) {
  p.ident(node.ident);
  print(p, node.arguments);
}

void print(Printer& p, const PathArguments& node) {
  if (node.angle_bracketed) print(p, *node.angle_bracketed);
  if (node.parenthesized) print(p, *node.parenthesized);
}

void print(Printer& p, const AngleBracketedGenericArguments& node) {
  if (node.colon2_token) p.punct("::", *node.colon2_token);
  p.punct("<", node.lt_token);
  print_punctuated(p, node.args, ",");
  p.punct(">", node.gt_token);
}

void print(Printer& p, const ParenthesizedGenericArguments& node) {
  p.group(Delim::Paren, node.paren, [&](Printer& q) { print_punctuated(q, node.inputs, ","); });
  print(p, node.output);
}

void print(Printer& p, const ReturnType& node) {
  if (!node.ty) return;
  p.punct("->", node.arrow ? *node.arrow : Tok::at(Span::call_site()));
  print(p, *node.ty);
}

void print(Printer& p, const GenericArgument& node) {
  switch (node.kind) {
    case GenericArgumentKind::Lifetime:
      return print(p, static_cast<const GenericArgumentLifetime&>(node));
    case GenericArgumentKind::Type:
      return print(p, static_cast<const GenericArgumentType&>(node));
    case GenericArgumentKind::Const:
      return print(p, static_cast<const GenericArgumentConst&>(node));
    case GenericArgumentKind::AssocType: return print(p, static_cast<const AssocType&>(node));
    case GenericArgumentKind::AssocConst: return print(p, static_cast<const AssocConst&>(node));
    case GenericArgumentKind::Constraint: return print(p, static_cast<const Constraint&>(node));
  }
}

void print(Printer& p, const GenericArgumentLifetime& node) { p.lifetime(node.lifetime); }
void print(Printer& p, const GenericArgumentType& node) { print(p, *node.ty); }
void print(Printer& p, const GenericArgumentConst& node) { print(p, *node.expr); }

void print(Printer& p, const AssocType& node) {
  p.ident(node.ident);
  print_opt_generics(p, node.generics);
  p.punct("=", node.eq_token);
  print(p, *node.ty);
}

void print(Printer& p, const AssocConst& node) {
  p.ident(node.ident);
  print_opt_generics(p, node.generics);
  p.punct("=", node.eq_token);
  print(p, *node.value);
}

void print(Printer& p, const Constraint& node) {
  p.ident(node.ident);
  print_opt_generics(p, node.generics);
  p.punct(":", node.colon_token);
  print_punctuated(p, node.bounds, "+");
}

void print_qpath(Printer& p, const std::optional<QSelf>& qself, const Path& path) {
  if (!qself) return print(p, path);
  const QSelf& q = *qself;
  const Tok default_sep = Tok::at(Span::call_site());
  size_t n = path.segments.size();
  size_t position = q.position < n ? q.position : n;
  p.punct("<", q.lt_token);
  print(p, *q.ty);
  if (q.as_token) {
    p.keyword("as", *q.as_token);
    if (path.leading_colon) p.punct("::", *path.leading_colon);
    for (size_t i = 0; i < position; ++i) {
      print(p, path.segments[i]);
      if (i + 1 < position) p.punct("::", path.segments.seps[i]);
    }
  }
  p.punct(">", q.gt_token);
  for (size_t i = position; i < n; ++i) {
    const Tok* sep = nullptr;
    if (i == 0) {
      if (path.leading_colon) sep = &*path.leading_colon;
    } else if (i - 1 < path.segments.seps.size()) {
      sep = &path.segments.seps[i - 1];
    }
    p.punct("::", sep ? *sep : default_sep);
    print(p, path.segments[i]);
  }
}

void print(Printer& p, const QSelf& node) {
  p.punct("<", node.lt_token);
  print(p, *node.ty);
  p.punct(">", node.gt_token);
}

// --- Walking -----------------------------------------------------------------

void walk_path(VisitMut& v, Path& node) {
  for (PathSegment& seg : node.segments) v.visit_path_segment(seg);
}

void walk_path_segment(VisitMut& v, PathSegment& node) {
  v.visit_ident(node.ident);
  v.visit_path_arguments(node.arguments);
}

void walk_path_arguments(VisitMut& v, PathArguments& node) {
  if (node.angle_bracketed) v.visit_angle_bracketed_generic_arguments(*node.angle_bracketed);
  if (node.parenthesized) v.visit_parenthesized_generic_arguments(*node.parenthesized);
}

void walk_angle_bracketed_generic_arguments(VisitMut& v, AngleBracketedGenericArguments& node) {
  for (P<GenericArgument>& arg : node.args) v.visit_generic_argument(arg);
}

void walk_parenthesized_generic_arguments(VisitMut& v, ParenthesizedGenericArguments& node) {
  for (P<Type>& ty : node.inputs) v.visit_type(ty);
  v.visit_return_type(node.output);
}

void walk_return_type(VisitMut& v, ReturnType& node) {
  if (node.ty) v.visit_type(node.ty);
}

void walk_generic_argument(VisitMut& v, P<GenericArgument>& slot) {
  GenericArgument& node = *slot;
  switch (node.kind) {
    case GenericArgumentKind::Lifetime:
      return v.visit_generic_argument_lifetime(static_cast<GenericArgumentLifetime&>(node));
    case GenericArgumentKind::Type:
      return v.visit_generic_argument_type(static_cast<GenericArgumentType&>(node));
    case GenericArgumentKind::Const:
      return v.visit_generic_argument_const(static_cast<GenericArgumentConst&>(node));
    case GenericArgumentKind::AssocType: return v.visit_assoc_type(static_cast<AssocType&>(node));
    case GenericArgumentKind::AssocConst:
      return v.visit_assoc_const(static_cast<AssocConst&>(node));
    case GenericArgumentKind::Constraint:
      return v.visit_constraint(static_cast<Constraint&>(node));
  }
}

void walk_generic_argument_lifetime(VisitMut& v, GenericArgumentLifetime& node) {
  v.visit_lifetime(node.lifetime);
}

void walk_generic_argument_type(VisitMut& v, GenericArgumentType& node) { v.visit_type(node.ty); }

void walk_generic_argument_const(VisitMut& v, GenericArgumentConst& node) {
  v.visit_expr(node.expr);
}

void walk_assoc_type(VisitMut& v, AssocType& node) {
  v.visit_ident(node.ident);
  if (node.generics) v.visit_angle_bracketed_generic_arguments(*node.generics);
  v.visit_type(node.ty);
}

void walk_assoc_const(VisitMut& v, AssocConst& node) {
  v.visit_ident(node.ident);
  if (node.generics) v.visit_angle_bracketed_generic_arguments(*node.generics);
  v.visit_expr(node.value);
}

void walk_constraint(VisitMut& v, Constraint& node) {
  v.visit_ident(node.ident);
  if (node.generics) v.visit_angle_bracketed_generic_arguments(*node.generics);
  for (P<TypeParamBound>& b : node.bounds) v.visit_type_param_bound(b);
}

void walk_qself(VisitMut& v, QSelf& node) { v.visit_type(node.ty); }

}  // namespace kestrel::syntax
