// Lint attributes on arguments: which attributes count, behind `cfg_attr`
// too, and `expect` turned into `allow` with its spans kept.
#include "rewrite/lint_attrs.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "support/token_testing.hpp"
#include "syntax/tree.hpp"
#include "token/lexer.hpp"

namespace kestrel {
namespace {

using namespace syntax;

// Runs the attribute parser over the whole stream and returns what it collected, so the tests act
// on the same `Attribute` nodes that the library builds.
List<Attribute> attrs_of(const TokenStream& tokens) {
  return parse_all(tokens, Span::call_site(), [](Cursor& c) {
    List<Attribute> out;
    parse_outer_attrs(c, out);
    return out;
  });
}

// One attribute and what is expected of it. `levels` and `forbids` are the two results of
// lint_attr.
struct LintCase {
  const char* attr;
  bool levels;
  bool forbids;
  const char* with_allow;  // after expect_to_allow
};

// GoogleTest finds this through the argument's namespace and uses it to name a failing case by its
// attribute text instead of by raw bytes.
void PrintTo(const LintCase& c, std::ostream* os) { *os << c.attr; }

class LintAttrTable : public ::testing::TestWithParam<LintCase> {};

TEST_P(LintAttrTable, ClassifiesAndTurnsExpectIntoAllow) {
  const LintCase& c = GetParam();
  List<Attribute> attrs = attrs_of(tok::lex_text(c.attr));
  // Fatal, because the lines below index the first attribute.
  ASSERT_EQ(attrs.size(), 1u);
  // Classified before the rewrite below, which changes the attribute in place.
  const LintAttr lint = lint_attr(attrs[0]);
  EXPECT_EQ(lint.levels, c.levels);
  EXPECT_EQ(lint.forbids, c.forbids);
  expect_to_allow(attrs[0]);
  // Where nothing may change, `with_allow` repeats `attr`. For example `#[cfg_attr(test,
  // expect(x), helper)]` keeps its `expect`, because `helper` sets no lint level.
  EXPECT_TOKENS(to_tokens(attrs[0]), c.with_allow);
}

const LintCase kLintCases[] = {
    {"#[allow(unused_variables)]", true, false, "#[allow(unused_variables)]"},
    {"#[expect(unused, reason = \"later\")]", true, false, "#[allow(unused, reason = \"later\")]"},
    {"#[warn(clippy::pedantic)]", true, false, "#[warn(clippy::pedantic)]"},
    {"#[deny(a, b)]", true, false, "#[deny(a, b)]"},
    {"#[forbid(unused)]", true, true, "#[forbid(unused)]"},
    // Behind `cfg_attr`, every attribute must set lint levels.
    {"#[cfg_attr(test, expect(unused))]", true, false, "#[cfg_attr(test, allow(unused))]"},
    {"#[cfg_attr(all(a, b), deny(x), expect(y),)]", true, false,
     "#[cfg_attr(all(a, b), deny(x), allow(y),)]"},
    {"#[cfg_attr(a, cfg_attr(b, expect(x), forbid(y)))]", true, true,
     "#[cfg_attr(a, cfg_attr(b, allow(x), forbid(y)))]"},
    {"#[cfg_attr(test, expect(x), helper)]", false, false, "#[cfg_attr(test, expect(x), helper)]"},
    {"#[cfg_attr(test, forbid(x), inline)]", false, false, "#[cfg_attr(test, forbid(x), inline)]"},
    {"#[cfg_attr(test)]", false, false, "#[cfg_attr(test)]"},
    {"#[cfg_attr(, allow(x))]", false, false, "#[cfg_attr(, allow(x))]"},
    // Anything else is not a lint attribute.
    {"#[cfg(test)]", false, false, "#[cfg(test)]"},
    {"#[expect]", false, false, "#[expect]"},
    {"#[expect = \"x\"]", false, false, "#[expect = \"x\"]"},
    {"#[r#expect(x)]", false, false, "#[r#expect(x)]"},
    {"#[clippy::expect(x)]", false, false, "#[clippy::expect(x)]"},
    {"#[helper(expect(x))]", false, false, "#[helper(expect(x))]"},
};

INSTANTIATE_TEST_SUITE_P(Cases, LintAttrTable, ::testing::ValuesIn(kLintCases));

TEST(LintAttrSpans, AllowTakesTheSpansOfExpect) {
  tok::SpanTable table;
  TokenStream tokens;
  tok::LexError err;
  ASSERT_TRUE(tok::lex("#[expect(a)] #[cfg_attr(t, expect(b))]", table, tokens, err));
  List<Attribute> attrs = attrs_of(tokens);
  ASSERT_EQ(attrs.size(), 2u);
  // Printed before the rewrite, since afterwards the original tokens can no longer be had from the
  // attribute.
  const TokenStream before = to_tokens(attrs[0]);
  const TokenStream before_cfg = to_tokens(attrs[1]);
  for (Attribute& a : attrs) expect_to_allow(a);
  const TokenStream after = to_tokens(attrs[0]);
  const TokenStream after_cfg = to_tokens(attrs[1]);
  // `#` `[expect(a)]`: the bracket group's first token.
  EXPECT_EQ((*after[1].stream())[0].text(), "allow");
  // The word changes but its position does not, so anything reported about the new `allow` still
  // points at the written `expect`.
  EXPECT_EQ((*after[1].stream())[0].span, (*before[1].stream())[0].span);
  // In `#[cfg_attr(t, expect(b))]` token 1 is the bracket group, and token 1 inside it is the
  // parenthesized list. In that list `t` and `,` come first, so `expect` is at index 2.
  const TokenTree& args = (*after_cfg[1].stream())[1];
  const TokenTree& args_before = (*before_cfg[1].stream())[1];
  // The group around the changed word must keep its own span and those of both delimiters.
  EXPECT_EQ(args.span, args_before.span);
  EXPECT_EQ(args.open(), args_before.open());
  EXPECT_EQ(args.close(), args_before.close());
  EXPECT_EQ((*args.stream())[2].text(), "allow");
  EXPECT_EQ((*args.stream())[2].span, (*args_before.stream())[2].span);
}

}  // namespace
}  // namespace kestrel
