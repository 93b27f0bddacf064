// The entry function, the compile-error form of an error, and the C
// function the Rust bridge calls.
#include "lib.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge.hpp"
#include "entry.hpp"
#include "support/token_testing.hpp"
#include "token/wire.hpp"

namespace kestrel {
namespace {

using tok::lex_text;
using tok::Span;
using tok::TokenStream;

const char kArgsMessage[] = "expected #[kestrel] or #[kestrel(?Send)]";

// Checks that `ts` is exactly `::core::compile_error! { "<literal>" }` with
// the path at `start` and the braces and literal at `end`.
void expect_compile_error(const TokenStream& ts, const std::string& literal, Span start, Span end) {
  EXPECT_TOKENS_SPACING(ts, ":: core :: compile_error ! { " + literal + " }");
  ASSERT_EQ(ts.size(), 8u);
  // `::` is a joint `:` then an alone one; the `!` stands alone.
  EXPECT_EQ(ts[0].spacing, tok::Spacing::Joint);
  EXPECT_EQ(ts[1].spacing, tok::Spacing::Alone);
  EXPECT_EQ(ts[3].spacing, tok::Spacing::Joint);
  EXPECT_EQ(ts[4].spacing, tok::Spacing::Alone);
  EXPECT_EQ(ts[6].spacing, tok::Spacing::Alone);
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(ts[i].span, start) << "token " << i;
  const tok::TokenTree& braces = ts[7];
  EXPECT_EQ(braces.span, end);
  EXPECT_EQ(braces.open, end);
  EXPECT_EQ(braces.close, end);
  ASSERT_EQ(braces.stream->size(), 1u);
  EXPECT_EQ((*braces.stream)[0].text, literal);
  EXPECT_EQ((*braces.stream)[0].span, end);
}

TEST(ErrorToTokens, PathAtTheStartBracesAndMessageAtTheEnd) {
  expect_compile_error(error_to_tokens(Error("unexpected token", Span{3}, Span{7, true})),
                       "\"unexpected token\"", Span{3}, Span{7, true});
  expect_compile_error(error_to_tokens(Error("expected `Send`", Span{9})), "\"expected `Send`\"",
                       Span{9}, Span{9});
}

TEST(ErrorToTokens, MessageIsEscapedAsARustString) {
  struct Case {
    std::string message;
    std::string literal;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\b", "\"a\\\\b\""},
      {"line\nnext\ttab\rcr", "\"line\\nnext\\ttab\\rcr\""},
      {std::string("nul\0byte", 8), "\"nul\\0byte\""},
      {"bell\x07 del\x7f", "\"bell\\u{7} del\\u{7f}\""},
      {"caf\xC3\xA9 \xE2\x86\x92 `x`", "\"caf\xC3\xA9 \xE2\x86\x92 `x`\""},  // UTF-8 kept
  };
  for (const Case& c : cases) {
    TokenStream ts = error_to_tokens(Error(c.message, Span{}));
    ASSERT_EQ(ts.size(), 8u);
    EXPECT_EQ((*ts[7].stream)[0].text, c.literal) << "message: " << c.message;
    // The literal must lex back as one string literal token.
    TokenStream relexed = lex_text(c.literal);
    ASSERT_EQ(relexed.size(), 1u) << c.literal;
    EXPECT_TRUE(relexed[0].is_literal());
  }
}

TEST(Entry, BadArgumentHidesTheItemEvenWhenTheItemIsBad) {
  const char* items[] = {"trait T { async fn f(&self); }", "struct S;", "= = 1 nonsense", ""};
  for (const char* item : items) {
    SCOPED_TRACE(item);
    TokenStream out = kestrel(lex_text("Send"), lex_text(item));
    std::string literal = std::string("\"") + kArgsMessage + "\"";
    expect_compile_error(out, literal, Span::call_site(), Span::call_site());
  }
}

// A trait without async fn comes back token for token, each token with its
// own span; and the same input gives the same output on every call.
TEST(Entry, ItemWithoutAsyncFnComesBackWithItsSpans) {
  const char* src = "#[doc = \"x\"] pub trait Store: Send { fn get(&self, k: &str) -> u8; }";
  for (const char* args : {"", "?Send"}) {
    SCOPED_TRACE(args);
    TokenStream item = lex_text(src);
    TokenStream first = kestrel(lex_text(args), item);
    EXPECT_TOKENS_SPACING(first, src);
    ASSERT_EQ(first.size(), item.size());
    for (size_t i = 0; i < item.size(); ++i) EXPECT_EQ(first[i].span, item[i].span) << i;
    TokenStream second = kestrel(lex_text(args), item);
    std::string diff;
    EXPECT_TRUE(tok::same_tokens(first, second, &diff, true)) << diff;
  }
}

TEST(Entry, ExpandCallThrowsTheErrorItself) {
  try {
    expand_call(lex_text("?Sync"), lex_text("trait T {}"));
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message, kArgsMessage);
    EXPECT_TRUE(e.start.is_call_site());
  }
}

