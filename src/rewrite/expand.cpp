// The expansion driver: which members are rewritten, in which order the
// rewrites run, and which attributes the rewritten functions receive.
#include "rewrite/expand.hpp"

#include <string>
#include <vector>

#include "rewrite/body.hpp"
#include "rewrite/context.hpp"
#include "base/error.hpp"
#include "rewrite/lint_attrs.hpp"
#include "rewrite/annotated_item.hpp"
#include "rewrite/self_detect.hpp"
#include "rewrite/signature.hpp"
#include "syntax/tree.hpp"
#include "token/lexer.hpp"
#include "rewrite/verbatim.hpp"

// File-local helpers live in their own namespace: the crate's build script
// may compile several source files as one unit.
namespace kestrel::expand_detail {
namespace {

using namespace kestrel::syntax;

void expand_trait(ItemTrait& trait, bool local) {
  Context cx{Context::Kind::Trait};
  cx.generics = &trait.generics;
  cx.supertraits = &trait.supertraits;
  cx.local = local;

  for (auto& member : trait.items) {
    auto* fn = node_as<TraitItemFn>(*member);
    if (!fn || !fn->sig.asyncness) continue;
    bool has_self = has_self_in_sig(fn->sig);
    fn->attrs.push_back(must_use());
    const bool has_default = fn->default_body != nullptr;
    if (has_default) {
      has_self = has_self || has_self_in_block(*fn->default_body);
      transform_block(cx, fn->sig, *fn->default_body);
      fn->attrs.push_back(lint_suppress_with_body());
    } else {
      fn->attrs.push_back(lint_suppress_without_body());
    }
    transform_sig(cx, fn->sig, has_self, has_default);
  }
}

// An impl member kept as raw tokens: rewritten when it is an `async fn`
// written with `;` for a body. Anything else that does not parse as such a
// function is left exactly as written.
void expand_verbatim(const Context& cx, ImplItemVerbatim& member) {
  VerbatimFn fn;
  try {
    fn = parse_verbatim_fn(member.tokens);
  } catch (const Error&) {
    return;
  }
  if (!fn.sig.asyncness) return;
  const bool has_self = has_self_in_sig(fn.sig);
  transform_sig(cx, fn.sig, has_self, false);
  fn.attrs.push_back(lint_suppress_with_body());
  TokenStream out;
  Printer p(out);
  print(p, fn);
  member.tokens = std::move(out);
}

void expand_impl(ItemImpl& impl, bool local) {
  const std::vector<std::string> assoc = impl_trait_assoc_types(impl);
  Context cx{Context::Kind::Impl};
  cx.generics = &impl.generics;
  cx.impl_trait_assoc_types = &assoc;
  cx.local = local;

  for (auto& member : impl.items) {
    if (auto* fn = node_as<ImplItemFn>(*member)) {
      if (!fn->sig.asyncness) continue;
      const bool has_self = has_self_in_sig(fn->sig);
      transform_block(cx, fn->sig, *fn->block);
      transform_sig(cx, fn->sig, has_self, false);
      fn->attrs.push_back(lint_suppress_with_body());
    } else if (auto* raw = node_as<ImplItemVerbatim>(*member)) {
      expand_verbatim(cx, *raw);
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
    if (ty && ty->ty && ty->ty->kind == TypeKind::ImplTrait) names.push_back(ty->ident.text);
  }
  return names;
}

void expand(AnnotatedItem& item, bool local) {
  using namespace expand_detail;
  if (item.trait_def) {
    expand_trait(*item.trait_def, local);
  } else if (item.impl_block) {
    expand_impl(*item.impl_block, local);
  } else {
    throw InternalError{"expand: the item is neither a trait nor an impl block"};
  }
}

}  // namespace kestrel
