// What the rewrites of one annotated item know about the item around the
// function they rewrite: its generic parameters and, for a trait, its
// supertraits; for an impl block, the associated types defined as
// `impl Trait`; and whether the attribute was `#[kestrel(?Send)]`. Made by
// `of_trait` or `of_impl` (for `expand` and the tests alike), read by the
// signature and body rewrites.
#pragma once

#include <string>
#include <vector>

#include "syntax/fwd.hpp"
#include "syntax/tokens.hpp"

namespace kestrel {

struct Context {
  enum class Kind { Trait, Impl } kind;

  // The context of the functions of `trait`.
  static Context of_trait(const syntax::ItemTrait& trait, bool local);
  // The context of the functions of `impl`; `assoc` names its associated
  // types defined as `impl Trait` (impl_trait_assoc_types) and must outlive
  // the context.
  static Context of_impl(const syntax::ItemImpl& impl, const std::vector<std::string>& assoc,
                         bool local);

  // The trait's or the impl block's generics, with its where clause.
  const syntax::Generics* generics = nullptr;
  // Trait only: the bounds after `trait Name:`; may point to an empty list.
  const syntax::Punctuated<syntax::P<syntax::TypeParamBound>>* supertraits = nullptr;
  // Impl only: names of the associated types whose type is `impl Trait`.
  const std::vector<std::string>* impl_trait_assoc_types = nullptr;
  // Impl only: the members, among them the associated types' definitions.
  const syntax::List<syntax::P<syntax::ImplItem>>* impl_items = nullptr;
  // `#[kestrel(?Send)]`: the futures need not be Send.
  bool local = false;

  // Whether `name` is one of `impl_trait_assoc_types`, by text. Always
  // false for a trait.
  bool has_impl_trait_assoc_type(std::string_view name) const;

  // The type that the impl's `type NAME = ...;` defines, or null when the
  // impl defines none by that name (and always in a trait).
  const syntax::Type* impl_assoc_type(const syntax::Ident& name) const;

  // The context's lifetime parameters whose names occur in `used`, each
  // once, in the order the context declares them.
  std::vector<const syntax::LifetimeParam*> lifetimes(
      const std::vector<syntax::Lifetime>& used) const;
};

}  // namespace kestrel
