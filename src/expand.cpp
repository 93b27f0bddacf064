// The expansion driver: which members are rewritten, in which order the
// rewrites run, and which attributes the rewritten functions receive.
#include "expand.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "body.hpp"
#include "context.hpp"
#include "error.hpp"
#include "inputs.hpp"
#include "parse.hpp"
#include "receiver.hpp"
#include "sig.hpp"
#include "syntax/tree.hpp"
#include "verbatim.hpp"

// File-local helpers live in their own namespace: the crate's build script
// may compile several source files as one unit.
namespace kestrel::expand_detail {
namespace {

using namespace kestrel::syntax;

// `#[name tokens]`, every token at the call site.
Attribute outer_attribute(const char* name, const TokenStream& tokens) {
  Attribute attr;
  attr.style = AttrStyle::Outer;
  attr.pound = Tok::at(Span::call_site());
  attr.bracket = Delimited::at(Span::call_site());
  attr.path = Path(Ident(name, Span::call_site()));
  attr.tokens = tokens;
  return attr;
}

Attribute must_use() { return outer_attribute("must_use", {}); }

// The lints silenced on a rewritten method with a body, and the shorter list
// for a trait method without one.
constexpr const char* kLintsWithBody[] = {
    "elided_named_lifetimes",
    "clippy::async_yields_async",
    "clippy::diverging_sub_expression",
    "clippy::let_unit_value",
    "clippy::needless_arbitrary_self_type",
    "clippy::no_effect_underscore_binding",
    "clippy::shadow_same",
    "clippy::type_complexity",
    "clippy::type_repetition_in_bounds",
    "clippy::used_underscore_binding",
};
constexpr const char* kLintsWithoutBody[] = {
    "elided_named_lifetimes",
    "clippy::type_complexity",
    "clippy::type_repetition_in_bounds",
};

// `(a, tool::b, ...)` built token by token at the call site: `::` as a joint
// `:` and an alone one, every `,` alone, no trailing comma.
template <size_t N>
TokenStream lint_list(const char* const (&lints)[N]) {
  const Span at = Span::call_site();
  TokenStream inner;
  inner.reserve(N * 4);
  for (size_t i = 0; i < N; ++i) {
    if (i > 0) inner.push(TokenTree::punct(',', tok::Spacing::Alone, at));
    const std::string_view lint = lints[i];
    const size_t colons = lint.find("::");
    if (colons != std::string_view::npos) {
      inner.push(TokenTree::ident(std::string(lint.substr(0, colons)), at));
      inner.push(TokenTree::punct(':', tok::Spacing::Joint, at));
      inner.push(TokenTree::punct(':', tok::Spacing::Alone, at));
      inner.push(TokenTree::ident(std::string(lint.substr(colons + 2)), at));
    } else {
      inner.push(TokenTree::ident(std::string(lint), at));
    }
  }
  TokenStream list;
  list.push(TokenTree::group(Delim::Paren, std::move(inner), at));
  return list;
}

// Both lint lists, built once per expansion. Each holds one parenthesized
// group whose contents are shared, so the copy each method's attribute
// takes is one token.
struct LintLists {
  TokenStream with_body = lint_list(kLintsWithBody);
  TokenStream without_body = lint_list(kLintsWithoutBody);
};

void expand_trait(ItemTrait& trait, bool local, const LintLists& lints) {
  Context cx{Context::Kind::Trait};
  cx.generics = &trait.generics;
  cx.supertraits = &trait.supertraits;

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
      fn->attrs.push_back(outer_attribute("allow", lints.with_body));
    } else {
      fn->attrs.push_back(outer_attribute("allow", lints.without_body));
    }
    transform_sig(cx, fn->sig, plan, has_self, has_default, local);
  }
}

// An impl member kept as raw tokens: rewritten when it is an `async fn`
// written with `;` for a body, from the parts the parser kept for it.
// Anything else is left exactly as written.
void expand_verbatim(const Context& cx, ImplItemVerbatim& member, bool local,
                     const LintLists& lints) {
  if (!member.fn || !member.fn->sig.asyncness) return;
  VerbatimFn& fn = *member.fn;
  const bool has_self = has_self_in_sig(fn.sig);
  transform_sig(cx, fn.sig, has_self, false, local);
  fn.attrs.push_back(outer_attribute("allow", lints.with_body));
  // The member prints its tokens: they become the rewritten function's.
  TokenStream out;
  Printer p(out);
  print(p, fn);
  member.tokens = std::move(out);
}

void expand_impl(ItemImpl& impl, bool local, const LintLists& lints) {
  const std::vector<std::string> assoc = impl_trait_assoc_types(impl);
  Context cx{Context::Kind::Impl};
  cx.generics = &impl.generics;
  cx.impl_trait_assoc_types = &assoc;

  for (auto& member : impl.items) {
    if (auto* fn = node_as<ImplItemFn>(*member)) {
      if (!fn->sig.asyncness) continue;
      const bool has_self = has_self_in_sig(fn->sig);
      const std::vector<InputPlan> plan = plan_inputs(fn->sig);
      transform_block(cx, fn->sig, plan, *fn->block);
      transform_sig(cx, fn->sig, plan, has_self, false, local);
      fn->attrs.push_back(outer_attribute("allow", lints.with_body));
    } else if (auto* raw = node_as<ImplItemVerbatim>(*member)) {
      expand_verbatim(cx, *raw, local, lints);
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

void expand(Item& item, bool local) {
  using namespace expand_detail;
  const LintLists lints;
  if (item.trait_def) {
    expand_trait(*item.trait_def, local, lints);
  } else if (item.impl_block) {
    expand_impl(*item.impl_block, local, lints);
  } else {
    throw InternalError{"expand: the item is neither a trait nor an impl block"};
  }
}

syntax::Attribute lint_suppress_with_body() {
  return expand_detail::outer_attribute("allow", expand_detail::LintLists().with_body);
}

syntax::Attribute lint_suppress_without_body() {
  return expand_detail::outer_attribute("allow", expand_detail::LintLists().without_body);
}

}  // namespace kestrel
