// Lifetime collection and naming; the `'kestrel` bound on impl-Trait types.
#include "lifetime.hpp"

#include <string>

#include "syntax/tokens.hpp"

namespace kestrel {

syntax::Lifetime CollectLifetimes::next_lifetime(tok::Span span) {
  // The number is the list's size before the push: with two lifetimes recorded this makes `life2`,
  // and the next call `life3`. Removing an entry from `elided` between calls would hand out an
  // earlier name again.
  syntax::Lifetime lt = syntax::Lifetime::at("life" + std::to_string(elided.size()), span);
  elided.push_back(lt);
  return lt;
}

void CollectLifetimes::visit_receiver_entry(syntax::Receiver& r) { visit_receiver(r); }

void CollectLifetimes::visit_type_entry(syntax::P<syntax::Type>& ty) { (void)ty; }

void CollectLifetimes::visit_receiver(syntax::Receiver& r) { (void)r; }

void parenthesize_impl_trait(syntax::P<syntax::Type>& elem, tok::Span span) {
  (void)elem;
  (void)span;
}

}  // namespace kestrel
