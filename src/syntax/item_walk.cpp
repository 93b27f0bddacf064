// Walks of the item nodes: children in source order through the walker's
// hooks. Raw-token members and macro invocations are not entered; walkers
// that care look at their tokens themselves.
#include "syntax/tree.hpp"

namespace kestrel::syntax {

namespace {

// Visits outer and inner attributes alike, in stored order, although the printers put the inner
// ones inside the body. `Walked<V, T>` is the node as walker V sees it, so one template serves
// both the mutable and the read-only walker.
template <class V>
void walk_item_attrs(V& v, Walked<V, List<Attribute>>& attrs) {
  for (auto& a : attrs) v.visit_attribute(a);
}

template <class V>
void walk_item_bounds(V& v, Walked<V, Punctuated<P<TypeParamBound>>>& bounds) {
  for (auto& b : bounds) v.visit_type_param_bound(b);
}

}  // namespace

// --- Signatures ---------------------------------------------------------------

template <class V>
void walk_signature(V& v, Walked<V, Signature>& node) {
  // Keywords such as `const` and `unsafe` get no hook call; a walker that cares about them reads
  // them from the signature node.
  if (node.abi) v.visit_abi(*node.abi);
  v.visit_ident(node.ident);
  // The where clause belongs to the generics, so it gets no call of its own even though it prints
  // after the return type. Whatever the hook does with it happens before the arguments are
  // visited.
  v.visit_generics(node.generics);
  for (auto& arg : node.inputs) v.visit_fn_arg(arg);
  // A hook that counts visit_fn_arg calls does not see the variadic: `fn f(a: i32, ...)` gives one
  // visit_fn_arg and one visit_variadic.
  if (node.variadic) v.visit_variadic(*node.variadic);
  v.visit_return_type(node.output);
}

template <class V>
void walk_variadic(V& v, Walked<V, Variadic>& node) {
  walk_item_attrs(v, node.attrs);
  if (node.pat) v.visit_pat(node.pat);
}

template <class V>
void walk_receiver(V& v, Walked<V, Receiver>& node) {
  walk_item_attrs(v, node.attrs);
  // The lifetime lives inside the optional reference, so the reference has to be tested first;
  // plain `self` has none to look into.
  if (node.reference && node.reference->lifetime) v.visit_lifetime(*node.reference->lifetime);
  // Only a written type is visited: `self: Box<Self>` reaches visit_type, `&self` does not.
  if (node.ty) v.visit_type(node.ty);
}

template <class V>
void walk_fn_arg_typed(V& v, Walked<V, FnArgTyped>& node) {
  walk_item_attrs(v, node.attrs);
  // The hook gets the owning pointer, not the pattern it points to, so a mutable walker can put
  // another pattern in its place.
  v.visit_pat(node.pat);
  v.visit_type(node.ty);
}

// --- Fields and variants ----------------------------------------------------

template <class V>
void walk_field(V& v, Walked<V, Field>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  // A tuple field has no name, which the missing colon shows, as in the printer. Without this test
  // the hook would receive an ident that stands for nothing in the source.
  if (node.colon) v.visit_ident(node.ident);
  v.visit_type(node.ty);
}

template <class V>
void walk_fields(V& v, Walked<V, Fields>& node) {
  for (auto& f : node.fields) v.visit_field(f);
}

template <class V>
void walk_variant(V& v, Walked<V, Variant>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_ident(node.ident);
  v.visit_fields(node.fields);
  // The test is on the expression, while the printer tests `eq`. A walker that adds a discriminant
  // has to set both, or the new value is not printed.
  if (node.discriminant) v.visit_expr(node.discriminant);
}

// --- Items --------------------------------------------------------------------

template <class V>
void walk_item_const(V& v, Walked<V, ItemConst>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  v.visit_type(node.ty);
  v.visit_expr(node.expr);
}

template <class V>
void walk_item_enum(V& v, Walked<V, ItemEnum>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  v.visit_generics(node.generics);
  for (auto& var : node.variants) v.visit_variant(var);
}

template <class V>
void walk_item_extern_crate(V& v, Walked<V, ItemExternCrate>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  // For `extern crate alloc as a;` the ident hook runs twice, first with `alloc` and then with
  // `a`, and the call itself does not say which is which.
  if (node.as_token) v.visit_ident(node.rename);
}

template <class V>
void walk_item_fn(V& v, Walked<V, ItemFn>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_signature(node.sig);
  // Blocks go through visit_ptr, which takes the owning pointer and the hook as a member pointer,
  // so V needs a visit_block that can be named this way.
  visit_ptr(v, node.block, &V::visit_block);
}

template <class V>
void walk_item_foreign_mod(V& v, Walked<V, ItemForeignMod>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_abi(node.abi);
  for (auto& it : node.items) v.visit_foreign_item(it);
}

template <class V>
void walk_item_impl(V& v, Walked<V, ItemImpl>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_generics(node.generics);
  // Only the path is visited. Whether the impl is negative shows in the `bang` of node.trait_,
  // which a walker has to read at the impl itself. An inherent impl goes from its generics
  // straight to the self type.
  if (node.trait_) v.visit_path(node.trait_->path);
  v.visit_type(node.self_ty);
  for (auto& it : node.items) v.visit_impl_item(it);
}

template <class V>
void walk_item_macro(V& v, Walked<V, ItemMacro>& node) {
  walk_item_attrs(v, node.attrs);
  // The name in `macro_rules! name { ... }` is a field of the item, not of the macro node, so it
  // needs its own call.
  if (node.ident) v.visit_ident(*node.ident);
  v.visit_macro(node.mac);
}

template <class V>
void walk_item_mod(V& v, Walked<V, ItemMod>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  for (auto& it : node.items) v.visit_item(it);
}

template <class V>
void walk_item_static(V& v, Walked<V, ItemStatic>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  v.visit_type(node.ty);
  v.visit_expr(node.expr);
}

template <class V>
void walk_item_struct(V& v, Walked<V, ItemStruct>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  v.visit_generics(node.generics);
  v.visit_fields(node.fields);
}

template <class V>
void walk_item_trait(V& v, Walked<V, ItemTrait>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  v.visit_generics(node.generics);
  // This goes by the list alone, with no look at the colon, whereas the printer shows supertraits
  // only when the colon is set. A walker that adds the first one must set the colon too.
  walk_item_bounds(v, node.supertraits);
  for (auto& it : node.items) v.visit_trait_item(it);
}

template <class V>
void walk_item_trait_alias(V& v, Walked<V, ItemTraitAlias>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  v.visit_generics(node.generics);
  walk_item_bounds(v, node.bounds);
}

template <class V>
void walk_item_type(V& v, Walked<V, ItemType>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  v.visit_generics(node.generics);
  walk_item_bounds(v, node.bounds);
  // The type may be null when the item has no `=`. The visiting order is the same whatever
  // where_after_ty says.
  if (node.ty) v.visit_type(node.ty);
}

template <class V>
void walk_item_union(V& v, Walked<V, ItemUnion>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  v.visit_generics(node.generics);
  v.visit_fields(node.fields);
}

template <class V>
void walk_item_use(V& v, Walked<V, ItemUse>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_use_tree(node.tree);
}

template <class V>
void walk_item_raw(V& v, Walked<V, ItemRaw>& node) {
  walk_item_attrs(v, node.attrs);
}

// --- Trait members ------------------------------------------------------------

template <class V>
void walk_trait_item_const(V& v, Walked<V, TraitItemConst>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_ident(node.ident);
  v.visit_type(node.ty);
  if (node.default_value) v.visit_expr(node.default_value);
}

template <class V>
void walk_trait_item_fn(V& v, Walked<V, TraitItemFn>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_signature(node.sig);
  // The body is null for a method that is only declared. That case is left to visit_ptr, whereas
  // optional types and expressions are tested at the call.
  visit_ptr(v, node.default_body, &V::visit_block);
}

template <class V>
void walk_trait_item_type(V& v, Walked<V, TraitItemType>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_ident(node.ident);
  v.visit_generics(node.generics);
  walk_item_bounds(v, node.bounds);
  if (node.default_ty) v.visit_type(node.default_ty);
}

template <class V>
void walk_trait_item_macro(V& v, Walked<V, TraitItemMacro>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_macro(node.mac);
}

template <class V>
void walk_trait_item_raw(V& v, Walked<V, TraitItemRaw>& node) {
  walk_item_attrs(v, node.attrs);
}

// --- Impl members -------------------------------------------------------------

template <class V>
void walk_impl_item_const(V& v, Walked<V, ImplItemConst>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  v.visit_type(node.ty);
  v.visit_expr(node.expr);
}

template <class V>
void walk_impl_item_fn(V& v, Walked<V, ImplItemFn>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_signature(node.sig);
  visit_ptr(v, node.block, &V::visit_block);
}

template <class V>
void walk_impl_item_type(V& v, Walked<V, ImplItemType>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  v.visit_generics(node.generics);
  // No null test, unlike the default type of a trait member: an impl's associated type must name a
  // type, and its printer dereferences it.
  v.visit_type(node.ty);
}

template <class V>
void walk_impl_item_macro(V& v, Walked<V, ImplItemMacro>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_macro(node.mac);
}

template <class V>
void walk_impl_item_raw(V& v, Walked<V, ImplItemRaw>& node) {
  walk_item_attrs(v, node.attrs);
}

// --- Foreign items ------------------------------------------------------------

template <class V>
void walk_foreign_item_fn(V& v, Walked<V, ForeignItemFn>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_signature(node.sig);
}

template <class V>
void walk_foreign_item_static(V& v, Walked<V, ForeignItemStatic>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  // A foreign static ends at its type, so there is no expression to visit as there is in
  // walk_item_static.
  v.visit_type(node.ty);
}

template <class V>
void walk_foreign_item_type(V& v, Walked<V, ForeignItemType>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  v.visit_generics(node.generics);
}

template <class V>
void walk_foreign_item_macro(V& v, Walked<V, ForeignItemMacro>& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_macro(node.mac);
}

template <class V>
void walk_foreign_item_raw(V& v, Walked<V, ForeignItemRaw>& node) {
  walk_item_attrs(v, node.attrs);
}

// --- Use trees ----------------------------------------------------------------

template <class V>
void walk_use_path(V& v, Walked<V, UsePath>& node) {
  // Segments arrive from left to right: `a::b::c` gives `a`, then the subtree with `b`, then `c`.
  // A walker that wants the whole path has to collect segments on the way down.
  v.visit_ident(node.ident);
  v.visit_use_tree(node.tree);
}

template <class V>
void walk_use_name(V& v, Walked<V, UseName>& node) {
  v.visit_ident(node.ident);
}

template <class V>
void walk_use_rename(V& v, Walked<V, UseRename>& node) {
  // The imported name comes first and the new one second, through the same hook, as for a renamed
  // extern crate.
  v.visit_ident(node.ident);
  v.visit_ident(node.rename);
}

// A `*` has no children, so there is nothing to visit, and the parameters stay unnamed because
// they are unused.
template <class V>
void walk_use_glob(V&, Walked<V, UseGlob>&) {}

template <class V>
void walk_use_group(V& v, Walked<V, UseGroup>& node) {
  // The branches share one prefix: `a::{b::c, d}` gives `a`, `b`, `c`, `d`, where `d` sits
  // directly under `a`. A walker that collects segments must drop those of one branch before it
  // enters the next.
  for (auto& t : node.items) v.visit_use_tree(t);
}

// --- Files --------------------------------------------------------------------

template <class V>
void walk_file(V& v, Walked<V, File>& node) {
  walk_item_attrs(v, node.attrs);
  for (auto& it : node.items) v.visit_item(it);
}

// This area's walks, for the mutable and the read-only walker.
#define KESTREL_ONLY_AREA_item
#include "syntax/area_walks.inc"

}  // namespace kestrel::syntax
