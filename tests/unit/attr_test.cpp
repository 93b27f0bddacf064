// Attributes (path and raw meta tokens), visibility and macro invocations:
// parsing, printing with spans, invisible groups and errors.
#include <gtest/gtest.h>

#include "support/token_testing.hpp"
#include "support/syntax_testing.hpp"

namespace kestrel::syntax {
namespace {

using testing::normalized;
using testing::parse_and_print;
using testing::parse_error;

// Wraps the list in a type of its own so that one `print` overload serves it: `to_tokens(attrs)`
// and the round-trip helper both take an `Attrs`, not a bare list.
struct Attrs {
  List<Attribute> list;
};
void print(Printer& p, const Attrs& a) { print_attrs(p, a.list); }

// Reads outer attributes only. It has the shape the helpers want, a cursor in and a value out, so
// one function serves `parse_ok`, `parse_and_print`, `parse_error` and `parse_all`.
Attrs outer_of(Cursor& c) {
  Attrs a;
  parse_outer_attrs(c, a.list);
  return a;
}

// Inner attributes first, then outer ones, as at the top of a body.
Attrs inner_then_outer_of(Cursor& c) {
  // Both calls append to the same list, so its order is source order. The inner pass has to run
  // first: it takes nothing once the next attribute is an outer one.
  Attrs a;
  parse_inner_attrs(c, a.list);
  parse_outer_attrs(c, a.list);
  return a;
}

Visibility vis_of(Cursor& c) { return parse_visibility(c); }

// The path is parsed as the argument, so `parse_macro_rest` starts at the `!`. For `a::b::m![x;
// 3]` it is handed `a::b::m` and reads `![x; 3]`.
Macro macro_of(Cursor& c) { return parse_macro_rest(c, parse_path(c, PathStyle::Mod)); }

TEST(Attribute, MetaSplitsIntoPathAndRawTokens) {
  struct Case {
    const char* src;
    const char* path;
    // What follows the path, with its delimiters or its `=` included: `(feature = "x")` or `=
    // "x"`. This differs from a macro's tokens, which leave the delimiters out.
    const char* tokens;
  };
  const Case cases[] = {
      {"#[test]", "test", ""},
      {"#[cfg(feature = \"x\")]", "cfg", "(feature = \"x\")"},
      {"#[doc = \"x\"]", "doc", "= \"x\""},
      {"#[rustfmt::skip]", "rustfmt :: skip", ""},
      {"#[::a::b[x y]]", ":: a :: b", "[x y]"},
      {"#[a { b }]", "a", "{ b }"},
      {"#[path = concat!(\"a\", \"b\")]", "path", "= concat!(\"a\", \"b\")"},
      {"#[unsafe(no_mangle)]", "unsafe", "(no_mangle)"},
      {"#[r#async]", "r#async", ""},
  };
  // Each source is checked twice: first that it prints back with the same tokens and spans, then,
  // from a fresh lex, that the path and the raw tokens were split at the right place. A round trip
  // alone would not notice a wrong split.
  for (const Case& tc : cases) {
    auto out = parse_and_print(tc.src, outer_of);
    EXPECT_EQ(out.error, "") << tc.src;
    EXPECT_EQ(out.printed, normalized(tc.src)) << tc.src;
    EXPECT_TRUE(out.spans_kept) << tc.src;

    auto lexed = testing::lex_source(tc.src);
    Attrs a = testing::parse_ok(lexed, outer_of);
    // Stops the test here on a wrong count, since `list[0]` below needs an element.
    ASSERT_EQ(a.list.size(), 1u) << tc.src;
    const Attribute& attr = a.list[0];
    EXPECT_EQ(attr.style, AttrStyle::Outer);
    EXPECT_FALSE(attr.bang);
    EXPECT_EQ(testing::text(to_tokens(attr.path)), normalized(tc.path)) << tc.src;
    EXPECT_EQ(testing::text(attr.tokens), normalized(tc.tokens)) << tc.src;
  }
}

// `#[$m:meta]` from a macro_rules! expansion: the meta is one invisible
// group inside the brackets; it parses as the meta and prints back grouped.
TEST(Attribute, MetaInsideAnInvisibleGroup) {
  auto meta = testing::lex_source("cfg(feature = \"x\")");
  TokenStream inner;
  // Builds the group by hand because source text cannot spell an invisible delimiter. The finished
  // input is `#` and a bracket group whose one token is this group.
  inner.push(TokenTree::group(Delim::None, meta.tokens, Span::call_site()));
  TokenStream input;
  input.push(TokenTree::punct('#', tok::Spacing::Alone, Span::call_site()));
  input.push(TokenTree::group(Delim::Bracket, inner, Span::call_site()));
  Attrs attrs = parse_all(input, Span::call_site(), outer_of);
  ASSERT_EQ(attrs.list.size(), 1u);
  const Attribute& a = attrs.list[0];
  EXPECT_TRUE(a.path.is_ident("cfg"));
  // The group is remembered on the attribute, while `path` and `tokens` hold what was inside it.
  // Printing depends on this mark to put the group back.
  EXPECT_TRUE(a.meta_group);
  EXPECT_TOKENS(a.tokens, "(feature = \"x\")");
  TokenStream printed = to_tokens(attrs);
  ASSERT_EQ(printed.size(), 2u);
  ASSERT_TRUE(printed[1].is_group(Delim::Bracket));
  const TokenStream& bracket = *printed[1].stream();
  // Exactly one token in the brackets shows that the meta was not flattened: without the group,
  // `cfg` and its parentheses would be two.
  ASSERT_EQ(bracket.size(), 1u);
  ASSERT_TRUE(bracket[0].is_group(Delim::None));
  EXPECT_TRUE(same_tokens(*bracket[0].stream(), meta.tokens));
}

TEST(Attribute, DocCommentsArriveAsDocAttributes) {
  auto lexed = testing::lex_source("/// hello\n#[inline]");
  Attrs a = testing::parse_ok(lexed, outer_of);
  ASSERT_EQ(a.list.size(), 2u);
  EXPECT_TRUE(a.list[0].path.is_ident("doc"));
  EXPECT_TRUE(a.list[1].path.is_ident("inline"));
}

TEST(Attribute, InnerAttributesComeFirstAndKeepTheirBang) {
  auto out = parse_and_print("#![allow(x)] #![deny(y)] #[a]", inner_then_outer_of);
  EXPECT_EQ(out.error, "");
  EXPECT_EQ(out.printed, normalized("#![allow(x)] #![deny(y)] #[a]"));
  EXPECT_TRUE(out.spans_kept);

  auto lexed = testing::lex_source("#![allow(x)] #[a]");
  Attrs a = testing::parse_ok(lexed, inner_then_outer_of);
  ASSERT_EQ(a.list.size(), 2u);
  EXPECT_EQ(a.list[0].style, AttrStyle::Inner);
  ASSERT_TRUE(a.list[0].bang);
  // The tokens are `#`, `!`, `[allow(x)]` and so on, so index 1 is the `!` whose span must
  // survive.
  EXPECT_EQ(a.list[0].bang->span(), lexed.tokens[1].span);
  EXPECT_EQ(a.list[1].style, AttrStyle::Outer);

  // Printing by style selects one kind.
  TokenStream outer_only;
  // The printer writes into `outer_only`. The list holds both kinds, and the inner `#![allow(x)]`
  // must be left out.
  Printer p(outer_only);
  print_attrs(p, a.list, AttrStyle::Outer);
  EXPECT_TOKENS(outer_only, "#[a]");
}

TEST(Attribute, ParsingStopsAtTheFirstNonAttribute) {
  auto lexed = testing::lex_source("#[a] # b");
  ParseState state;
  Cursor c(lexed.tokens, Span::call_site(), &state);
  List<Attribute> attrs;
  parse_outer_attrs(c, attrs);
  EXPECT_EQ(attrs.size(), 1u);
  // A `#` without brackets after it is not an attribute and must stay unread for whoever parses
  // next.
  EXPECT_TRUE(c.peek_punct("#"));
  // Inner attributes are not taken after an outer one.
  auto lexed2 = testing::lex_source("#[a] #![b]");
  Cursor c2(lexed2.tokens, Span::call_site(), &state);
  parse_inner_attrs(c2, attrs);
  // `attrs` still holds `#[a]` from the first parse, so the untouched position is what shows that
  // nothing was taken.
  EXPECT_EQ(c2.pos(), 0u);
}

TEST(Attribute, Errors) {
  struct Case {
    const char* src;
    // The number after `@` is a column counted from 1: in `#[]` the `]` is the third character,
    // hence 3.
    const char* error;
  };
  // In `#[a::]` and `#[a<T>]` the path ends at `a`, so the error is at column 4, on the `::` or
  // `<` that cannot start the rest of a meta.
  const Case cases[] = {
      // Inside the brackets, the end of input is the closing `]`.
      {"#[]", "unexpected end of input, expected identifier @ 3"},
      {"#[a b]", "expected one of: parentheses, square brackets, curly braces, `=` @ 5"},
      {"#[a = ]", "unexpected end of input, expected an expression after `=` @ 7"},
      {"#[a(x) y]", "unexpected token @ 8"},
      {"#[a::]", "expected one of: parentheses, square brackets, curly braces, `=` @ 4"},
      {"#[a<T>]", "expected one of: parentheses, square brackets, curly braces, `=` @ 4"},
      {"#[a] #![b]", "an inner attribute is not allowed here @ 6"},
  };
  for (const Case& tc : cases) EXPECT_EQ(parse_error(tc.src, outer_of), tc.error) << tc.src;
}

TEST(Visibility, Forms) {
  struct Case {
    const char* src;
    VisibilityKind kind;
    const char* path;  // of a restricted visibility
    bool in;
  };
  const Case cases[] = {
      {"", VisibilityKind::Inherited, "", false},
      {"pub", VisibilityKind::Public, "", false},
      {"pub(crate)", VisibilityKind::Restricted, "crate", false},
      {"pub(self)", VisibilityKind::Restricted, "self", false},
      {"pub(super)", VisibilityKind::Restricted, "super", false},
      {"pub(in crate::a)", VisibilityKind::Restricted, "crate :: a", true},
      {"pub(in super::super)", VisibilityKind::Restricted, "super :: super", true},
  };
  for (const Case& tc : cases) {
    auto out = parse_and_print(tc.src, vis_of);
    EXPECT_EQ(out.error, "") << tc.src;
    EXPECT_EQ(out.printed, normalized(tc.src)) << tc.src;
    EXPECT_TRUE(out.spans_kept) << tc.src;
    auto lexed = testing::lex_source(tc.src);
    Visibility vis = testing::parse_ok(lexed, vis_of);
    EXPECT_EQ(vis.kind, tc.kind) << tc.src;
    // `in` is recorded apart from the path, so `pub(crate)` and `pub(in crate)` stay
    // distinguishable when printed.
    EXPECT_EQ(vis.in_token.has_value(), tc.in) << tc.src;
    if (tc.kind == VisibilityKind::Restricted) {
      EXPECT_EQ(testing::text(to_tokens(vis.path)), normalized(tc.path)) << tc.src;
    }
  }
}

TEST(Visibility, ParenthesesThatAreNotARestrictionAreLeft) {
  // In `struct S(pub (u8, u8));` the group is the field's type.
  for (const char* src : {"pub (u8, u8)", "pub (crate::A)", "pub ()", "pub(self, x)"}) {
    // A cursor is used directly because the parentheses remain unread. `pub(self, x)` shows that a
    // leading `self` is not enough: it must be alone in the group.
    auto lexed = testing::lex_source(src);
    ParseState state;
    Cursor c(lexed.tokens, Span::call_site(), &state);
    Visibility vis = parse_visibility(c);
    EXPECT_EQ(vis.kind, VisibilityKind::Public) << src;
    EXPECT_TRUE(c.peek_group(Delim::Paren)) << src;
  }
  // Once `in` is seen the group is a restriction, so a bad path is an error and the group is no
  // longer left for a type. Column 7 is the closing parenthesis.
  EXPECT_EQ(parse_error("pub(in)", vis_of), "unexpected end of input, expected identifier @ 7");
  EXPECT_EQ(parse_error("pub(in a b)", vis_of), "unexpected token @ 10");
}

TEST(Visibility, InvisibleGroupsFromMacroRules) {
  auto lexed = testing::lex_source("pub(crate)");
  struct Case {
    TokenStream content;
    VisibilityKind kind;
  };
  TokenStream pub_only;
  // Token 0 is `pub` alone; the whole of `lexed.tokens` adds the `(crate)` group.
  pub_only.push(lexed.tokens[0]);
  Case cases[] = {
      {TokenStream(), VisibilityKind::Inherited},
      {pub_only, VisibilityKind::Public},
      {lexed.tokens, VisibilityKind::Restricted},
  };
  for (Case& tc : cases) {
    TokenStream input;
    input.push(TokenTree::group(Delim::None, tc.content, Span::call_site()));
    Visibility vis = parse_all(input, Span::call_site(), vis_of);
    EXPECT_EQ(vis.kind, tc.kind);
    // Set even for the empty group, whose kind is `Inherited`. The group was consumed, so it has
    // to be printed again, empty.
    EXPECT_TRUE(vis.group);
    TokenStream printed = to_tokens(vis);
    ASSERT_EQ(printed.size(), 1u);
    ASSERT_TRUE(printed[0].is_group(Delim::None));
    EXPECT_TRUE(same_tokens(*printed[0].stream(), tc.content));
  }
  // A group holding something else, such as a whole item, is not taken.
  auto item = testing::lex_source("pub fn f() {}");
  TokenStream input;
  input.push(TokenTree::group(Delim::None, item.tokens, Span::call_site()));
  ParseState state;
  Cursor c(input, Span::call_site(), &state);
  Visibility vis = parse_visibility(c);
  EXPECT_TRUE(vis.is_inherited());
  EXPECT_FALSE(vis.group);
  // The content starts with `pub`, yet more follows it, so the cursor must still stand before the
  // group for the item parser.
  EXPECT_EQ(c.pos(), 0u);
}

TEST(Macro, InvocationsKeepDelimiterAndTokens) {
  struct Case {
    const char* src;
    Delim delim;
    // The tokens between the delimiters; `delim` alone says which pair surrounds them.
    const char* tokens;
  };
  const Case cases[] = {
      {"m!(a, b)", Delim::Paren, "a, b"},
      {"a::b::m![x; 3]", Delim::Bracket, "x; 3"},
      {"m! { fn f() {} }", Delim::Brace, "fn f() {}"},
      {"m!()", Delim::Paren, ""},
  };
  for (const Case& tc : cases) {
    auto out = parse_and_print(tc.src, macro_of);
    EXPECT_EQ(out.error, "") << tc.src;
    EXPECT_EQ(out.printed, normalized(tc.src)) << tc.src;
    EXPECT_TRUE(out.spans_kept) << tc.src;
    auto lexed = testing::lex_source(tc.src);
    Macro mac = testing::parse_ok(lexed, macro_of);
    EXPECT_EQ(mac.delim, tc.delim) << tc.src;
    EXPECT_EQ(testing::text(mac.tokens), normalized(tc.tokens)) << tc.src;
  }
  const char* delims = "expected one of: parentheses, square brackets, curly braces";
  EXPECT_EQ(parse_error("m!x", macro_of), std::string(delims) + " @ 3");
  // At the top level no closing delimiter marks the end of input, so the position is 0, unlike the
  // `]` reported for `#[]`.
  EXPECT_EQ(parse_error("m!", macro_of),
            "unexpected end of input, " + std::string(delims) + " @ 0");
  EXPECT_EQ(parse_error("m(x)", macro_of), "expected `!` @ 2");
}

// Records the identifiers a walk meets, in order.
struct Recorder : VisitMut {
  // Grows across walks, so each tree below gets a recorder of its own.
  std::vector<std::string> seen;
  void visit_ident(Ident& id) override { seen.push_back(id.text); }
};

TEST(Attribute, WalksVisitPathsButNotRawTokens) {
  auto lexed = testing::lex_source("#[a::b(c)]");
  Attrs a = testing::parse_ok(lexed, outer_of);
  Recorder r;
  r.visit_attribute(a.list[0]);
  // `c` is missing because it sits in the raw tokens, which are not parsed into identifiers. A
  // visitor that renames through `visit_ident` therefore does not reach it.
  EXPECT_EQ(r.seen, (std::vector<std::string>{"a", "b"}));

  auto mac_lexed = testing::lex_source("m!(x)");
  Macro mac = testing::parse_ok(mac_lexed, macro_of);
  Recorder rm;
  rm.visit_macro(mac);
  EXPECT_EQ(rm.seen, (std::vector<std::string>{"m"}));

  auto vis_lexed = testing::lex_source("pub(in a::b)");
  Visibility vis = testing::parse_ok(vis_lexed, vis_of);
  Recorder rv;
  rv.visit_visibility(vis);
  // The keyword `in` is not reported, only the segments of the path.
  EXPECT_EQ(rv.seen, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace kestrel::syntax