TEST(Entry, TokensAfterTheItemAreAnUnexpectedToken) {
  TokenStream ts = lex_text("trait T {} ; {} x");
  struct Case {
    size_t consumed;
    bool error;
  };
  for (Case c : {Case{3, true}, Case{4, true}, Case{5, true}, Case{6, false}}) {
    try {
      expect_item_end(ts, c.consumed);
      EXPECT_FALSE(c.error) << "consumed " << c.consumed;
    } catch (const Error& e) {
      EXPECT_TRUE(c.error) << "consumed " << c.consumed;
      EXPECT_EQ(e.message, "unexpected token");
      EXPECT_EQ(e.start, ts[c.consumed].span);
      EXPECT_EQ(e.end, ts[c.consumed].span);
    }
  }
}

// The C function: one request with both streams, a reply to decode and
// free, and a failure status with a message instead of an exception.
std::vector<uint8_t> request(const TokenStream& args, const TokenStream& item) {
  std::vector<uint8_t> buf;
  tok::encode_stream(args, tok::GroupSpans::All, buf);
  tok::encode_stream(item, tok::GroupSpans::All, buf);
  return buf;
}

TEST(Bridge, ReplyHoldsTheOutputStream) {
  std::vector<uint8_t> req = request(lex_text("?Send"), lex_text("trait T { fn f(); }"));
  KestrelReply reply{};
  ASSERT_EQ(kestrel_bridge_expand(req.data(), req.size(), kKestrelCallerStack, &reply), kKestrelOk);
  tok::WireReader reader(reply.data, reply.len);
  TokenStream out = reader.read_stream();
  EXPECT_TRUE(reader.at_end());
  kestrel_bridge_free(reply.owner);
  EXPECT_TOKENS_SPACING(out, "trait T { fn f(); }");
}

TEST(Bridge, ArgumentErrorIsAnOrdinaryReply) {
  std::vector<uint8_t> req = request(lex_text("Send"), lex_text("trait T {}"));
  KestrelReply reply{};
  ASSERT_EQ(kestrel_bridge_expand(req.data(), req.size(), kKestrelCallerStack, &reply), kKestrelOk);
  tok::WireReader reader(reply.data, reply.len);
  TokenStream out = reader.read_stream();
  kestrel_bridge_free(reply.owner);
  expect_compile_error(out, std::string("\"") + kArgsMessage + "\"", Span::call_site(),
                       Span::call_site());
}

TEST(Bridge, MalformedRequestFailsWithAMessage) {
  std::vector<uint8_t> ok = request(TokenStream(), lex_text("trait T {}"));
  std::vector<uint8_t> trailing = ok;
  trailing.push_back(0);
  std::vector<uint8_t> one_stream;
  tok::encode_stream(TokenStream(), tok::GroupSpans::All, one_stream);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  const Case cases[] = {
      {"trailing byte", trailing,
       "kestrel: internal error: malformed token buffer: bytes after the item"},
      {"item stream missing", one_stream,
       "kestrel: internal error: malformed token buffer: truncated integer"},
      {"empty", {}, "kestrel: internal error: malformed token buffer: truncated integer"},
  };
  for (const Case& c : cases) {
    KestrelReply reply{};
    ASSERT_EQ(kestrel_bridge_expand(c.bytes.data(), c.bytes.size(), kKestrelCallerStack, &reply),
              kKestrelFailed)
        << c.name;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply.data), reply.len), c.message)
        << c.name;
    kestrel_bridge_free(reply.owner);
  }
}

}  // namespace
}  // namespace kestrel
