// Walks of the item nodes: children in source order through the walker's
// hooks. Raw-token members and macro invocations are not entered; walkers
// that care look at their tokens themselves.
#include "syntax/tree.hpp"

namespace kestrel::syntax {

namespace {

void walk_item_attrs(VisitMut& v, List<Attribute>& attrs) {
  for (Attribute& a : attrs) v.visit_attribute(a);
}

void walk_item_bounds(VisitMut& v, Punctuated<P<TypeParamBound>>& bounds) {
  for (P<TypeParamBound>& b : bounds) v.visit_type_param_bound(b);
}

}  // namespace

// --- Signatures ---------------------------------------------------------------

void walk_signature(VisitMut& v, Signature& node) {
  if (node.abi) v.visit_abi(*node.abi);
  v.visit_ident(node.ident);
  v.visit_generics(node.generics);
  for (P<FnArg>& arg : node.inputs) v.visit_fn_arg(arg);
  if (node.variadic) v.visit_variadic(*node.variadic);
  v.visit_return_type(node.output);
}

void walk_variadic(VisitMut& v, Variadic& node) {
  walk_item_attrs(v, node.attrs);
  if (node.pat) v.visit_pat(node.pat);
}

void walk_receiver(VisitMut& v, Receiver& node) {
  walk_item_attrs(v, node.attrs);
  if (node.reference && node.reference->lifetime) v.visit_lifetime(*node.reference->lifetime);
  if (node.ty) v.visit_type(node.ty);
}

void walk_fn_arg_typed(VisitMut& v, FnArgTyped& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_pat(node.pat);
  v.visit_type(node.ty);
}

// --- Fields and variants ----------------------------------------------------

void walk_field(VisitMut& v, Field& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  if (node.colon) v.visit_ident(node.ident);
  v.visit_type(node.ty);
}

void walk_fields(VisitMut& v, Fields& node) {
  for (Field& f : node.fields) v.visit_field(f);
}

void walk_variant(VisitMut& v, Variant& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_ident(node.ident);
  v.visit_fields(node.fields);
  if (node.discriminant) v.visit_expr(node.discriminant);
}

// --- Items --------------------------------------------------------------------

void walk_item_const(VisitMut& v, ItemConst& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  v.visit_type(node.ty);
  v.visit_expr(node.expr);
}

void walk_item_enum(VisitMut& v, ItemEnum& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  v.visit_generics(node.generics);
  for (Variant& var : node.variants) v.visit_variant(var);
}

void walk_item_extern_crate(VisitMut& v, ItemExternCrate& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  if (node.as_token) v.visit_ident(node.rename);
}

void walk_item_fn(VisitMut& v, ItemFn& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_signature(node.sig);
  v.visit_block(*node.block);
}

void walk_item_foreign_mod(VisitMut& v, ItemForeignMod& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_abi(node.abi);
  for (P<ForeignItem>& it : node.items) v.visit_foreign_item(it);
}

void walk_item_impl(VisitMut& v, ItemImpl& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_generics(node.generics);
  if (node.trait_) v.visit_path(node.trait_->path);
  v.visit_type(node.self_ty);
  for (P<ImplItem>& it : node.items) v.visit_impl_item(it);
}

void walk_item_macro(VisitMut& v, ItemMacro& node) {
  walk_item_attrs(v, node.attrs);
  if (node.ident) v.visit_ident(*node.ident);
  v.visit_macro(node.mac);
}

void walk_item_mod(VisitMut& v, ItemMod& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  for (P<Item>& it : node.items) v.visit_item(it);
}

void walk_item_static(VisitMut& v, ItemStatic& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  v.visit_type(node.ty);
  v.visit_expr(node.expr);
}

void walk_item_struct(VisitMut& v, ItemStruct& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  v.visit_generics(node.generics);
  v.visit_fields(node.fields);
}

void walk_item_trait(VisitMut& v, ItemTrait& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  v.visit_generics(node.generics);
  walk_item_bounds(v, node.supertraits);
  for (P<TraitItem>& it : node.items) v.visit_trait_item(it);
}

void walk_item_trait_alias(VisitMut& v, ItemTraitAlias& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  v.visit_generics(node.generics);
  walk_item_bounds(v, node.bounds);
}

void walk_item_type(VisitMut& v, ItemType& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  v.visit_generics(node.generics);
  walk_item_bounds(v, node.bounds);
  if (node.ty) v.visit_type(node.ty);
}

void walk_item_union(VisitMut& v, ItemUnion& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  v.visit_generics(node.generics);
  v.visit_fields(node.fields);
}

void walk_item_use(VisitMut& v, ItemUse& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_use_tree(node.tree);
}

void walk_item_verbatim(VisitMut& v, ItemVerbatim& node) { walk_item_attrs(v, node.attrs); }

// --- Trait members ------------------------------------------------------------

void walk_trait_item_const(VisitMut& v, TraitItemConst& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_ident(node.ident);
  v.visit_type(node.ty);
  if (node.default_value) v.visit_expr(node.default_value);
}

void walk_trait_item_fn(VisitMut& v, TraitItemFn& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_signature(node.sig);
  if (node.default_body) v.visit_block(*node.default_body);
}

void walk_trait_item_type(VisitMut& v, TraitItemType& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_ident(node.ident);
  v.visit_generics(node.generics);
  walk_item_bounds(v, node.bounds);
  if (node.default_ty) v.visit_type(node.default_ty);
}

void walk_trait_item_macro(VisitMut& v, TraitItemMacro& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_macro(node.mac);
}

void walk_trait_item_verbatim(VisitMut& v, TraitItemVerbatim& node) {
  walk_item_attrs(v, node.attrs);
}

// --- Impl members -------------------------------------------------------------

void walk_impl_item_const(VisitMut& v, ImplItemConst& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  v.visit_type(node.ty);
  v.visit_expr(node.expr);
}

void walk_impl_item_fn(VisitMut& v, ImplItemFn& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_signature(node.sig);
  v.visit_block(*node.block);
}

void walk_impl_item_type(VisitMut& v, ImplItemType& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  v.visit_generics(node.generics);
  v.visit_type(node.ty);
}

void walk_impl_item_macro(VisitMut& v, ImplItemMacro& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_macro(node.mac);
}

void walk_impl_item_verbatim(VisitMut& v, ImplItemVerbatim& node) {
  walk_item_attrs(v, node.attrs);
}

// --- Foreign items ------------------------------------------------------------

void walk_foreign_item_fn(VisitMut& v, ForeignItemFn& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_signature(node.sig);
}

void walk_foreign_item_static(VisitMut& v, ForeignItemStatic& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  v.visit_type(node.ty);
}

void walk_foreign_item_type(VisitMut& v, ForeignItemType& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_ident(node.ident);
  v.visit_generics(node.generics);
}

void walk_foreign_item_macro(VisitMut& v, ForeignItemMacro& node) {
  walk_item_attrs(v, node.attrs);
  v.visit_macro(node.mac);
}

void walk_foreign_item_verbatim(VisitMut& v, ForeignItemVerbatim& node) {
  walk_item_attrs(v, node.attrs);
}

// --- Use trees ----------------------------------------------------------------

void walk_use_path(VisitMut& v, UsePath& node) {
  v.visit_ident(node.ident);
  v.visit_use_tree(node.tree);
}

void walk_use_name(VisitMut& v, UseName& node) { v.visit_ident(node.ident); }

void walk_use_rename(VisitMut& v, UseRename& node) {
  v.visit_ident(node.ident);
  v.visit_ident(node.rename);
}

void walk_use_glob(VisitMut&, UseGlob&) {}

void walk_use_group(VisitMut& v, UseGroup& node) {
  for (P<UseTree>& t : node.items) v.visit_use_tree(t);
}

// --- Files --------------------------------------------------------------------

void walk_file(VisitMut& v, File& node) {
  walk_item_attrs(v, node.attrs);
  for (P<Item>& it : node.items) v.visit_item(it);
}

}  // namespace kestrel::syntax
