// Lifetime collection and naming; the `'kestrel` bound on impl-Trait types.
#include "rewrite/lifetime.hpp"

#include <algorithm>
#include <memory>
#include <string>

#include "syntax/tree.hpp"

namespace kestrel {

// Names from the syntax tree, declared one by one: build.rs may compile
// several source files as one unit, where a using-directive would leak.
using syntax::Delimited;
using syntax::Expr;
using syntax::FixedToken;
using syntax::GenericArgumentLifetime;
using syntax::Lifetime;
using syntax::LifetimeBound;
using syntax::make_node;
using syntax::node_as;
using syntax::P;
using syntax::ParenthesizedGenericArguments;
using syntax::Punctuated;
using syntax::Receiver;
using syntax::Type;
using syntax::TypeBareFn;
using syntax::TypeImplTrait;
using syntax::TypeMacro;
using syntax::TypeParamBound;
using syntax::TypeParen;
using syntax::TypeRawPtr;
using syntax::TypeReference;
using syntax::TypeTraitObject;
using syntax::walk_expr;
using syntax::walk_parenthesized_generic_arguments;
using syntax::walk_type_bare_fn;
using syntax::walk_type_impl_trait;
using syntax::walk_type_raw_ptr;
using syntax::walk_type_reference;

// --- CollectLifetimes ---------------------------------------------------------

Lifetime CollectLifetimes::next_lifetime(tok::Span span) {
  std::string name;
  do {
    name = "life" + std::to_string(next_index_++);
  } while (std::find(declared.begin(), declared.end(), name) != declared.end());
  Lifetime lt = Lifetime::at(name, span);
  elided.push_back(lt);
  return lt;
}

void CollectLifetimes::visit_receiver_entry(Receiver& r) { visit_receiver(r); }

void CollectLifetimes::visit_type_entry(P<Type>& ty) { visit_type(ty); }

void CollectLifetimes::visit_written_lifetime(Lifetime& lt) {
  if (lt.ident.is("_")) {
    // Inside a fn pointer or `Fn(..)` bound, `'_` is that type's own
    // higher-ranked lifetime; naming it would change the argument's type.
    // Inside an expression the method's lifetimes cannot be used at all.
    if (nested_scope_depth_ == 0) lt = next_lifetime(lt.span());
    return;
  }
  explicit_.push_back(lt);
}

void CollectLifetimes::visit_opt_lifetime(const FixedToken& ampersand,
                                          std::optional<Lifetime>& slot) {
  if (slot) {
    visit_written_lifetime(*slot);
  } else if (nested_scope_depth_ == 0) {
    slot = next_lifetime(ampersand.span());
  }
}

void CollectLifetimes::visit_receiver(Receiver& r) {
  // `&self`, `&'a mut self`: the lifetime slot is all there is to name.
  if (r.reference && !r.ty) {
    visit_opt_lifetime(r.reference->and_token, r.reference->lifetime);
    return;
  }
  if (r.ty) visit_type(r.ty);
}

void CollectLifetimes::visit_type_reference(TypeReference& node) {
  visit_opt_lifetime(node.and_token, node.lifetime);
  visit_type(node.elem);
}

void CollectLifetimes::visit_generic_argument_lifetime(GenericArgumentLifetime& node) {
  visit_written_lifetime(node.lifetime);
}

void CollectLifetimes::visit_type_bare_fn(TypeBareFn& node) {
  ++nested_scope_depth_;
  walk_type_bare_fn(*this, node);
  --nested_scope_depth_;
}

void CollectLifetimes::visit_parenthesized_generic_arguments(ParenthesizedGenericArguments& node) {
  ++nested_scope_depth_;
  walk_parenthesized_generic_arguments(*this, node);
  --nested_scope_depth_;
}

void CollectLifetimes::visit_expr(P<Expr>& slot) {
  ++nested_scope_depth_;
  walk_expr(*this, slot);
  --nested_scope_depth_;
}

void CollectLifetimes::visit_type_bounds(Punctuated<P<TypeParamBound>>& bounds) {
  for (P<TypeParamBound>& bound : bounds) {
    if (auto* lb = node_as<LifetimeBound>(*bound)) {
      visit_written_lifetime(lb->lifetime);
    } else {
      visit_type_param_bound(bound);
    }
  }
}

void CollectLifetimes::visit_type_trait_object(TypeTraitObject& node) {
  visit_type_bounds(node.bounds);
}

void CollectLifetimes::visit_type_impl_trait(TypeImplTrait& node) {
  visit_type_bounds(node.bounds);
}

// Lifetimes reached by the ordinary walk elsewhere (`for<'a>` declarations,
// `use<'a>` captures, bounds in associated constraints) are neither named
// nor recorded.
void CollectLifetimes::visit_lifetime(Lifetime&) {}

// Macro tokens are never looked at; only the macro's path is walked.
void CollectLifetimes::visit_type_macro(TypeMacro& node) { visit_path(node.mac.path); }

// --- AddLifetimeToImplTrait -----------------------------------------------------

void AddLifetimeToImplTrait::visit_type_impl_trait(TypeImplTrait& node) {
  const tok::Span at = node.impl_token.span();
  auto bound = make_node<LifetimeBound>();
  bound->lifetime = Lifetime::at("kestrel", at);
  node.bounds.push_front(std::move(bound), FixedToken::at(at));
  walk_type_impl_trait(*this, node);
}

void AddLifetimeToImplTrait::visit_type_reference(TypeReference& node) {
  parenthesize_impl_trait(node.elem, node.and_token.span());
  walk_type_reference(*this, node);
}

void AddLifetimeToImplTrait::visit_type_raw_ptr(TypeRawPtr& node) {
  parenthesize_impl_trait(node.elem, node.star_token.span());
  walk_type_raw_ptr(*this, node);
}

void AddLifetimeToImplTrait::visit_type_bare_fn(TypeBareFn& node) {
  // The `+` of `fn() -> impl A + 'kestrel` would bind to the fn pointer.
  if (node.output.ty && node.output.arrow) {
    parenthesize_impl_trait(node.output.ty, node.output.arrow->spans[0]);
  }
  walk_type_bare_fn(*this, node);
}

// Array lengths, const arguments and other expressions are left alone.
void AddLifetimeToImplTrait::visit_expr(P<Expr>&) {}

void parenthesize_impl_trait(P<Type>& elem, tok::Span span) {
  if (!elem || !node_as<TypeImplTrait>(*elem)) return;
  auto paren = make_node<TypeParen>();
  paren->paren = Delimited::at(span);
  paren->elem = std::move(elem);
  elem = std::move(paren);
}

}  // namespace kestrel
