// Types: printing and walking.
#include "syntax/tree.hpp"

namespace kestrel::syntax {

// --- Printing ----------------------------------------------------------------

namespace {

// True when `ty`, seen through invisible groups, prints with a `+` at its
// top level: `dyn A + B`, `impl A + 'a`, `'a + B`, `A +`.
bool has_top_level_plus(const Type& ty) {
  // The loop peels nested groups, so a group inside a group still shows its bounds. It stops at a
  // TypeParen, whose own parentheses already enclose the `+`.
  const Type* cur = &ty;
  while (const auto* g = node_as<TypeGroup>(*cur)) cur = g->elem.get();
  const Punctuated<P<TypeParamBound>>* bounds = nullptr;
  if (const auto* obj = node_as<TypeTraitObject>(*cur)) bounds = &obj->bounds;
  if (const auto* impl = node_as<TypeImplTrait>(*cur)) bounds = &impl->bounds;
  // The separators are counted, not the bounds: `dyn A` has none and gives false, while `A +` has
  // one bound and one separator and gives true. For a type of any other kind `bounds` stays null,
  // which also gives false.
  return bounds && !bounds->seps.empty();
}

}  // namespace

// The compiler reads the tokens of a macro's output without their
// invisible groups, so a `$t:ty` fragment holding `dyn A + Send` after `&`
// would read as `&dyn A` followed by `+ Send`. Such a group prints as a
// parenthesized one, with the group's spans; any other type prints as it
// is (parentheses around a lone path would draw `unused_parens`).
void print_type_no_plus(Printer& p, const Type& node) {
  const auto* g = node_as<TypeGroup>(node);
  if (!g || !has_top_level_plus(node)) return print(p, node);
  // Only the outermost group turns into parentheses. For a group within a group around `dyn A +
  // Send`, the inner one is printed by the plain `print` and stays invisible inside them, so there
  // is a single visible pair.
  p.group(Delim::Paren, g->group, [&](Printer& q) { print(q, *g->elem); });
}

void print_return_type_no_plus(Printer& p, const ReturnType& node) {
  // Without a type nothing is printed, not even an arrow the node may hold.
  if (!node.ty) return;
  // A return type whose node has no arrow token still needs `->` in the output, so one is made at
  // the call site.
  p.punct("->", node.arrow ? *node.arrow : FixedToken::at(Span::call_site()));
  print_type_no_plus(p, *node.ty);
}

void print(Printer& p, const TypeArray& node) {
  p.group(Delim::Bracket, node.bracket, [&](Printer& q) {
    print(q, *node.elem);
    q.punct(";", node.semi_token);
    print(q, *node.len);
  });
}

// The order is fixed by Rust's grammar: `for<'a> unsafe extern "C" fn(A) -> R`.
void print(Printer& p, const TypeBareFn& node) {
  if (node.lifetimes) print(p, *node.lifetimes);
  if (node.unsafety) p.keyword("unsafe", *node.unsafety);
  if (node.abi) print(p, *node.abi);
  p.keyword("fn", node.fn_token);
  p.group(Delim::Paren, node.paren, [&](Printer& q) {
    print_punctuated(q, node.inputs, ",");
    if (node.variadic) print(q, *node.variadic);
  });
  // The return type ends the bare function type, so a `+` at its top level would be open to what
  // surrounds it; hence the variant that adds parentheses.
  print_return_type_no_plus(p, node.output);
}

void print(Printer& p, const TypeGroup& node) {
  p.group(Delim::None, node.group, [&](Printer& q) { print(q, *node.elem); });
}

void print(Printer& p, const TypeImplTrait& node) {
  // In this mode the whole type, bounds included, shrinks to one `_` placed at the span of `impl`,
  // so messages about it still point at the original type.
  if (p.impl_trait_as_infer()) return p.keyword("_", FixedToken::at(node.impl_token.span()));
  p.keyword("impl", node.impl_token);
  print_punctuated(p, node.bounds, "+");
}

void print(Printer& p, const TypeInfer& node) { p.keyword("_", node.underscore_token); }

void print(Printer& p, const TypeMacro& node) { print(p, node.mac); }

void print(Printer& p, const TypeNever& node) { p.punct("!", node.bang_token); }

void print(Printer& p, const TypeParen& node) {
  p.group(Delim::Paren, node.paren, [&](Printer& q) { print(q, *node.elem); });
}

void print(Printer& p, const TypePath& node) { print_qpath(p, node.qself, node.path); }

// Rust has no bare `*T`: one of `mut` and `const` must follow the star. `mut` wins when present;
// otherwise `const` is printed even if the node holds no token for it.
void print(Printer& p, const TypeRawPtr& node) {
  p.punct("*", node.star_token);
  if (node.mutability) {
    p.keyword("mut", *node.mutability);
  } else {
    p.keyword("const", node.const_token ? *node.const_token : FixedToken::at(Span::call_site()));
  }
  print_type_no_plus(p, *node.elem);
}

// The lifetime comes before `mut`, as in `&'a mut T`. A shared reference prints no keyword, unlike
// a raw pointer, which needs `const`.
void print(Printer& p, const TypeReference& node) {
  p.punct("&", node.and_token);
  if (node.lifetime) p.lifetime(*node.lifetime);
  if (node.mutability) p.keyword("mut", *node.mutability);
  print_type_no_plus(p, *node.elem);
}

void print(Printer& p, const TypeSlice& node) {
  p.group(Delim::Bracket, node.bracket, [&](Printer& q) { print(q, *node.elem); });
}

void print(Printer& p, const TypeTraitObject& node) {
  // A trait object without the keyword, the older form `A + B`, prints as bare bounds and does not
  // gain a `dyn`.
  if (node.dyn_token) p.keyword("dyn", *node.dyn_token);
  print_punctuated(p, node.bounds, "+");
}

void print(Printer& p, const TypeTuple& node) {
  p.group(Delim::Paren, node.paren, [&](Printer& q) { print_punctuated(q, node.elems, ","); });
}

void print(Printer& p, const TypeTokens& node) { p.tokens(node.tokens); }

void print(Printer& p, const Abi& node) {
  p.keyword("extern", node.extern_token);
  if (node.name) p.literal(*node.name);
}

void print(Printer& p, const BareFnArg& node) {
  print_attrs(p, node.attrs);
  // The colon belongs to the name: `x: T` prints both, an unnamed argument just `T`. A name
  // without a stored colon gets one at the call site.
  if (node.name) {
    p.ident(*node.name);
    p.punct(":", node.colon_token ? *node.colon_token : FixedToken::at(Span::call_site()));
  }
  print(p, *node.ty);
}

void print(Printer& p, const BareVariadic& node) {
  print_attrs(p, node.attrs);
  if (node.name) {
    p.ident(*node.name);
    p.punct(":", node.colon_token ? *node.colon_token : FixedToken::at(Span::call_site()));
  }
  p.punct("...", node.dots);
  if (node.comma) p.punct(",", *node.comma);
}

// --- Walking -----------------------------------------------------------------

template <class V>
void walk_type_array(V& v, Walked<V, TypeArray>& node) {
  // The hook gets the owning pointer, not the type behind it, so a mutable walker can replace the
  // element. For the read-only walker an overload of the hook dereferences it.
  v.visit_type(node.elem);
  v.visit_expr(node.len);
}

// `V` is deduced from the first argument alone; `Walked` then makes the node const for the
// read-only walker. The `unsafe` and `fn` keywords are tokens without a hook call here, so a
// walker that cares about them must read them from the node.
template <class V>
void walk_type_bare_fn(V& v, Walked<V, TypeBareFn>& node) {
  if (node.lifetimes) v.visit_bound_lifetimes(*node.lifetimes);
  if (node.abi) v.visit_abi(*node.abi);
  for (auto& arg : node.inputs) v.visit_bare_fn_arg(arg);
  if (node.variadic) v.visit_bare_variadic(*node.variadic);
  v.visit_return_type(node.output);
}

template <class V>
void walk_type_group(V& v, Walked<V, TypeGroup>& node) {
  v.visit_type(node.elem);
}

template <class V>
void walk_type_impl_trait(V& v, Walked<V, TypeImplTrait>& node) {
  for (auto& b : node.bounds) v.visit_type_param_bound(b);
}

// `_` has no children, but the default hook for a node kind calls its walk, so an empty one must
// exist.
template <class V>
void walk_type_infer(V&, Walked<V, TypeInfer>&) {}

template <class V>
void walk_type_macro(V& v, Walked<V, TypeMacro>& node) {
  v.visit_macro(node.mac);
}

template <class V>
void walk_type_never(V&, Walked<V, TypeNever>&) {}

template <class V>
void walk_type_paren(V& v, Walked<V, TypeParen>& node) {
  v.visit_type(node.elem);
}

// The self type of `<T as Trait>::Name` is visited ahead of the path, and a plain path skips that
// step.
template <class V>
void walk_type_path(V& v, Walked<V, TypePath>& node) {
  if (node.qself) v.visit_qself(*node.qself);
  v.visit_path(node.path);
}

template <class V>
void walk_type_raw_ptr(V& v, Walked<V, TypeRawPtr>& node) {
  v.visit_type(node.elem);
}

template <class V>
void walk_type_reference(V& v, Walked<V, TypeReference>& node) {
  if (node.lifetime) v.visit_lifetime(*node.lifetime);
  v.visit_type(node.elem);
}

template <class V>
void walk_type_slice(V& v, Walked<V, TypeSlice>& node) {
  v.visit_type(node.elem);
}

// The bounds go to the same hook as those of `impl Trait`; a walker that must tell the two apart
// has to do so in the hook for the type itself.
template <class V>
void walk_type_trait_object(V& v, Walked<V, TypeTraitObject>& node) {
  for (auto& b : node.bounds) v.visit_type_param_bound(b);
}

template <class V>
void walk_type_tuple(V& v, Walked<V, TypeTuple>& node) {
  for (auto& elem : node.elems) v.visit_type(elem);
}

// Its tokens are not syntax nodes: nothing to walk.
template <class V>
void walk_type_tokens(V&, Walked<V, TypeTokens>&) {}

// The ABI string is visited as a literal; a bare `extern` has none and visits nothing.
template <class V>
void walk_abi(V& v, Walked<V, Abi>& node) {
  if (node.name) v.visit_lit(*node.name);
}

template <class V>
void walk_bare_fn_arg(V& v, Walked<V, BareFnArg>& node) {
  for (auto& a : node.attrs) v.visit_attribute(a);
  if (node.name) v.visit_ident(*node.name);
  v.visit_type(node.ty);
}

// Unlike an ordinary argument there is no type to visit, since `...` is only a token.
template <class V>
void walk_bare_variadic(V& v, Walked<V, BareVariadic>& node) {
  for (auto& a : node.attrs) v.visit_attribute(a);
  if (node.name) v.visit_ident(*node.name);
}

// This area's walks, for the mutable and the read-only walker.
#define KESTREL_ONLY_AREA_ty
#include "syntax/area_walks.inc"

}  // namespace kestrel::syntax
