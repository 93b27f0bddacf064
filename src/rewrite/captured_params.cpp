// The type parameters of the enclosing trait or impl that a future captures.
#include "rewrite/captured_params.hpp"

#include <algorithm>

#include "rewrite/context.hpp"
#include "syntax/tree.hpp"

namespace kestrel {

// Names from the syntax tree, declared one by one: build.rs may compile
// several source files as one unit, where a using-directive would leak.
using syntax::Expr;
using syntax::Ident;
using syntax::node_as;
using syntax::ParenthesizedGenericArguments;
using syntax::Receiver;
using syntax::Type;
using syntax::TypeBareFn;
using syntax::TypeImplTrait;
using syntax::TypeMacro;
using syntax::TypeParam;
using syntax::TypePath;
using syntax::TypeReference;
using syntax::TypeTraitObject;
using syntax::walk_parenthesized_generic_arguments;
using syntax::walk_type_bare_fn;
using syntax::walk_type_path;
using syntax::walk_type_reference;
using syntax::walk_type_trait_object;

void CapturedTypeParams::visit_receiver_entry(const Receiver& r) {
  if (r.ty) visit_type(*r.ty);
}

void CapturedTypeParams::visit_type_entry(const Type& ty) { visit_type(ty); }

std::vector<const TypeParam*> CapturedTypeParams::captured() const {
  std::vector<const TypeParam*> out;
  if (!cx_.generics) return out;
  for (const auto& param : cx_.generics->params) {
    const auto* tp = node_as<TypeParam>(*param);
    if (!tp) continue;
    const bool seen = std::find(seen_.begin(), seen_.end(), tp) != seen_.end();
    if (seen || projects_self_) out.push_back(tp);
  }
  return out;
}

const TypeParam* CapturedTypeParams::find(const Ident& name) const {
  if (!cx_.generics) return nullptr;
  for (const auto& param : cx_.generics->params) {
    const auto* tp = node_as<TypeParam>(*param);
    if (tp && tp->ident.text == name.text) return tp;
  }
  return nullptr;
}

void CapturedTypeParams::visit_impl_assoc_type(const Ident& name) {
  const Type* def = cx_.impl_assoc_type(name);
  if (!def || std::find(expanding_.begin(), expanding_.end(), def) != expanding_.end()) return;
  expanding_.push_back(def);
  visit_type(*def);
  expanding_.pop_back();
}

namespace captured_detail {
namespace {

// The bare type `Self`.
bool is_self_type(const Type& ty) {
  const auto* tp = node_as<TypePath>(ty);
  return tp && !tp->qself && tp->path.is_ident("Self");
}

}  // namespace
}  // namespace captured_detail

template <typename F>
void CapturedTypeParams::nested(F walk) {
  ++nested_scope_depth_;
  walk();
  --nested_scope_depth_;
}

// `Req`, `Req::Item`: a path that starts with the parameter's name. A path
// with a leading `::` or a qualified self (`<Req as Tr>::Item`, where the
// walk finds `Req` inside the brackets) names something else first.
//
// `Self::A` and `<Self as Tr>::A` are projections on `Self`.
void CapturedTypeParams::visit_type_path(const TypePath& node) {
  const auto& path = node.path;
  const bool in_trait = cx_.kind == Context::Kind::Trait;
  if (behind_reference_ == 0) {
    if (!node.qself && !path.leading_colon && !path.segments.empty()) {
      const Ident& first = path.segments.items.front().ident;
      if (const TypeParam* tp = find(first)) seen_.push_back(tp);
      if (first.is("Self") && path.segments.size() > 1) {
        if (in_trait) projects_self_ = true;
        if (!in_trait && path.segments.size() == 2) {
          visit_impl_assoc_type(path.segments.items[1].ident);
        }
      }
    }
    if (in_trait && node.qself && captured_detail::is_self_type(*node.qself->ty)) {
      projects_self_ = true;
    }
  }
  walk_type_path(*this, node);
}

void CapturedTypeParams::visit_type_reference(const TypeReference& node) {
  const int covers = nested_scope_depth_ == 0 ? 1 : 0;
  behind_reference_ += covers;
  walk_type_reference(*this, node);
  behind_reference_ -= covers;
}

void CapturedTypeParams::visit_type_bare_fn(const TypeBareFn& node) {
  nested([&] { walk_type_bare_fn(*this, node); });
}

void CapturedTypeParams::visit_parenthesized_generic_arguments(
    const ParenthesizedGenericArguments& node) {
  nested([&] { walk_parenthesized_generic_arguments(*this, node); });
}

void CapturedTypeParams::visit_type_trait_object(const TypeTraitObject& node) {
  nested([&] { walk_type_trait_object(*this, node); });
}

void CapturedTypeParams::visit_type_impl_trait(const TypeImplTrait&) {}

void CapturedTypeParams::visit_type_macro(const TypeMacro&) {}

void CapturedTypeParams::visit_expr(const Expr&) {}

}  // namespace kestrel
