// The expansion driver: which members are rewritten, in which order the
// rewrites run, and which attributes the rewritten functions receive.
#include "rewrite/expand.hpp"

#include <string>
#include <vector>

#include "base/error.hpp"
#include "rewrite/annotated_item.hpp"
#include "rewrite/body.hpp"
#include "rewrite/context.hpp"
#include "rewrite/inputs.hpp"
#include "rewrite/lint_attrs.hpp"
#include "rewrite/self_detect.hpp"
#include "rewrite/signature.hpp"
#include "rewrite/verbatim.hpp"
#include "syntax/tree.hpp"

// File-local helpers live in their own namespace: the crate's build script
// may compile several source files as one unit.
namespace kestrel::expand_detail {
namespace {

using namespace kestrel::syntax;

void expand_trait(ItemTrait& trait, bool local, const MethodLints& lints) {
  const Context cx = Context::of_trait(trait, local);

  for (auto& member : trait.items) {
    auto* fn = node_as<TraitItemFn>(*member);
    if (!fn || !fn->sig.asyncness) continue;
    bool has_self = has_self_in_sig(fn->sig);
    fn->attrs.push_back(must_use());
    const bool has_default = fn->default_body != nullptr;
    const std::vector<InputPlan> plan = plan_inputs(fn->sig);
    if (has_default) {
      has_self = has_self || has_self_in_block(*fn->default_body);
      transform_block(cx, fn->sig, plan, *fn->default_body);
      fn->attrs.push_back(lints.with_body());
    } else {
      fn->attrs.push_back(lints.without_body());
    }
    transform_sig(cx, fn->sig, plan, has_self, has_default);
  }
}

// An impl member kept as raw tokens: rewritten when it is an `async fn`
// written with `;` for a body, from the parts the parser kept for it.
// Anything else is left exactly as written.
void expand_verbatim(const Context& cx, ImplItemRaw& member, const MethodLints& lints) {
  if (!member.fn || !member.fn->sig.asyncness) return;
  VerbatimFn& fn = *member.fn;
  const bool has_self = has_self_in_sig(fn.sig);
  transform_sig(cx, fn.sig, has_self, false);
  fn.attrs.push_back(lints.with_body());
  // The member prints its tokens: they become the rewritten function's.
  TokenStream out;
  Printer p(out);
  print(p, fn);
  member.tokens = std::move(out);
}

void expand_impl(ItemImpl& impl, bool local, const MethodLints& lints) {
  const std::vector<std::string> assoc = impl_trait_assoc_types(impl);
  const Context cx = Context::of_impl(impl, assoc, local);

  for (auto& member : impl.items) {
    if (auto* fn = node_as<ImplItemFn>(*member)) {
      if (!fn->sig.asyncness) continue;
      const bool has_self = has_self_in_sig(fn->sig);
      const std::vector<InputPlan> plan = plan_inputs(fn->sig);
      transform_block(cx, fn->sig, plan, *fn->block);
      transform_sig(cx, fn->sig, plan, has_self, false);
      fn->attrs.push_back(lints.with_body());
    } else if (auto* raw = node_as<ImplItemRaw>(*member)) {
      expand_verbatim(cx, *raw, lints);
    }
  }
}

}  // namespace
}  // namespace kestrel::expand_detail

namespace kestrel {

std::vector<std::string> impl_trait_assoc_types(const syntax::ItemImpl& impl) {
  using namespace syntax;
  std::vector<std::string> names;
  for (const auto& member : impl.items) {
    // Only the type itself counts: `Box<impl Trait>` or `(impl Trait)` name
    // a type the body can write out.
    const auto* ty = node_as<ImplItemType>(*member);
    if (ty && ty->ty && ty->ty->kind == TypeKind::ImplTrait) names.push_back(ty->ident.text.str());
  }
  return names;
}

void expand(AnnotatedItem& item, bool local) {
  using namespace expand_detail;
  const MethodLints lints;
  if (item.trait_def) {
    expand_trait(*item.trait_def, local, lints);
  } else if (item.impl_block) {
    expand_impl(*item.impl_block, local, lints);
  } else {
    throw InternalError{"expand: the item is neither a trait nor an impl block"};
  }
}

}  // namespace kestrel
