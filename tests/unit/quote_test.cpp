#include "rewrite/quote.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.hpp"
#include "support/token_testing.hpp"
#include "token/lexer.hpp"
#include "syntax/tree.hpp"

namespace kestrel {
namespace {

using tok::Span;
using tok::TokenStream;
using tok::TokenTree;

// Every token as `text@id` (`m` after the id for a mixed-site span), a group
// as its open delimiter, contents and close delimiter, each at its own span.
void flatten_spans(const TokenStream& ts, std::vector<std::string>& out) {
  auto at = [](Span s) { return "@" + std::to_string(s.id) + (s.mixed ? "m" : ""); };
  for (const TokenTree& t : ts) {
    switch (t.kind) {
      case tok::Kind::Group: {
        const char* d = t.delim == tok::Delim::Paren     ? "()"
                        : t.delim == tok::Delim::Bracket ? "[]"
                        : t.delim == tok::Delim::Brace   ? "{}"
                                                         : "<>";
        out.push_back(std::string(1, d[0]) + at(t.open()));
        flatten_spans(*t.stream(), out);
        out.push_back(std::string(1, d[1]) + at(t.close()));
        break;
      }
      case tok::Kind::Punct: out.push_back(std::string(1, t.ch) + at(t.span)); break;
      default: out.push_back(t.text() + at(t.span)); break;
    }
  }
}

std::string spans_of(const TokenStream& ts) {
  std::vector<std::string> parts;
  flatten_spans(ts, parts);
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : " ") + p;
  return out;
}

// The tokens with their spacing: each punct followed by `j` when joint.
std::string to_string_with_spacing(const TokenStream& ts) {
  std::string out;
  for (const TokenTree& t : ts) {
    if (t.is_group()) {
      out += "(" + to_string_with_spacing(*t.stream()) + ")";
    } else if (t.is_punct()) {
      out += std::string(1, t.ch) + (t.spacing == tok::Spacing::Joint ? "j " : " ");
    } else {
      out += t.text() + " ";
    }
  }
  return out;
}

// Tokens of `text`, every one of them at `span`.
TokenStream at_span(const char* text, Span span) { return tok::lex_at(text, span); }

struct QuoteCase {
  const char* name;
  const char* tmpl;
  const char* expected;  // compared with spacing, so `::` must come out joint
};

TEST(Quote, TemplatesWithoutPlaceholders) {
  const std::vector<QuoteCase> cases = {
      {"path", "::core::pin::Pin<Box<u8>>", "::core::pin::Pin<Box<u8>>"},
      {"arrow and fat arrow", "fn f() -> u8 { match x { _ => 1 } }",
       "fn f() -> u8 { match x { _ => 1 } }"},
      {"lifetime", "dyn Future + 'kestrel", "dyn Future + 'kestrel"},
      {"separated punctuation stays apart", "a : : b", "a : : b"},
      {"outer attribute", "#[must_use] fn f();", "#[must_use] fn f();"},
      {"inner attribute first", "#![allow(unused)] x", "#![allow(unused)] x"},
      // The leading space keeps the expected text from lexing as a shebang line.
      {"bare bang after pound", "#! x", " #! x"},
      {"pound before a literal or group", "#\"s\" #(a)", "#\"s\" #(a)"},
      {"pound and identifier apart", "# name", "# name"},
      {"raw identifier after pound", "#r#name", "# r#name"},
      {"empty", "", ""},
  };
  for (const QuoteCase& c : cases) {
    EXPECT_TOKENS_SPACING(quote(c.tmpl), c.expected) << c.name;
  }
}

TEST(Quote, PlaceholdersAreReplacedEverywhere) {
  const TokenStream name = tok::lex_text("get");
  const TokenStream ret = tok::lex_text("Option<&'a str>");
  const TokenStream empty;
  // An argument's last `>` stays alone: it came from a stream of its own.
  const std::vector<QuoteCase> cases = {
      {"top level", "fn #name() -> #ret;", "fn get() -> Option<&'a str> ;"},
      {"inside nested groups", "{ (#name, [#ret]) }", "{ (get, [Option<&'a str>]) }"},
      {"used twice", "#name #name", "get get"},
      {"next to punctuation", "self.#name::<#ret>()", "self.get::<Option<&'a str> >()"},
      {"empty argument", "a #empty b", "a b"},
      {"in an attribute", "#[doc = #name]", "#[doc = get]"},
  };
  for (const QuoteCase& c : cases) {
    EXPECT_TOKENS_SPACING(quote(c.tmpl, {{"name", name}, {"ret", ret}, {"empty", empty}}),
                          c.expected)
        << c.name;
  }
}

// A template punctuation character right before a placeholder must not
// glue to the argument's first token.
TEST(Quote, PunctuationBeforePlaceholderIsAlone) {
  const TokenStream ty = tok::lex_text("&str");
  TokenStream out = quote("&#ty", {{"ty", ty}});
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].spacing, tok::Spacing::Alone);
  EXPECT_TOKENS_SPACING(out, "& &str");

  // Between two template characters the spacing is what the text spells.
  EXPECT_TOKENS_SPACING(quote("&&#ty", {{"ty", ty}}), "&& &str");
}

