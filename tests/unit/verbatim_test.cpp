// Impl functions written with `;` for a body: parsing all five parts,
// rejecting other raw-token members, and printing back.
#include "rewrite/verbatim.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.hpp"
#include "rewrite/annotated_item.hpp"
#include "support/token_testing.hpp"
#include "token/lexer.hpp"
#include "token/source_map.hpp"

namespace kestrel {
namespace {

using tok::Span;
using tok::TokenStream;
using tok::TokenTree;

// Checks that an impl function ending in `;` splits into attributes, visibility, `default`,
// signature and semicolon, and that printing those parts gives the tokens back. Text is lexed
// against a caller's span table and parsed, and the result is printed into a fresh stream. That
// stream is compared twice, by token text and by span ids, since a token rebuilt at another
// position would still have the right text. The last test reaches the same parts through the impl
// parser.
TokenStream printed(const VerbatimFn& f) {
  TokenStream out;
  syntax::Printer p(out);
  print(p, f);
  return out;
}

// Token texts with span ids, groups with their three spans, in order.
void spans(const TokenStream& ts, std::vector<std::string>& out) {
  for (const TokenTree& t : ts) {
    std::string s = "@" + std::to_string(t.span.id);
    if (t.is_group()) {
      // A group with ids 7, 8 and 9 gives `group@7/8/9`. The delimiter kind is not recorded, nor
      // is a punctuation's spacing, so the token comparisons have to cover those.
      out.push_back("group" + s + "/" + std::to_string(t.open().id) + "/" +
                    std::to_string(t.close().id));
      spans(*t.stream(), out);
      // Without this marker `(a) b` and `(a b)` would flatten to the same list when their ids
      // match.
      out.push_back("end");
    } else {
      out.push_back((t.is_punct() ? std::string(1, t.ch) : t.text().str()) + s);
    }
  }
}

std::vector<std::string> spans(const TokenStream& ts) {
  std::vector<std::string> out;
  spans(ts, out);
  return out;
}

TokenStream lex_with_spans(const std::string& text, tok::SpanTable& table) {
  TokenStream ts;
  tok::LexError err;
  // A fatal ASSERT needs a void function, so a lexing failure is recorded here and the test
  // carries on with whatever `ts` holds.
  EXPECT_TRUE(tok::lex(text, table, ts, err)) << err.message;
  return ts;
}

TEST(VerbatimFn, AllFivePartsParseAndPrintBack) {
  tok::SpanTable table;
  const std::string text = "#[doc = \"x\"] pub default async fn f(&self) -> u8;";
  TokenStream in = lex_with_spans(text, table);
  VerbatimFn f = parse_verbatim_fn(in);
  ASSERT_EQ(f.attrs.size(), 1u);
  ASSERT_EQ(f.attrs[0].path.segments.size(), 1u);
  EXPECT_EQ(f.attrs[0].path.segments[0].ident.text, "doc");
  EXPECT_EQ(f.vis.kind, syntax::VisibilityKind::Public);
  ASSERT_TRUE(f.defaultness.has_value());
  // Columns count from 1: the attribute takes 1 to 12, `pub` 14 to 16, so `default` starts at 18.
  EXPECT_EQ(table.range(f.defaultness->span()).start.column, 18u);
  EXPECT_TRUE(f.sig.asyncness.has_value());
  EXPECT_EQ(f.sig.ident.text, "f");
  EXPECT_EQ(f.sig.inputs.size(), 1u);
  // The text is one line ending in `;`, so its length is also the column of that last character.
  EXPECT_EQ(table.range(f.semi.span()).start.column, text.size());

  TokenStream out = printed(f);
  EXPECT_TOKENS_SPACING(out, text);
  EXPECT_EQ(spans(out), spans(in));
}

// What the expansion does with one: attributes appended after the user's,
// a changed signature, and the `;` still last.
TEST(VerbatimFn, PrintsAttributesInOrderAndTheSignatureAsChanged) {
  VerbatimFn f =
      parse_verbatim_fn(tok::lex_text("#[doc = \"x\"] default async fn f(&self) -> u8;"));
  syntax::List<syntax::Attribute> added = syntax::parse_all(
      tok::lex_text("#[doc = \"added\"]"), Span::call_site(), [](syntax::Cursor& c) {
        syntax::List<syntax::Attribute> attrs;
        syntax::parse_outer_attrs(c, attrs);
        return attrs;
      });
  ASSERT_EQ(added.size(), 1u);
  f.attrs.push_back(std::move(added[0]));
  // Dropping the optional removes the `async` keyword from the output; the rename below changes
  // only the text of the identifier.
  f.sig.asyncness.reset();
  f.sig.ident.text = "g";
  EXPECT_TOKENS_SPACING(printed(f), "#[doc = \"x\"] #[doc = \"added\"] default fn g(&self) -> u8;");
}

TEST(VerbatimFn, FunctionFormsRoundTrip) {
  const char* cases[] = {
      "async fn f(&self);",
      "fn f(&self);",
      "/// Doc.\n#[inline] fn f() -> impl Sized;",
      "pub(crate) unsafe extern \"C\" fn f<T: Clone>(x: T) -> T where T: Send;",
      "pub(in crate::m) const unsafe fn f<'a>(&'a mut self, (a, b): (u8, u8));",
      "default async unsafe fn f(self: Box<Self>, _: &str) -> Result<(), ()>;",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    tok::SpanTable table;
    TokenStream in = lex_with_spans(text, table);
    // Declared outside the `try` because the checks after it still need the parsed value.
    VerbatimFn f;
    try {
      f = parse_verbatim_fn(in);
    } catch (const Error& e) {
      ADD_FAILURE() << "error: " << e.message;
      continue;
    }
    // Spacing is the printer's: `>` before `,` comes out alone, which
    // rustc reads the same way.
    TokenStream out = printed(f);
    EXPECT_TOKENS(out, text);
    EXPECT_EQ(spans(out), spans(in));
  }
}

// Other raw-token members, and functions that are not written with `;`.
TEST(VerbatimFn, OtherMembersDoNotParse) {
  struct Case {
    const char* member;
    const char* message;
    unsigned column;  // 0: the call site
  };
  // `const` can also begin a function, so that case fails only at `X`, column 7, while `type` is
  // refused at column 1.
  const Case cases[] = {
      {"const X: u8;", "expected `fn`", 7},
      {"type T;", "expected `fn`", 1},
      {"#[doc = \"x\"] type T: Clone;", "expected `fn`", 14},
      {"fn f() {}", "expected `;`", 8},
      {"fn f()", "unexpected end of input, expected `;`", 0},
      {"fn f(); x", "unexpected token", 9},
      {"fn f();;", "unexpected token", 8},
      {"default default fn f();", "expected `fn`", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    tok::SpanTable table;
    TokenStream in = lex_with_spans(c.member, table);
    try {
      parse_verbatim_fn(in);
      // Without this a member that parsed by mistake would pass unnoticed.
      ADD_FAILURE() << "parsed";
    } catch (const Error& e) {
      EXPECT_EQ(e.message, c.message);
      if (c.column == 0) {
        // When the input runs out there is no token left to point at.
        EXPECT_TRUE(e.start.is_call_site());
      } else {
        EXPECT_EQ(table.range(e.start).start.column, c.column);
      }
    }
  }
}

// The impl parser keeps the parts of a function written with `;` beside the
// member's tokens, and they print back to those tokens; other raw-token
// members have no parts.
TEST(VerbatimFn, TheImplParserKeepsTheParts) {
  tok::SpanTable table;
  const std::string text =
      "impl T for S { #[doc = \"x\"] pub default async fn f(&self) -> u8; const X: u8; "
      "type A; fn g<U>(u: U) where U: Send; }";
  kestrel::AnnotatedItem item = parse_annotated_item(lex_with_spans(text, table));
  const auto& members = item.impl_block->items;
  // Fatal, because `has_parts` is indexed by member below and has four entries.
  ASSERT_EQ(members.size(), 4u);
  const bool has_parts[] = {true, false, false, true};
  for (size_t i = 0; i < members.size(); ++i) {
    SCOPED_TRACE(i);
    const auto* raw = syntax::node_as<syntax::ImplItemRaw>(*members[i]);
    ASSERT_NE(raw, nullptr);
    // Stops the test on a mismatch, so the skip below passes over only members expected to have no
    // parts.
    ASSERT_EQ(raw->fn != nullptr, has_parts[i]);
    if (!raw->fn) continue;
    // The attribute of the first member is held by its parsed function, not by the raw node.
    EXPECT_TRUE(raw->attrs.empty());
    const TokenStream out = printed(*raw->fn);
    EXPECT_EQ(spans(out), spans(raw->tokens));
  }
  // Both dereferences rely on the loop having asserted that member 0 is a raw item with parts.
  const VerbatimFn& f = *syntax::node_as<syntax::ImplItemRaw>(*members[0])->fn;
  ASSERT_EQ(f.attrs.size(), 1u);
  EXPECT_EQ(f.vis.kind, syntax::VisibilityKind::Public);
  ASSERT_TRUE(f.defaultness.has_value());
  EXPECT_TRUE(f.sig.asyncness.has_value());
  EXPECT_EQ(f.sig.ident.text, "f");
}

}  // namespace
}  // namespace kestrel
