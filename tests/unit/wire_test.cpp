// The byte format between the Rust bridge and the core: what goes in comes
// back out, field for field, and a damaged buffer is refused, never read
// past.
#include "bridge/wire.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.hpp"

namespace kestrel::tok {
namespace {

Span at(uint32_t id) { return Span{id, false}; }
Span mixed(uint32_t id) { return Span{id, true}; }
Span call(uint32_t id) { return Span{id, false, true}; }

TokenTree group(Delim d, std::vector<TokenTree> inner, Span whole, Span open, Span close) {
  return TokenTree::group(d, std::make_shared<const TokenStream>(std::move(inner)), whole, open,
                          close);
}

// `pub fn r#try<'a>(x: &'a [u8; 4]) -> Self { (x) }` with distinct spans,
// nested groups of every delimiter (the None group standing for a `$t:ty`
// from a declarative macro), mixed-site and call-site spans and a non-ASCII
// literal.
TokenStream sample() {
  std::vector<TokenTree> t;
  t.push_back(TokenTree::ident("pub", at(1)));
  t.push_back(TokenTree::ident("fn", at(2)));
  t.push_back(TokenTree::ident("try", at(3), /*raw=*/true));
  t.push_back(TokenTree::punct('<', Spacing::Alone, at(4)));
  t.push_back(TokenTree::punct('\'', Spacing::Joint, at(5)));
  t.push_back(TokenTree::ident("a", at(6)));
  t.push_back(TokenTree::punct('>', Spacing::Alone, at(7)));
  std::vector<TokenTree> array{TokenTree::ident("u8", at(20)),
                               TokenTree::punct(';', Spacing::Alone, at(21)),
                               TokenTree::literal("4", at(22))};
  std::vector<TokenTree> params{
      TokenTree::ident("x", mixed(8)),
      TokenTree::punct(':', Spacing::Alone, at(9)),
      TokenTree::punct('&', Spacing::Alone, at(10)),
      TokenTree::punct('\'', Spacing::Joint, at(11)),
      TokenTree::ident("a", at(12)),
      group(Delim::Bracket, array, at(23), at(24), at(25)),
  };
  t.push_back(group(Delim::Paren, params, at(26), at(27), at(28)));
  t.push_back(TokenTree::punct('-', Spacing::Joint, call(29)));
  t.push_back(TokenTree::punct('>', Spacing::Alone, at(30)));
  std::vector<TokenTree> none_inner{TokenTree::ident("Self", at(31))};
  t.push_back(group(Delim::None, none_inner, at(32), at(33), at(34)));
  std::vector<TokenTree> body{
      group(Delim::Paren, {TokenTree::ident("x", mixed(35))}, at(36), at(37), at(38)),
      TokenTree::literal("\"h\xC3\xA9llo\"", at(39)),
      group(Delim::Brace, {}, at(40), at(41), at(42)),
  };
  t.push_back(group(Delim::Brace, body, at(43), at(44), at(45)));
  return TokenStream(std::move(t));
}

// Compares every field the wire carries, spans included, and names the
// first difference by its path ("3/0/2": tree 3, inside it tree 0, ...).
void expect_same(const TokenStream& want, const TokenStream& got, bool group_open_close,
                 const std::string& path = "") {
  ASSERT_EQ(want.size(), got.size()) << "stream at '" << path << "'";
  for (size_t i = 0; i < want.size(); ++i) {
    const TokenTree& a = want[i];
    const TokenTree& b = got[i];
    std::string here = path + "/" + std::to_string(i);
    ASSERT_EQ(a.kind, b.kind) << here;
    EXPECT_EQ(a.span, b.span) << here;
    switch (a.kind) {
      case Kind::Group:
        EXPECT_EQ(a.delim, b.delim) << here;
        if (group_open_close) {
          EXPECT_EQ(a.open, b.open) << here;
          EXPECT_EQ(a.close, b.close) << here;
        } else {
          EXPECT_EQ(b.open, a.span) << here;
          EXPECT_EQ(b.close, a.span) << here;
        }
        ASSERT_TRUE(b.stream) << here;
        expect_same(*a.stream, *b.stream, group_open_close, here);
        break;
      case Kind::Ident:
        EXPECT_EQ(a.text, b.text) << here;
        EXPECT_EQ(a.raw, b.raw) << here;
        break;
      case Kind::Punct:
        EXPECT_EQ(a.ch, b.ch) << here;
        EXPECT_EQ(a.spacing, b.spacing) << here;
        break;
      case Kind::Literal: EXPECT_EQ(a.text, b.text) << here; break;
    }
  }
}

TEST(Wire, RoundTripKeepsEveryField) {
  for (GroupSpans mode : {GroupSpans::All, GroupSpans::WholeOnly}) {
    SCOPED_TRACE(mode == GroupSpans::All ? "all group spans" : "whole group span only");
    TokenStream in = sample();
    std::vector<uint8_t> buf;
    encode_stream(in, mode, buf);
    WireReader reader(buf.data(), buf.size());
    TokenStream out = reader.read_stream();
    EXPECT_TRUE(reader.at_end());
    expect_same(in, out, mode == GroupSpans::All);
  }
}

TEST(Wire, TwoStreamsInOneBufferStayApart) {
  TokenStream args({TokenTree::punct('?', Spacing::Alone, at(1)), TokenTree::ident("Send", at(2))});
  TokenStream empty;
  TokenStream item = sample();
  std::vector<uint8_t> buf;
  encode_stream(args, GroupSpans::All, buf);
  encode_stream(empty, GroupSpans::All, buf);
  encode_stream(item, GroupSpans::All, buf);
  WireReader reader(buf.data(), buf.size());
  expect_same(args, reader.read_stream(), true);
  EXPECT_TRUE(reader.read_stream().empty());
  expect_same(item, reader.read_stream(), true);
  EXPECT_TRUE(reader.at_end());
}

// Every cut of a valid buffer is refused with an InternalError: no prefix
// decodes to a shorter stream by accident, and none reads past the end.
TEST(Wire, EveryTruncationIsRefused) {
  std::vector<uint8_t> buf;
  encode_stream(sample(), GroupSpans::All, buf);
  for (size_t len = 0; len < buf.size(); ++len) {
    std::vector<uint8_t> cut(buf.begin(), buf.begin() + len);
    WireReader reader(cut.data(), cut.size());
    EXPECT_THROW(reader.read_stream(), InternalError) << "prefix of " << len << " bytes";
  }
}

std::vector<uint8_t> u32le(uint32_t v) {
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(Wire, DamagedRecordsAreRefusedWithTheReason) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"unknown tag", cat({u32le(1), {9, 0, 0, 0, 0, 0, 0}}),
       "malformed token buffer: unknown record tag"},
      {"unknown delimiter", cat({u32le(1), {wire::kGroupWhole, 7}, u32le(0), u32le(0)}),
       "malformed token buffer: unknown delimiter"},
      {"raw flag not 0 or 1", cat({u32le(1), {wire::kIdent, 2}, u32le(0), u32le(1), {'x'}}),
       "malformed token buffer: bad raw flag"},
      {"spacing not 0 or 1", cat({u32le(1), {wire::kPunct, '+', 5}, u32le(0)}),
       "malformed token buffer: bad spacing"},
      {"text longer than the buffer",
       cat({u32le(1), {wire::kLiteral}, u32le(0), u32le(1000), {'1', '2', '3'}}),
       "malformed token buffer: text runs past the end"},
      {"count far beyond the buffer", cat({u32le(0xFFFFFFFFu), {wire::kPunct, '+', 0}, u32le(0)}),
       "malformed token buffer: token count runs past the end"},
      {"span both mixed-site and call-site",
       cat({u32le(1), {wire::kPunct, '+', 0}, u32le(0xC0000001u)}),
       "malformed token buffer: span with both resolution flags"},
  };
  for (const Case& c : cases) {
    WireReader reader(c.bytes.data(), c.bytes.size());
    try {
      reader.read_stream();
      ADD_FAILURE() << c.name << ": decoded";
    } catch (const InternalError& e) {
      EXPECT_EQ(e.message, c.message) << c.name;
    }
  }
}

