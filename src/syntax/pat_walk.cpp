// Walks of the pattern nodes: children in source order through the
// walker's hooks.
#include "syntax/tree.hpp"

namespace kestrel::syntax {

namespace {

// The walks below call this before visiting other children, because attributes stand ahead of the
// pattern in source. An empty list visits nothing.
template <class V>
void walk_pat_attrs(V& v, Walked<V, List<Attribute>>& attrs) {
  for (auto& a : attrs) v.visit_attribute(a);
}

template <class V>
void walk_pat_list(V& v, Walked<V, Punctuated<P<Pat>>>& list) {
  for (auto& p : list) v.visit_pat(p);
}

// The self type comes first, then the whole path. For `<T as Tr>::X` the hooks see `T`, then a
// path whose segments are `Tr` and `X`, because the trait's segments are stored in `path`, not in
// `qself`.
template <class V>
void walk_pat_qpath(V& v, Walked<V, std::optional<QSelf>>& qself, Walked<V, Path>& path) {
  if (qself) v.visit_qself(*qself);
  v.visit_path(path);
}

}  // namespace

template <class V>
void walk_pat_const(V& v, Walked<V, PatConst>& node) {
  walk_pat_attrs(v, node.attrs);
  visit_ptr(v, node.block, &V::visit_block);
}

template <class V>
void walk_pat_group(V& v, Walked<V, PatGroup>& node) {
  walk_pat_attrs(v, node.attrs);
  v.visit_pat(node.pat);
}

template <class V>
void walk_pat_ident(V& v, Walked<V, PatIdent>& node) {
  walk_pat_attrs(v, node.attrs);
  v.visit_ident(node.ident);
  if (node.subpat) v.visit_pat(node.subpat);
}

// The minus sign reaches no hook: for `-1` the walker gets only the literal `1` and must read
// `minus` on the node. `true` and `false` also arrive through visit_lit, not visit_ident.
template <class V>
void walk_pat_lit(V& v, Walked<V, PatLit>& node) {
  walk_pat_attrs(v, node.attrs);
  v.visit_lit(node.lit);
}

template <class V>
void walk_pat_macro(V& v, Walked<V, PatMacro>& node) {
  walk_pat_attrs(v, node.attrs);
  v.visit_macro(node.mac);
}

template <class V>
void walk_pat_or(V& v, Walked<V, PatOr>& node) {
  walk_pat_attrs(v, node.attrs);
  walk_pat_list(v, node.cases);
}

template <class V>
void walk_pat_paren(V& v, Walked<V, PatParen>& node) {
  walk_pat_attrs(v, node.attrs);
  v.visit_pat(node.pat);
}

template <class V>
void walk_pat_path(V& v, Walked<V, PatPath>& node) {
  walk_pat_attrs(v, node.attrs);
  walk_pat_qpath(v, node.qself, node.path);
}

template <class V>
void walk_pat_range(V& v, Walked<V, PatRange>& node) {
  walk_pat_attrs(v, node.attrs);
  // Either bound may be null: `..=b` visits only `b`, and `a..` only `a`.
  if (node.start) v.visit_pat(node.start);
  if (node.end) v.visit_pat(node.end);
}

template <class V>
void walk_pat_reference(V& v, Walked<V, PatReference>& node) {
  walk_pat_attrs(v, node.attrs);
  v.visit_pat(node.pat);
}

// `..` has no child nodes, so only its attributes are visited.
template <class V>
void walk_pat_rest(V& v, Walked<V, PatRest>& node) {
  walk_pat_attrs(v, node.attrs);
}

template <class V>
void walk_pat_slice(V& v, Walked<V, PatSlice>& node) {
  walk_pat_attrs(v, node.attrs);
  walk_pat_list(v, node.elems);
}

template <class V>
void walk_field_pat(V& v, Walked<V, FieldPat>& node) {
  walk_pat_attrs(v, node.attrs);
  if (!node.shorthand()) {
    // In the shorthand form the name is the binding inside `pat`.
    if (node.index) {
      // `0: x` visits the literal `0` and then `x`; `ident` is left out because `index` names the
      // field instead.
      v.visit_lit(*node.index);
    } else {
      v.visit_ident(node.ident);
    }
  }
  v.visit_pat(node.pat);
}

template <class V>
void walk_pat_struct(V& v, Walked<V, PatStruct>& node) {
  walk_pat_attrs(v, node.attrs);
  walk_pat_qpath(v, node.qself, node.path);
  for (auto& f : node.fields) v.visit_field_pat(f);
  // `rest` is a PatRest, not a general Pat, so it goes to its own hook, after the fields it
  // trails.
  visit_ptr(v, node.rest, &V::visit_pat_rest);
}

template <class V>
void walk_pat_tuple(V& v, Walked<V, PatTuple>& node) {
  walk_pat_attrs(v, node.attrs);
  walk_pat_list(v, node.elems);
}

template <class V>
void walk_pat_tuple_struct(V& v, Walked<V, PatTupleStruct>& node) {
  walk_pat_attrs(v, node.attrs);
  walk_pat_qpath(v, node.qself, node.path);
  walk_pat_list(v, node.elems);
}

template <class V>
void walk_pat_type(V& v, Walked<V, PatType>& node) {
  walk_pat_attrs(v, node.attrs);
  v.visit_pat(node.pat);
  // The type follows the pattern, as in `x: u8`.
  v.visit_type(node.ty);
}

template <class V>
void walk_pat_wild(V& v, Walked<V, PatWild>& node) {
  walk_pat_attrs(v, node.attrs);
}

// This area's walks, for the mutable and the read-only walker.
#define KESTREL_ONLY_AREA_pat
#include "syntax/area_walks.inc"

}  // namespace kestrel::syntax
