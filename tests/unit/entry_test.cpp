// The entry function, the compile-error form of an error, and the C
// function the Rust bridge calls; nesting and chains as deep as a macro can
// build them.
#include "bridge/entry.hpp"
#include "bridge/stack_policy.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "bridge/c_api.hpp"
#include "bridge/expand_call.hpp"
#include "rewrite/annotated_item.hpp"
#include "support/token_testing.hpp"
#include "token/print.hpp"
#include "bridge/wire_peer.hpp"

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
  EXPECT_EQ(braces.open(), end);
  EXPECT_EQ(braces.close(), end);
  ASSERT_EQ(braces.stream()->size(), 1u);
  EXPECT_EQ((*braces.stream())[0].text(), literal);
  EXPECT_EQ((*braces.stream())[0].span, end);
}

// Every token resolves at the call site, located at the error's ends: at a
// user's own span `::core` would resolve in the user's edition, which in
// 2015 looks for `core` in the crate root.
TEST(ErrorToTokens, PathAtTheStartBracesAndMessageAtTheEnd) {
  const Span at3{3, false, true}, at7{7, false, true}, at9{9, false, true};
  expect_compile_error(error_to_tokens(Error("unexpected token", Span{3}, Span{7, true})),
                       "\"unexpected token\"", at3, at7);
  expect_compile_error(error_to_tokens(Error("expected `Send`", Span{9})), "\"expected `Send`\"",
                       at9, at9);
  expect_compile_error(error_to_tokens(Error(kArgsMessage, Span::call_site())),
                       std::string("\"") + kArgsMessage + "\"", Span::call_site(),
                       Span::call_site());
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
    EXPECT_EQ((*ts[7].stream())[0].text(), c.literal) << "message: " << c.message;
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

// Types that the compiler parses as trait objects without `dyn` (a leading
// lifetime followed by `+`, a parenthesized first bound) expand like any
// other: the return type goes into `None::<T>` and the binding's type, and
// argument types stay in the signature.
TEST(Entry, TraitObjectsWithoutDynExpand) {
  struct Case {
    const char* item;
    const char* expected;  // text that the expansion holds
  };
  const Case cases[] = {
      {"impl T for X { async fn f(&self) -> 'a + B {} }",
       "if let :: core :: option :: Option :: Some (__ret) = "
       ":: core :: option :: Option :: None :: < 'a + B >"},
      {"impl T for X { async fn f(&self) -> 'a + B {} }", "let __ret : 'a + B = { } ;"},
      {"impl T for X { async fn f(&self, b: Box<'static + Send>) {} }",
       "b : Box < 'static + Send >"},
      {"impl T for X { async fn f(&self) -> (B) + Send {} }", "None :: < (B) + Send >"},
      {"trait T { async fn f(&self) where 'a + Send: Copy; }",
       "Self : 'kestrel , 'a + Send : Copy ;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    std::string out = tok::to_string(kestrel(TokenStream(), lex_text(c.item)));
    EXPECT_EQ(out.find("compile_error"), std::string::npos) << out;
    std::string expected = tok::to_string(lex_text(c.expected));
    EXPECT_NE(out.find(expected), std::string::npos) << out;
  }
}

// The C function: one request with both streams, a reply to decode and
// free, and a failure status with a message instead of an exception.
std::vector<uint8_t> request(const TokenStream& args, const TokenStream& item) {
  std::vector<uint8_t> buf;
  bridge::encode_request(args, buf);
  bridge::encode_request(item, buf);
  return buf;
}

// Decodes a reply. Its input records name tokens of the request, which is
// decoded again to resolve them. Decoded text refers to the buffer it was
// read from, so the reply's bytes are kept until the tests end: the caller
// frees the reply itself.
TokenStream read_reply(const std::vector<uint8_t>& req, const KestrelReply& reply) {
  static std::deque<std::vector<uint8_t>> kept;
  kept.emplace_back(reply.data, reply.data + reply.len);
  const std::vector<uint8_t>& bytes = kept.back();
  bridge::RequestReader in(req.data(), req.size());
  TokenStream args = in.read_stream();
  TokenStream item = in.read_stream();
  bridge::InputIndex inputs;
  inputs.add(args);
  inputs.add(item);
  bridge::ReplyReader reader(bytes.data(), bytes.size(), inputs);
  TokenStream out = reader.read_stream();
  EXPECT_TRUE(reader.at_end());
  return out;
}

TEST(Bridge, ReplyHoldsTheOutputStream) {
  std::vector<uint8_t> req = request(lex_text("?Send"), lex_text("trait T { fn f(); }"));
  KestrelReply reply{};
  ASSERT_EQ(kestrel_bridge_expand(req.data(), req.size(), kKestrelCallerStack, &reply), kKestrelOk);
  TokenStream out = read_reply(req, reply);
  kestrel_bridge_free(reply.owner);
  EXPECT_TOKENS_SPACING(out, "trait T { fn f(); }");
}

TEST(Bridge, ArgumentErrorIsAnOrdinaryReply) {
  std::vector<uint8_t> req = request(lex_text("Send"), lex_text("trait T {}"));
  KestrelReply reply{};
  ASSERT_EQ(kestrel_bridge_expand(req.data(), req.size(), kKestrelCallerStack, &reply), kKestrelOk);
  TokenStream out = read_reply(req, reply);
  kestrel_bridge_free(reply.owner);
  expect_compile_error(out, std::string("\"") + kArgsMessage + "\"", Span::call_site(),
                       Span::call_site());
}

TEST(Bridge, MalformedRequestFailsWithAMessage) {
  std::vector<uint8_t> ok = request(TokenStream(), lex_text("trait T {}"));
  std::vector<uint8_t> trailing = ok;
  trailing.push_back(0);
  std::vector<uint8_t> one_stream;
  bridge::encode_request(TokenStream(), one_stream);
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

// --- Deep nesting and long chains ------------------------------------------

using tok::Delim;
using tok::TokenTree;

// `impl T for S { async fn m(&self) { body } }`.
TokenStream impl_with_body(TokenStream body) {
  TokenStream method = lex_text("async fn m(&self)");
  method.push(TokenTree::group(Delim::Brace, std::move(body), Span::call_site()));
  TokenStream item = lex_text("impl T for S");
  item.push(TokenTree::group(Delim::Brace, std::move(method), Span::call_site()));
  return item;
}

// `inner` wrapped `n` times: `prefix ( ... )` with the group's delimiter.
TokenStream nest(int n, const char* prefix, Delim delim, TokenStream inner) {
  for (int i = 0; i < n; ++i) {
    TokenStream wrapped = lex_text(prefix);
    wrapped.push(TokenTree::group(delim, std::move(inner), Span::call_site()));
    inner = std::move(wrapped);
  }
  return inner;
}

TokenStream concat(std::vector<TokenStream> parts) {
  TokenStream out;
  for (TokenStream& p : parts) out.append(std::move(p));
  return out;
}

// `head` and then `link` `n` times, as tokens (lexing a million links
// would only measure the lexer).
TokenStream chain(const char* head, const char* link, int n) {
  TokenStream out = lex_text(head);
  TokenStream one = lex_text(link);
  out.reserve(1 + size_t(n) * one.size());
  for (int i = 0; i < n; ++i) out.append(one);
  return out;
}

std::string repeat(const char* text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

// The message of a compile-error output, or "" for an expansion.
std::string error_of(const TokenStream& out) {
  if (out.size() != 8 || !out[5].is_keyword("compile_error")) return "";
  return (*out[7].stream())[0].text();
}

const char kTooDeep[] = "\"nesting is too deep\"";

// With the limits for an ordinary stack: token trees nest to any depth,
// the syntax in them to the limit, and a chain of a million links is an
// error after its 100,000th, all without recursing per level or per link.
// (Every kind of chain link counts; expr_test checks them at a low limit.)
TEST(Entry, DeepGroupsAndLongChainsEndInAnExpansionOrAnError) {
  struct Case {
    const char* name;
    std::function<TokenStream()> body;  // built when needed: the chains are large
    bool expands;
  };
  const Case cases[] = {
      {"100,000 groups in a macro's tokens",
       [] {
         return concat({lex_text("m!"), nest(100000, "", Delim::Paren, lex_text("1"))});
       },
       true},
      {"100,000 groups as an expression",
       [] {
         return concat(
             {lex_text("let _ ="), nest(100000, "", Delim::Paren, lex_text("1")), lex_text(";")});
       },
       false},
      {"100,000 nested blocks", [] { return nest(100000, "", Delim::Brace, TokenStream()); },
       false},
      {"5,000 method calls", [] { return chain("x", ".f(self)", 5000); }, true},
      {"1,000,000 method calls", [] { return chain("x", ".f()", 1000000); }, false},
      {"1,000,000 additions", [] { return chain("x", "+ self", 1000000); }, false},
  };
  for (const Case& c : cases) {
    TokenStream body = c.body();
    size_t in = tok::count_tokens(body);
    TokenStream out = kestrel(TokenStream(), impl_with_body(std::move(body)));
    if (c.expands) {
      EXPECT_EQ(error_of(out), "") << c.name;
      EXPECT_GT(tok::count_tokens(out), in) << c.name;
    } else {
      EXPECT_EQ(error_of(out), kTooDeep) << c.name;
    }
  }
}

// Runs `f` on a thread with a stack of `bytes`, as the Rust bridge runs a
// call too deep for the compiler's thread.
template <class F>
void on_stack(size_t bytes, F f) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
  pthread_t thread;
  auto run = [](void* fn) -> void* {
    (*static_cast<F*>(fn))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, &f), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// One body per kind of nesting, `n` levels deep.
TokenStream nested_body(const std::string& kind, int n) {
  if (kind == "parens")
    return concat({lex_text("let _ ="), nest(n, "", Delim::Paren, lex_text("1")), lex_text(";")});
  if (kind == "blocks") return nest(n, "", Delim::Brace, TokenStream());
  if (kind == "brackets")
    return concat(
        {lex_text("let _ ="), nest(n, "a", Delim::Bracket, lex_text("0")), lex_text(";")});
  if (kind == "calls")
    return concat({lex_text("let _ ="), nest(n, "id", Delim::Paren, lex_text("1")), lex_text(";")});
  if (kind == "patterns")
    return concat({lex_text("let"), nest(n, "", Delim::Paren, lex_text("x")), lex_text("= 1;")});
  if (kind == "references") return lex_text("let _ = " + repeat("& ", n) + "self;");
  if (kind == "closures") return lex_text("let _ = " + repeat("|| ", n) + "self;");
  if (kind == "generics")
    return lex_text("type X = " + repeat("Option<", n) + "u8" + repeat(">", n) + ";");
  return TokenStream();
}

// Through the C function. On the caller's stack an item nested past the
// ordinary limits asks for the deep stack; there, every depth that rustc
// accepts (tests/depth/measure.sh) expands and a deeper one is the error.
TEST(Bridge, DeepItemsAskForTheDeepStackAndExpandThereUpToTheLimit) {
  struct Case {
    const char* kind;
    int rustc_accepts;
    bool one_past_the_limit;  // also the error one level past the deep limit
  };
  const Case cases[] = {
      {"parens", 1188, true},    {"blocks", 783, false},    {"brackets", 10584, false},
      {"calls", 5220, false},    {"patterns", 2418, false}, {"references", 2935, true},
      {"closures", 1188, false}, {"generics", 4157, false},
  };
  auto call = [](const std::vector<uint8_t>& req, int32_t stack, TokenStream* out) {
    KestrelReply reply{};
    int32_t status = kestrel_bridge_expand(req.data(), req.size(), stack, &reply);
    if (status == kKestrelOk) {
      *out = read_reply(req, reply);
    } else if (status == kKestrelNeedsStack) {
      EXPECT_EQ(reply.data, nullptr);
      EXPECT_EQ(reply.owner, nullptr);
    }
    kestrel_bridge_free(reply.owner);
    return status;
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> accepted =
        request(TokenStream(), impl_with_body(nested_body(c.kind, c.rustc_accepts)));
    TokenStream out;
    EXPECT_EQ(call(accepted, kKestrelCallerStack, &out), kKestrelNeedsStack) << c.kind;
    on_stack(bridge::kDeepStackBytes, [&] {
      TokenStream ok;
      ASSERT_EQ(call(accepted, kKestrelDeepStack, &ok), kKestrelOk) << c.kind;
      EXPECT_EQ(error_of(ok), "") << c.kind;
      if (!c.one_past_the_limit) return;
      std::vector<uint8_t> deeper = request(
          TokenStream(), impl_with_body(nested_body(c.kind, bridge::kDeepLimits.depth + 1)));
      TokenStream too_deep;
      ASSERT_EQ(call(deeper, kKestrelDeepStack, &too_deep), kKestrelOk) << c.kind;
      EXPECT_EQ(error_of(too_deep), kTooDeep) << c.kind;
    });
  }
  std::vector<uint8_t> req = request(TokenStream(), lex_text("trait T {}"));
  TokenStream out;
  EXPECT_EQ(call(req, 7, &out), kKestrelFailed);
}

}  // namespace
}  // namespace kestrel
