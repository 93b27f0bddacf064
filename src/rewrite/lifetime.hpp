// Lifetimes in a method's inputs: naming the elided ones and collecting the
// named ones (CollectLifetimes), and bounding `impl Trait` argument types by
// `'kestrel` (AddLifetimeToImplTrait).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "syntax/fwd.hpp"
#include "syntax/tokens.hpp"
#include "syntax/visit.hpp"

namespace kestrel {

// Walks a receiver and argument types. Each reference without a lifetime
// and each `'_` (in a reference, as a path's lifetime argument, or as a
// bound of a `dyn`/`impl` type) is replaced in place by a fresh `'life<N>`,
// N counting from 0 in order of generation (past any name in `declared`);
// every other lifetime in those positions is recorded as written. The
// future holds every argument, so a `dyn Trait + '_` or `+ 'a` bound must
// be tied to 'kestrel like any other lifetime of the argument. `for<..>`
// binders and macro tokens are left alone.
// Elided lifetimes inside fn-pointer types and `Fn(..) -> ..` arguments
// belong to that type's own higher-ranked scope, and those inside
// expressions (array lengths, const arguments) to a const context that
// cannot use the method's lifetimes: they stay as written there, while the
// named lifetimes in them are still recorded.
class CollectLifetimes : public syntax::VisitMut {
 public:
  std::vector<syntax::Lifetime> elided;     // 'life0, 'life1, ... in order of generation
  std::vector<syntax::Lifetime> explicit_;  // named lifetimes met, in order

  // Lifetime names (without the apostrophe) that the method or the item
  // around it declares. A `'life<N>` among them is skipped: the generated
  // parameter would clash with the declared one (E0403, or E0496 for the
  // item's), though the method compiles without the attribute.
  std::vector<std::string> declared;

  // A new `'life<N>` at `span`, recorded in `elided`: N counts from 0 in
  // order of generation, past the names in `declared`.
  syntax::Lifetime next_lifetime(tok::Span span);

  void visit_receiver_entry(syntax::Receiver& r);      // entry point for a receiver
  void visit_type_entry(syntax::P<syntax::Type>& ty);  // entry point for an argument type

  void visit_receiver(syntax::Receiver& r) override;
  void visit_type_reference(syntax::TypeReference& node) override;
  void visit_generic_argument_lifetime(syntax::GenericArgumentLifetime& node) override;
  void visit_type_bare_fn(syntax::TypeBareFn& node) override;
  void visit_parenthesized_generic_arguments(syntax::ParenthesizedGenericArguments& node) override;
  void visit_type_trait_object(syntax::TypeTraitObject& node) override;
  void visit_type_impl_trait(syntax::TypeImplTrait& node) override;
  void visit_expr(syntax::P<syntax::Expr>& slot) override;
  void visit_lifetime(syntax::Lifetime& lt) override;
  void visit_type_macro(syntax::TypeMacro& node) override;

 private:
  // A lifetime written in a collected position: `'_` is named, any other
  // name is recorded.
  void visit_written_lifetime(syntax::Lifetime& lt);
  // The optional lifetime after a `&`: an empty slot is named at the `&`.
  void visit_opt_lifetime(const syntax::FixedToken& ampersand,
                          std::optional<syntax::Lifetime>& slot);
  // The bounds of a `dyn` or `impl` type: lifetime bounds are written
  // lifetimes, trait bounds are walked.
  void visit_type_bounds(syntax::Punctuated<syntax::P<syntax::TypeParamBound>>& bounds);

  // How many scopes deep the walk is whose elided lifetimes are not the
  // method's (fn pointers, `Fn(..)` arguments, expressions).
  int nested_scope_depth_ = 0;
  // The N of the next `'life<N>` to try.
  size_t next_index_ = 0;
};

// Gives every `impl Trait` type the first bound `'kestrel` (at the `impl`
// keyword's span), parenthesizing it first where it directly follows `&`,
// `*const`/`*mut` or a fn pointer's `->`. Expressions are not entered.
class AddLifetimeToImplTrait : public syntax::VisitMut {
 public:
  void visit_type_impl_trait(syntax::TypeImplTrait& node) override;
  void visit_type_reference(syntax::TypeReference& node) override;
  void visit_type_raw_ptr(syntax::TypeRawPtr& node) override;
  void visit_type_bare_fn(syntax::TypeBareFn& node) override;
  void visit_expr(syntax::P<syntax::Expr>& slot) override;
};

// If `elem` holds an `impl Trait` type, wraps it in parentheses at `span`.
void parenthesize_impl_trait(syntax::P<syntax::Type>& elem, tok::Span span);

}  // namespace kestrel
