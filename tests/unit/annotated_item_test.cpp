// The annotated item: which items are accepted, the errors for the others
// and where they point, and printing an untouched item back token for token.
#include "rewrite/annotated_item.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.hpp"
#include "bridge/entry.hpp"
#include "support/source_testing.hpp"
#include "support/token_testing.hpp"
#include "syntax/tree.hpp"
#include "token/lexer.hpp"
#include "token/print.hpp"
#include "token/source_map.hpp"

namespace kestrel {
namespace {

using tok::Span;
using tok::TokenStream;
using tok::TokenTree;

using tok::Source;

// Every token's text and spans (a group's whole, open and close spans), for
// comparing two streams span for span as well as token for token.
void spans(const TokenStream& ts, std::vector<std::string>& out) {
  for (const TokenTree& t : ts) {
    std::string s = std::to_string(t.span.id) + (t.span.mixed ? "m" : "");
    if (t.is_group()) {
      out.push_back("group@" + s + "/" + std::to_string(t.open().id) + "/" +
                    std::to_string(t.close().id));
      spans(*t.stream(), out);
      out.push_back("end");
    } else {
      out.push_back((t.is_punct() ? std::string(1, t.ch) : t.text().str()) + "@" + s);
    }
  }
}

std::vector<std::string> spans(const TokenStream& ts) {
  std::vector<std::string> out;
  spans(ts, out);
  return out;
}

TokenStream printed(const AnnotatedItem& item) {
  TokenStream out;
  print_item(item, out);
  return out;
}

// The parsed item, or an empty one after reporting the error as a failure.
AnnotatedItem parse_or_fail(const TokenStream& ts) {
  try {
    return parse_annotated_item(ts);
  } catch (const Error& e) {
    ADD_FAILURE() << "error: " << e.message;
  } catch (const InternalError& e) {
    ADD_FAILURE() << "internal error: " << e.message;
  }
  return AnnotatedItem();
}

struct FailureCase {
  const char* item;
  const char* message;
  const char* at;  // where both ends of the error's span range must be
};

constexpr char kFour[] = "expected one of: `unsafe`, `pub`, `trait`, `impl`";
constexpr char kThree[] = "expected one of: `pub`, `trait`, `impl`";

TEST(ParseItem, RejectedItemsReportTheirMessageAtTheirSpan) {
  const std::vector<FailureCase> cases = {
      // Neither a trait nor an impl: the first token after the attributes.
      {"struct S;", kFour, "1:1-1:7"},
      {"fn f() {}", kFour, "1:1-1:3"},
      {"enum E {}", kFour, "1:1-1:5"},
      {"mod m {}", kFour, "1:1-1:4"},
      {"default impl Tr for S {}", kFour, "1:1-1:8"},
      {"auto trait T {}", kFour, "1:1-1:5"},
      {"r#trait T {}", kFour, "1:1-1:8"},  // a raw identifier is no keyword
      {"#[doc = \"a\"] #[cfg(x)] struct S;", kFour, "1:24-1:30"},
      {"/// doc\nstruct S;", kFour, "2:1-2:7"},
      {"{ trait T {} }", kFour, "1:1-1:2"},  // a group: its open delimiter
      // After `unsafe`, `unsafe` is not listed and the next token is blamed.
      {"unsafe fn f() {}", kThree, "1:8-1:10"},
      {"unsafe auto trait T {}", kThree, "1:8-1:12"},
      {"unsafe unsafe impl Tr for S {}", kThree, "1:8-1:14"},
      {"#[doc = \"a\"] unsafe extern \"C\" fn f() {}", kThree, "1:21-1:27"},
      // Nothing to look at: the call site.
      {"", "unexpected end of input, expected one of: `unsafe`, `pub`, `trait`, `impl`",
       "call site"},
      {"#[doc = \"a\"]",
       "unexpected end of input, expected one of: `unsafe`, `pub`, `trait`, `impl`", "call site"},
      {"unsafe", "unexpected end of input, expected one of: `pub`, `trait`, `impl`", "call site"},
      // `pub` goes to the trait parser, which wants `trait` next.
      {"pub struct S;", "expected `trait`", "1:5-1:11"},
      {"pub fn f() {}", "expected `trait`", "1:5-1:7"},
      {"pub(crate) struct S;", "expected `trait`", "1:12-1:18"},
      {"pub impl Tr for S {}", "expected `trait`", "1:5-1:9"},
      // A trait alias has no body.
      {"trait A = B;", "expected curly braces", "1:9-1:10"},
      // An inherent impl.
      {"impl S {}", "expected a trait impl", "call site"},
      {"impl<T> S<T> where T: Clone { async fn f(&self) {} }", "expected a trait impl",
       "call site"},
      {"#[doc = \"a\"] unsafe impl S {}", "expected a trait impl", "call site"},
      // A malformed attribute fails the parse with the attribute parser's
      // error, before the item is looked at.
      {"#[] trait T {}", "unexpected end of input, expected identifier", "1:3-1:4"},
      {"#[doc = \"a\"] #[=] impl Tr for S {}", "expected identifier", "1:16-1:17"},
      {"#![doc = \"a\"] trait T {}", "an inner attribute is not allowed here", "1:1-1:2"},
      // Tokens after a complete item: the first of them, a group as a whole.
      {"trait T {} ;", "unexpected token", "1:12-1:13"},
      {"impl Tr for S {} {} x", "unexpected token", "1:18-1:20"},
      {"trait T {} #[doc = \"a\"]", "unexpected token", "1:12-1:13"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.item);
    Source src(c.item);
    try {
      parse_annotated_item(src.tokens);
      ADD_FAILURE() << "parsed";
    } catch (const Error& e) {
      EXPECT_EQ(e.message, c.message);
      EXPECT_EQ(src.range(e.start), c.at);
      EXPECT_EQ(src.range(e.end), c.at);
    } catch (const InternalError& e) {
      ADD_FAILURE() << "internal error: " << e.message;
    }
  }
}

// Items without async fn print back as they came in, every token with its
// own span. Spacing is not compared: the printer writes a single-character
// punctuation alone where the lexer saw another one right after it (`>>`
// closing two generic lists, `&'a`), which rustc reads the same way.
TEST(ParseItem, ItemsComeBackTokenForToken) {
  struct Case {
    const char* item;
    bool is_trait;
  };
  const Case cases[] = {
      {"trait T {}", true},
      {"pub trait Store<K, V = u8, const N: usize>: Clone + Send + 'static"
       " where K: Eq + ::core::hash::Hash, for<'a> &'a V: Into<u8> {"
       " type Value: Clone where Self: Sized; type Def = u8;"
       " const LIMIT: usize; const START: u8 = 1;"
       " fn get(&self, key: &K) -> Option<&V>;"
       " fn len(&self) -> usize { let n = N; n * 2 }"
       " async fn load(&mut self, key: K) -> V;"
       " async fn has(&self) -> bool { self.len() > 0 }"
       " mac!(x); }",
       true},
      {"pub(crate) unsafe trait Raw { unsafe fn raw(self: Box<Self>) -> *const u8; }", true},
      {"unsafe trait U {}", true},
      {"/// Documented.\n#[allow(dead_code)] #[cfg(all())] trait D { /// Member.\n fn f(); }",
       true},
      {"trait G<'a, T: ?Sized + 'a> where T: 'a { fn g<'b>(&'b self, t: &'a T) -> &'b T; }", true},
      {"trait Members { pub fn vis(); default fn def(); const C<T>: u8; }", true},
      {"impl Tr for S {}", false},
      {"impl !Send for S {}", false},
      {"unsafe impl Send for S {}", false},
      {"impl<T> Tr for T where T: Clone {}", false},
      {"impl<'a, T: Clone + 'a> Store<T> for Mem<'a, T> where T: Eq {"
       " type Value = T; type Fut = impl Sized; const LIMIT: usize = 4;"
       " fn get(&self, key: &T) -> Option<&T> { self.map.get(key) }"
       " async fn load(&mut self, key: T) -> T { key }"
       " async fn bodiless(&self); const NOVALUE: u8; type NoType;"
       " mac!{} }",
       false},
      {"/// Documented.\n#[allow(unused)] impl crate::m::Tr<u8> for (u8, &str) { fn f() {} }",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Source src(c.item);
    AnnotatedItem item = parse_or_fail(src.tokens);
    if (!item.trait_def && !item.impl_block) continue;
    EXPECT_EQ(item.trait_def != nullptr, c.is_trait);
    EXPECT_EQ(item.impl_block != nullptr, !c.is_trait);
    TokenStream out = printed(item);
    std::string diff;
    EXPECT_TRUE(tok::same_tokens(out, src.tokens, &diff)) << diff;
    EXPECT_EQ(spans(out), spans(src.tokens));
  }
}

TEST(ParseItem, ShapeOfTheParsedItem) {
  {
    Source src("/// a\n#[doc = \"b\"] pub(crate) unsafe trait T: Sync { fn f(); }");
    AnnotatedItem item = parse_or_fail(src.tokens);
    ASSERT_TRUE(item.trait_def);
    const syntax::ItemTrait& t = *item.trait_def;
    EXPECT_EQ(t.attrs.size(), 2u);
    EXPECT_FALSE(t.vis.is_inherited());
    EXPECT_TRUE(t.unsafety.has_value());
    EXPECT_EQ(t.ident.text, "T");
    EXPECT_EQ(t.supertraits.size(), 1u);
    EXPECT_EQ(t.items.size(), 1u);
  }
  {
    // A bodiless function in an impl block is a raw-token member, not an error.
    Source src("unsafe impl !Tr for S { async fn f(&self); fn g(&self) {} }");
    AnnotatedItem item = parse_or_fail(src.tokens);
    ASSERT_TRUE(item.impl_block);
    const syntax::ItemImpl& i = *item.impl_block;
    EXPECT_TRUE(i.unsafety.has_value());
    ASSERT_TRUE(i.trait_.has_value());
    EXPECT_TRUE(i.trait_->bang.has_value());
    ASSERT_EQ(i.items.size(), 2u);
    EXPECT_EQ(i.items[0]->kind, syntax::ImplItemKind::Raw);
    EXPECT_EQ(i.items[1]->kind, syntax::ImplItemKind::Fn);
  }
}

// The body's inner attributes do not survive; the outer ones keep their
// order and come first.
TEST(ParseItem, InnerAttributesOfTheBodyAreDropped) {
  struct Case {
    const char* item;
    const char* expected;
  };
  const Case cases[] = {
      {"#[doc = \"a\"] #[doc = \"b\"] trait T {}", "#[doc = \"a\"] #[doc = \"b\"] trait T {}"},
      {"trait T { #![doc = \"x\"] async fn f(&self); }", "trait T { async fn f(&self); }"},
      {"#[doc = \"a\"] trait T { #![allow(x)] #![doc = \"y\"] }", "#[doc = \"a\"] trait T {}"},
      {"#[cfg(all())] impl Tr for S { #![allow(x)] fn f() {} }",
       "#[cfg(all())] impl Tr for S { fn f() {} }"},
      {"/// a\nimpl Tr for S {\n//! inner doc\n}", "#[doc = \" a\"] impl Tr for S {}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Source src(c.item);
    AnnotatedItem item = parse_or_fail(src.tokens);
    ASSERT_TRUE(item.trait_def || item.impl_block);
    const auto& attrs = item.trait_def ? item.trait_def->attrs : item.impl_block->attrs;
    for (const syntax::Attribute& a : attrs) EXPECT_EQ(a.style, syntax::AttrStyle::Outer);
    EXPECT_TOKENS_SPACING(printed(item), c.expected);
  }
}

// Tokens [from, to) of `ts` moved into an invisible group, as a
// declarative macro passes a `$vis:vis` fragment on.
TokenStream wrap_invisible(const TokenStream& ts, size_t from, size_t to, Span span) {
  TokenStream out;
  TokenStream inner;
  for (size_t i = 0; i < ts.size(); ++i) {
    if (i >= from && i < to) {
      inner.push(ts[i]);
      if (i + 1 == to) out.push(TokenTree::group(tok::Delim::None, std::move(inner), span));
    } else {
      if (i == from && from == to) {
        out.push(TokenTree::group(tok::Delim::None, TokenStream(), span));
      }
      out.push(ts[i]);
    }
  }
  return out;
}

// `#[kestrel] $vis trait T { ... }` inside a macro: the visibility arrives
// as an invisible group, empty when none was written, and counts as `pub`.
TEST(ParseItem, VisibilityFromAMacroFragment) {
  const Span group_span{900, false};
  struct Case {
    const char* item;
    size_t from, to;      // the tokens that the invisible group holds
    const char* message;  // nullptr: parses and prints back unchanged
    const char* at;
  };
  const Case cases[] = {
      {"pub trait T {}", 0, 1, nullptr, ""},
      {"trait T {}", 0, 0, nullptr, ""},
      {"pub(crate) unsafe trait T { fn f(&self); }", 0, 2, nullptr, ""},
      {"#[doc = \"a\"] pub trait T {}", 2, 3, nullptr, ""},
      {"pub struct S;", 0, 1, "expected `trait`", "1:5-1:11"},
      {"impl Tr for S {}", 0, 0, "expected `trait`", "1:1-1:5"},
      // Only a visibility is seen through; another fragment is blamed whole.
      {"u8 trait T {}", 0, 1, kFour, "the group"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Source src(c.item);
    TokenStream in = wrap_invisible(src.tokens, c.from, c.to, group_span);
    if (c.message == nullptr) {
      AnnotatedItem item = parse_or_fail(in);
      ASSERT_TRUE(item.trait_def);
      TokenStream out = printed(item);
      std::string diff;
      EXPECT_TRUE(tok::same_tokens(out, in, &diff)) << diff;
      EXPECT_EQ(spans(out), spans(in));
      continue;
    }
    try {
      parse_annotated_item(in);
      ADD_FAILURE() << "parsed";
    } catch (const Error& e) {
      EXPECT_EQ(e.message, c.message);
      EXPECT_EQ(e.start == group_span ? "the group" : src.range(e.start), c.at);
    }
  }
}

// The entry turns an item error into one compile error and otherwise
// returns the printed item.
TEST(ParseItem, ThroughTheEntryFunction) {
  Source bad("#[doc = \"a\"] struct S;");
  TokenStream out = kestrel(TokenStream(), bad.tokens);
  EXPECT_TOKENS(out, std::string("::core::compile_error! { \"") + kFour + "\" }");
  ASSERT_EQ(out.size(), 8u);
  EXPECT_EQ(bad.range(out[0].span), "1:14-1:20");
  EXPECT_EQ(bad.range(out[7].span), "1:14-1:20");

  Source inherent("impl S { async fn f(&self) {} }");
  out = kestrel(tok::lex_text("?Send"), inherent.tokens);
  EXPECT_TOKENS(out, "::core::compile_error! { \"expected a trait impl\" }");
  ASSERT_EQ(out.size(), 8u);
  EXPECT_TRUE(out[0].span.is_call_site());
  EXPECT_TRUE(out[7].span.is_call_site());

  Source good("#[doc = \"a\"] unsafe impl Tr for S { #![allow(x)] fn f() {} }");
  EXPECT_TOKENS_SPACING(kestrel(TokenStream(), good.tokens),
                        "#[doc = \"a\"] unsafe impl Tr for S { fn f() {} }");
}

TEST(ParseItem, PrintingAnEmptyItemIsAnInternalError) {
  TokenStream out;
  EXPECT_THROW(print_item(AnnotatedItem(), out), InternalError);
}

}  // namespace
}  // namespace kestrel