TEST(Wire, SpanIdUsingAFlagBitCannotBeEncoded) {
  for (uint32_t bit : {wire::kMixedBit, wire::kCallSiteBit}) {
    TokenStream ts({TokenTree::ident("x", Span{bit | 5, false})});
    std::vector<uint8_t> buf;
    EXPECT_THROW(encode_stream(ts, GroupSpans::All, buf), InternalError) << bit;
  }
}

TEST(Wire, LayoutMatchesTheRustSide) {
  // src/lib.rs reads and writes these exact bytes; a change here must be
  // made there too.
  TokenStream ts(
      {TokenTree::ident("x", mixed(2), true),
       TokenTree::group(Delim::Bracket, TokenStream({TokenTree::punct('!', Spacing::Joint, at(1))}),
                        call(3))});
  std::vector<uint8_t> buf;
  encode_stream(ts, GroupSpans::WholeOnly, buf);
  std::vector<uint8_t> want = cat({u32le(2),
                                   {wire::kIdent, 1},
                                   u32le(0x80000002u),
                                   u32le(1),
                                   {'x'},
                                   {wire::kGroupWhole, 2},
                                   u32le(0x40000003u),
                                   u32le(1),
                                   {wire::kPunct, '!', 1},
                                   u32le(1)});
  EXPECT_EQ(buf, want);
}

}  // namespace
}  // namespace kestrel::tok
