// Lint attributes: building the ones the expansion adds; recognising the
// ones on arguments, also behind `cfg_attr`, and turning an expectation
// into a plain `allow`.
#include "rewrite/lint_attrs.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "syntax/tree.hpp"

// File-local helpers live in their own namespace: the crate's build script
// may compile several source files as one unit.
namespace kestrel::lint_attrs_detail {
namespace {

using tok::Delim;
using tok::TokenStream;
using tok::TokenTree;

// `#[name tokens]`, every token at the call site.
syntax::Attribute outer_attribute(const char* name, TokenStream tokens) {
  using tok::Span;
  syntax::Attribute attr;
  attr.style = syntax::AttrStyle::Outer;
  attr.pound = syntax::FixedToken::at(Span::call_site());
  attr.bracket = syntax::Delimited::at(Span::call_site());
  attr.path = syntax::Path(syntax::Ident(name, Span::call_site()));
  attr.tokens = std::move(tokens);
  return attr;
}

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
  using tok::Span;
  const Span at = Span::call_site();
  TokenStream inner;
  inner.reserve(N * 4);
  for (size_t i = 0; i < N; ++i) {
    if (i > 0) inner.push(TokenTree::punct(',', tok::Spacing::Alone, at));
    const std::string_view lint = lints[i];
    const size_t colons = lint.find("::");
    if (colons != std::string_view::npos) {
      inner.push(TokenTree::ident(tok::Text::copy(lint.substr(0, colons)), at));
      inner.push(TokenTree::punct(':', tok::Spacing::Joint, at));
      inner.push(TokenTree::punct(':', tok::Spacing::Alone, at));
      inner.push(TokenTree::ident(tok::Text::copy(lint.substr(colons + 2)), at));
    } else {
      inner.push(TokenTree::ident(tok::Text::copy(lint), at));
    }
  }
  TokenStream list;
  list.push(TokenTree::group(Delim::Paren, std::move(inner), at));
  return list;
}

bool is_level(std::string_view name) {
  return name == "allow" || name == "expect" || name == "warn" || name == "deny" ||
         name == "forbid";
}

// The comma-separated items of a `cfg_attr(...)` group's contents, as
// index ranges [first, second); a trailing comma adds no empty item.
std::vector<std::pair<size_t, size_t>> items(const TokenStream& ts) {
  std::vector<std::pair<size_t, size_t>> out;
  size_t start = 0;
  for (size_t i = 0; i < ts.size(); ++i) {
    if (ts[i].is_punct(',')) {
      out.emplace_back(start, i);
      start = i + 1;
    }
  }
  if (start < ts.size()) out.emplace_back(start, ts.size());
  return out;
}

bool classify(std::string_view name, const TokenStream& args, LintAttr& out);

// `PRED, ATTR, ...`, the contents of a `cfg_attr`: true when there is at
// least one attribute after the predicate and each is `NAME(..)` with a
// lint level or `cfg_attr` for NAME.
bool classify_cfg_attr(const TokenStream& args, LintAttr& out) {
  const auto parts = items(args);
  if (parts.size() < 2 || parts[0].first == parts[0].second) return false;
  for (size_t i = 1; i < parts.size(); ++i) {
    const auto [from, to] = parts[i];
    if (to - from != 2 || !args[from].is_ident() || args[from].raw ||
        !args[from + 1].is_group(Delim::Paren)) {
      return false;
    }
    if (!classify(args[from].text(), *args[from + 1].stream(), out)) return false;
  }
  return true;
}

// The attribute `name(args)`.
bool classify(std::string_view name, const TokenStream& args, LintAttr& out) {
  if (is_level(name)) {
    out.forbids = out.forbids || name == "forbid";
    return true;
  }
  return name == "cfg_attr" && classify_cfg_attr(args, out);
}

// `expect` -> `allow` in the contents of a `cfg_attr` group that
// `classify_cfg_attr` accepted; the group keeps its spans.
TokenTree cfg_attr_expect_to_allow(const TokenTree& group) {
  TokenStream args = *group.stream();
  const auto parts = items(args);
  for (size_t i = 1; i < parts.size(); ++i) {
    TokenTree& name = args[parts[i].first];
    TokenTree& inner = args[parts[i].first + 1];
    if (name.is_keyword("expect")) name.set_text("allow");
    if (name.is_keyword("cfg_attr")) inner = cfg_attr_expect_to_allow(inner);
  }
  return TokenTree::group(group.delim, make_stream(std::move(args)), group.span, group.open(),
                          group.close());
}

}  // namespace
}  // namespace kestrel::lint_attrs_detail

namespace kestrel {

syntax::Attribute must_use() { return lint_attrs_detail::outer_attribute("must_use", {}); }

MethodLints::MethodLints()
    : with_body_(lint_attrs_detail::lint_list(lint_attrs_detail::kLintsWithBody)),
      without_body_(lint_attrs_detail::lint_list(lint_attrs_detail::kLintsWithoutBody)) {}

syntax::Attribute MethodLints::with_body() const {
  return lint_attrs_detail::outer_attribute("allow", with_body_);
}

syntax::Attribute MethodLints::without_body() const {
  return lint_attrs_detail::outer_attribute("allow", without_body_);
}

syntax::Attribute lint_suppress_with_body() { return MethodLints().with_body(); }

syntax::Attribute lint_suppress_without_body() { return MethodLints().without_body(); }

LintAttr lint_attr(const syntax::Attribute& attr) {
  using namespace lint_attrs_detail;
  const syntax::Ident* name = attr.path.get_ident();
  if (attr.style != syntax::AttrStyle::Outer || !name || name->raw || attr.tokens.size() != 1 ||
      !attr.tokens[0].is_group(Delim::Paren)) {
    return {};
  }
  LintAttr out;
  out.levels = classify(name->text, *attr.tokens[0].stream(), out);
  if (!out.levels) out.forbids = false;
  return out;
}

void expect_to_allow(syntax::Attribute& attr) {
  using namespace lint_attrs_detail;
  if (!lint_attr(attr).levels) return;
  if (attr.path.is_ident("expect")) {
    attr.path.segments.items[0].ident.text = "allow";
  } else if (attr.path.is_ident("cfg_attr")) {
    attr.tokens[0] = cfg_attr_expect_to_allow(attr.tokens[0]);
  }
}

}  // namespace kestrel
