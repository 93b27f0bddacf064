// The enclosing item's facts that the rewrites read.
#include "rewrite/context.hpp"

#include <algorithm>

#include "syntax/tree.hpp"

namespace kestrel {

// Builds the view of a trait or impl block that the rewrites consult, and answers name lookups on
// it. Both factories store addresses into the item rather than copies, so the item must stay alive
// and in place while the context is used. The lookups scan linearly and compare text.
Context Context::of_trait(const syntax::ItemTrait& trait, bool local) {
  Context cx{Kind::Trait};
  cx.generics = &trait.generics;
  cx.supertraits = &trait.supertraits;
  cx.local = local;
  return cx;
}

Context Context::of_impl(const syntax::ItemImpl& impl, const std::vector<std::string>& assoc,
                         bool local) {
  Context cx{Kind::Impl};
  cx.generics = &impl.generics;
  cx.impl_trait_assoc_types = &assoc;
  cx.impl_items = &impl.items;
  cx.local = local;
  return cx;
}

bool Context::has_impl_trait_assoc_type(std::string_view name) const {
  if (kind != Kind::Impl || !impl_trait_assoc_types) return false;
  const auto& names = *impl_trait_assoc_types;
  return std::find(names.begin(), names.end(), name) != names.end();
}

const syntax::Type* Context::impl_assoc_type(const syntax::Ident& name) const {
  // A trait context leaves `impl_items` null, so either test ends the lookup before the
  // dereference below.
  if (kind != Kind::Impl || !impl_items) return nullptr;
  for (const auto& member : *impl_items) {
    const auto* ty = syntax::node_as<syntax::ImplItemType>(*member);
    // Returns the tree's own node, not a copy: CapturedTypeParams compares these addresses to stop
    // on cyclic definitions.
    if (ty && ty->ty && ty->ident.text == name.text) return ty->ty.get();
  }
  return nullptr;
}

std::vector<const syntax::LifetimeParam*> Context::lifetimes(
    const std::vector<syntax::Lifetime>& used) const {
  std::vector<const syntax::LifetimeParam*> out;
  if (!generics) return out;
  // Walking the declarations, not `used`, fixes the order: with `<'a, T, 'b>`, a `used` of `'b,
  // 'x, 'b, 'a` gives `'a, 'b`.
  for (const auto& param : generics->params) {
    const auto* lp = syntax::node_as<syntax::LifetimeParam>(*param);
    if (!lp) continue;
    // Lifetimes compare by name; a parameter is listed at most once because
    // each parameter is visited once.
    const bool named = std::any_of(used.begin(), used.end(), [&](const syntax::Lifetime& lt) {
      return lt.ident.text == lp->lifetime.ident.text;
    });
    if (named) out.push_back(lp);
  }
  return out;
}

}  // namespace kestrel
