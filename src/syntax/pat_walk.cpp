// Walks of the pattern nodes: children in source order through the
// walker's hooks.
#include "syntax/tree.hpp"

namespace kestrel::syntax {

namespace {

void walk_pat_attrs(VisitMut& v, List<Attribute>& attrs) {
  for (Attribute& a : attrs) v.visit_attribute(a);
}

void walk_pat_list(VisitMut& v, Punctuated<P<Pat>>& list) {
  for (P<Pat>& p : list) v.visit_pat(p);
}

void walk_pat_qpath(VisitMut& v, std::optional<QSelf>& qself, Path& path) {
  if (qself) v.visit_qself(*qself);
  v.visit_path(path);
}

}  // namespace

void walk_pat_const(VisitMut& v, PatConst& node) {
  walk_pat_attrs(v, node.attrs);
  v.visit_block(*node.block);
}

void walk_pat_group(VisitMut& v, PatGroup& node) {
  walk_pat_attrs(v, node.attrs);
  v.visit_pat(node.pat);
}

void walk_pat_ident(VisitMut& v, PatIdent& node) {
  walk_pat_attrs(v, node.attrs);
  v.visit_ident(node.ident);
  if (node.subpat) v.visit_pat(node.subpat);
}

void walk_pat_lit(VisitMut& v, PatLit& node) {
  walk_pat_attrs(v, node.attrs);
  v.visit_lit(node.lit);
}

void walk_pat_macro(VisitMut& v, PatMacro& node) {
  walk_pat_attrs(v, node.attrs);
  v.visit_macro(node.mac);
}

void walk_pat_or(VisitMut& v, PatOr& node) {
  walk_pat_attrs(v, node.attrs);
  walk_pat_list(v, node.cases);
}

void walk_pat_paren(VisitMut& v, PatParen& node) {
  walk_pat_attrs(v, node.attrs);
  v.visit_pat(node.pat);
}

void walk_pat_path(VisitMut& v, PatPath& node) {
  walk_pat_attrs(v, node.attrs);
  walk_pat_qpath(v, node.qself, node.path);
}

void walk_pat_range(VisitMut& v, PatRange& node) {
  walk_pat_attrs(v, node.attrs);
  if (node.start) v.visit_pat(node.start);
  if (node.end) v.visit_pat(node.end);
}

void walk_pat_reference(VisitMut& v, PatReference& node) {
  walk_pat_attrs(v, node.attrs);
  v.visit_pat(node.pat);
}

void walk_pat_rest(VisitMut& v, PatRest& node) { walk_pat_attrs(v, node.attrs); }

void walk_pat_slice(VisitMut& v, PatSlice& node) {
  walk_pat_attrs(v, node.attrs);
  walk_pat_list(v, node.elems);
}

void walk_field_pat(VisitMut& v, FieldPat& node) {
  walk_pat_attrs(v, node.attrs);
  if (!node.shorthand()) {
    // In the shorthand form the name is the binding inside `pat`.
    if (node.index) {
      v.visit_lit(*node.index);
    } else {
      v.visit_ident(node.ident);
    }
  }
  v.visit_pat(node.pat);
}

void walk_pat_struct(VisitMut& v, PatStruct& node) {
  walk_pat_attrs(v, node.attrs);
  walk_pat_qpath(v, node.qself, node.path);
  for (FieldPat& f : node.fields) v.visit_field_pat(f);
  if (node.rest) v.visit_pat_rest(*node.rest);
}

void walk_pat_tuple(VisitMut& v, PatTuple& node) {
  walk_pat_attrs(v, node.attrs);
  walk_pat_list(v, node.elems);
}

void walk_pat_tuple_struct(VisitMut& v, PatTupleStruct& node) {
  walk_pat_attrs(v, node.attrs);
  walk_pat_qpath(v, node.qself, node.path);
  walk_pat_list(v, node.elems);
}

void walk_pat_type(VisitMut& v, PatType& node) {
  walk_pat_attrs(v, node.attrs);
  v.visit_pat(node.pat);
  v.visit_type(node.ty);
}

void walk_pat_wild(VisitMut& v, PatWild& node) { walk_pat_attrs(v, node.attrs); }

}  // namespace kestrel::syntax
