// Lifetimes in a method's inputs: naming the elided ones and collecting the
// named ones (CollectLifetimes), and bounding `impl Trait` argument types by
// `'kestrel` (AddLifetimeToImplTrait).
#pragma once

#include <vector>

#include "syntax/fwd.hpp"
#include "syntax/tokens.hpp"
#include "syntax/visit.hpp"

namespace kestrel::syntax {
struct Type;
}  // namespace kestrel::syntax

namespace kestrel {

// Walks a receiver and argument types. Each reference without a lifetime
// and each `'_` (in a reference or as a path's lifetime argument) is replaced
// in place by a fresh `'life<N>`, N counting from 0 in order of generation;
// every other lifetime in those positions is recorded as written. Lifetimes
// in bound position, `for<..>` binders and macro tokens are left alone.
// Elided lifetimes inside fn-pointer types and `Fn(..) -> ..` arguments
// belong to that type's own higher-ranked scope and stay as written there;
// named lifetimes in them are still recorded.
class CollectLifetimes : public syntax::VisitMut {
 public:
  std::vector<syntax::Lifetime> elided;     // 'life0, 'life1, ... in order of generation
  std::vector<syntax::Lifetime> explicit_;  // named lifetimes met, in order

  // A new `'life<elided.size()>` at `span`, recorded in `elided`.
  syntax::Lifetime next_lifetime(tok::Span span);

  void visit_receiver_entry(syntax::Receiver& r);      // entry point for a receiver
  void visit_type_entry(syntax::P<syntax::Type>& ty);  // entry point for an argument type

  void visit_receiver(syntax::Receiver& r) override;
};

// Gives every `impl Trait` type the first bound `'kestrel` (at the `impl`
// keyword's span), parenthesizing it first where it directly follows `&`,
// `*const`/`*mut` or a fn pointer's `->`. Expressions are not entered.
class AddLifetimeToImplTrait : public syntax::VisitMut {
 public:
};

// If `elem` holds an `impl Trait` type, wraps it in parentheses at `span`.
void parenthesize_impl_trait(syntax::P<syntax::Type>& elem, tok::Span span);

}  // namespace kestrel