TEST(Quote, TemplateTokensTakeTheGivenSpanArgumentsKeepTheirs) {
  const Span arg_span{7, false};
  const TokenStream ret = at_span("(u8)", arg_span);
  EXPECT_EQ(spans_of(quote("f(x) -> #ret { 'a }", {{"ret", ret}}, Span{3, true})),
            "f@3m (@3m x@3m )@3m -@3m >@3m (@7 u8@7 )@7 {@3m '@3m a@3m }@3m");
  // Templates without any `#` take a shorter path; the spans are the same.
  EXPECT_EQ(spans_of(quote("a::b<'c>(x)", {}, Span{2, false})),
            "a@2 :@2 :@2 b@2 <@2 '@2 c@2 >@2 (@2 x@2 )@2");
  // The whole span of a group follows its delimiters.
  TokenStream grouped = quote("[x]", {}, Span{4, false});
  ASSERT_EQ(grouped.size(), 1u);
  EXPECT_EQ(grouped[0].span, (Span{4, false}));
  // Without a span argument every token is at the call site.
  EXPECT_EQ(spans_of(quote("::x(#ret)", {{"ret", ret}})), ":@0 :@0 x@0 (@0 (@7 u8@7 )@7 )@0");
}

TEST(Quote, NodesArePrintedIntoArguments) {
  syntax::Ident id("name", Span{9, false});
  syntax::Lifetime lt = syntax::Lifetime::at("life0", Span{5, false});
  TokenStream out = quote("fn #f<#lt>()", {quote_node("f", id), quote_node("lt", lt)});
  EXPECT_TOKENS_SPACING(out, "fn name<'life0>()");
  EXPECT_EQ(spans_of(out), "fn@0 name@9 <@0 '@5 life0@5 >@0 (@0 )@0");
}

TEST(Quote, TemplateBugsAreInternalErrors) {
  try {
    quote("fn #missing()", {{"other", TokenStream()}});
    FAIL() << "expected an internal error";
  } catch (const InternalError& e) {
    EXPECT_EQ(e.message, "template names no argument `missing`: `fn #missing()`");
  }
  EXPECT_THROW(quote("fn f( {"), InternalError);
  EXPECT_THROW(quote("#[doc = #x", {{"x", TokenStream()}}), InternalError);
}

// Within a call scope a template is lexed once and reused; every use must
// still get its own span and its own arguments, exactly as without a scope.
TEST(Quote, CallScopeGivesTheSameTokensAsFreshLexing) {
  const char* tmpl = "#[a] fn f(&#x) -> #y { #x :: #y } #!q #z";
  const TokenStream x = at_span("u8", Span{7, false});
  const TokenStream y = at_span("(i8)", Span{8, false});
  const TokenStream z = at_span("'w", Span{9, false});
  auto use = [&](Span span) {
    return spans_of(quote(tmpl, {{"x", x}, {"y", y}, {"z", z}}, span)) + " | " +
           to_string_with_spacing(quote(tmpl, {{"x", y}, {"y", x}, {"z", z}}, span));
  };
  const std::string fresh_a = use(Span{3, false});
  const std::string fresh_b = use(Span{4, true});
  QuoteCallScope scope;
  EXPECT_EQ(use(Span{3, false}), fresh_a);
  EXPECT_EQ(use(Span{4, true}), fresh_b);
  EXPECT_EQ(use(Span{3, false}), fresh_a);
  {
    QuoteCallScope inner;
    EXPECT_EQ(use(Span{4, true}), fresh_b);
  }
  EXPECT_EQ(use(Span{4, true}), fresh_b);
}

}  // namespace
}  // namespace kestrel
