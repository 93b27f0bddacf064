// The byte format between the Rust bridge and the core: what goes in comes
// back out, field for field, and a damaged buffer is refused, never read
// past.
#include "bridge/wire.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "bridge/wire_peer.hpp"
#include "token/lexer.hpp"
#include "token/print.hpp"

namespace kestrel::bridge {
namespace {

using tok::Delim;
using tok::Kind;
using tok::make_stream;
using tok::Spacing;
using tok::Span;
using tok::TokenStream;
using tok::TokenTree;

Span at(uint32_t id) { return Span{id, false}; }
Span mixed(uint32_t id) { return Span{id, true}; }
Span call(uint32_t id) { return Span{id, false, true}; }

TokenTree group(Delim d, std::vector<TokenTree> inner, Span whole, Span open, Span close) {
  return TokenTree::group(d, make_stream(TokenStream(inner)), whole, open, close);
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
          EXPECT_EQ(a.open(), b.open()) << here;
          EXPECT_EQ(a.close(), b.close()) << here;
        } else {
          EXPECT_EQ(b.open(), a.span) << here;
          EXPECT_EQ(b.close(), a.span) << here;
        }
        ASSERT_TRUE(b.stream()) << here;
        expect_same(*a.stream(), *b.stream(), group_open_close, here);
        break;
      case Kind::Ident:
        EXPECT_EQ(a.text(), b.text()) << here;
        EXPECT_EQ(a.raw, b.raw) << here;
        break;
      case Kind::Punct:
        EXPECT_EQ(a.ch, b.ch) << here;
        EXPECT_EQ(a.spacing, b.spacing) << here;
        break;
      case Kind::Literal: EXPECT_EQ(a.text(), b.text()) << here; break;
    }
  }
}

// A request carries all three spans of a group, a reply the whole span.
TEST(Wire, RoundTripKeepsEveryField) {
  TokenStream in = sample();
  std::vector<uint8_t> request;
  encode_request(in, request);
  RequestReader request_reader(request.data(), request.size());
  expect_same(in, request_reader.read_stream(), true);
  EXPECT_TRUE(request_reader.at_end());

  const InputIndex no_inputs;
  std::vector<uint8_t> reply;
  encode_reply(in, no_inputs, reply);
  ReplyReader reply_reader(reply.data(), reply.size(), no_inputs);
  expect_same(in, reply_reader.read_stream(), false);
  EXPECT_TRUE(reply_reader.at_end());
}

TEST(Wire, TwoStreamsInOneBufferStayApart) {
  TokenStream args({TokenTree::punct('?', Spacing::Alone, at(1)), TokenTree::ident("Send", at(2))});
  TokenStream empty;
  TokenStream item = sample();
  std::vector<uint8_t> buf;
  encode_request(args, buf);
  encode_request(empty, buf);
  encode_request(item, buf);
  RequestReader reader(buf.data(), buf.size());
  expect_same(args, reader.read_stream(), true);
  EXPECT_TRUE(reader.read_stream().empty());
  expect_same(item, reader.read_stream(), true);
  EXPECT_TRUE(reader.at_end());
}

// Every cut of a valid buffer is refused with an InternalError: no prefix
// decodes to a shorter stream by accident, and none reads past the end.
// The reply holds every kind of record.
TEST(Wire, EveryTruncationIsRefused) {
  std::vector<uint8_t> request;
  encode_request(sample(), request);
  for (size_t len = 0; len < request.size(); ++len) {
    std::vector<uint8_t> cut(request.begin(), request.begin() + len);
    RequestReader reader(cut.data(), cut.size());
    EXPECT_THROW(reader.read_stream(), InternalError) << "request prefix of " << len << " bytes";
  }
  const TokenStream in = sample();
  InputIndex inputs;
  inputs.add(in);
  TokenStream out = in;
  const TokenTree lints = TokenTree::group(
      Delim::Paren, TokenStream({TokenTree::ident("a", at(50)), TokenTree::ident("b", at(50))}),
      at(50));
  out.push(lints);
  out.push(lints);
  out.append(tok::lex_at("Box::pin(async move { 1 })"));
  std::vector<uint8_t> reply;
  encode_reply(out, inputs, reply);
  for (size_t len = 0; len < reply.size(); ++len) {
    std::vector<uint8_t> cut(reply.begin(), reply.begin() + len);
    ReplyReader reader(cut.data(), cut.size(), inputs);
    EXPECT_THROW(reader.read_stream(), InternalError) << "reply prefix of " << len << " bytes";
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
      {"unknown tag", cat({u32le(1), {10, 0, 0, 0, 0, 0, 0}}),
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
      {"input record in a request", cat({u32le(1), {wire::kInput}, u32le(1), {0, 0}}),
       "malformed token buffer: input record outside a reply"},
      {"ident-again record in a request",
       cat({u32le(1), {wire::kIdentAgain}, u32le(1), u32le(0), {0, 0}}),
       "malformed token buffer: ident-again record outside a reply"},
  };
  for (const Case& c : cases) {
    RequestReader reader(c.bytes.data(), c.bytes.size());
    try {
      reader.read_stream();
      ADD_FAILURE() << c.name << ": decoded";
    } catch (const InternalError& e) {
      EXPECT_EQ(e.message, c.message) << c.name;
    }
  }
}

// A span holds 30 bits of id, as the wire does, so an id that would use a
// flag bit is refused where the span is made, before it can reach a buffer.
TEST(Wire, SpanIdUsingAFlagBitCannotBeMade) {
  for (uint32_t bit : {wire::kMixedBit, wire::kCallSiteBit}) {
    EXPECT_THROW(Span(bit | 5, false), std::out_of_range) << bit;
  }
  EXPECT_EQ(Span(wire::kIdMask).id, wire::kIdMask);
}

TEST(Wire, LayoutMatchesTheRustSide) {
  // src/lib.rs reads and writes these exact bytes; a change here must be
  // made there too.
  TokenStream ts(
      {TokenTree::ident("x", mixed(2), true),
       TokenTree::group(Delim::Bracket, TokenStream({TokenTree::punct('!', Spacing::Joint, at(1))}),
                        call(3))});
  const InputIndex no_inputs;
  std::vector<uint8_t> buf;
  encode_reply(ts, no_inputs, buf);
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

  // In a reply, an input token goes back as its span id alone.
  InputIndex inputs;
  inputs.add(ts);
  std::vector<uint8_t> reply;
  encode_reply(TokenStream({TokenTree::punct('!', Spacing::Joint, at(1))}), inputs, reply);
  EXPECT_EQ(reply, cat({u32le(1), {wire::kInput}, u32le(1)}));
}

// --- Replies that name input tokens ------------------------------------------

// `f ( a , [ b ] ) { c } $t`, the last an invisible group holding `u8`, with
// span ids in the order the bridge hands them out: a token one, a group
// three (whole, open, close) before its contents.
TokenStream input_fixture() {
  return TokenStream({
      TokenTree::ident("f", at(1)),
      group(Delim::Paren,
            {TokenTree::ident("a", at(5)), TokenTree::punct(',', Spacing::Alone, at(6)),
             group(Delim::Bracket, {TokenTree::ident("b", at(10))}, at(7), at(8), at(9))},
            at(2), at(3), at(4)),
      group(Delim::Brace, {TokenTree::ident("c", at(14))}, at(11), at(12), at(13)),
      group(Delim::None, {TokenTree::ident("u8", at(18))}, at(15), at(16), at(17)),
  });
}

using Edit = std::function<void(std::vector<TokenTree>&, size_t)>;

// `ts` with `edit` applied at `path` (tree indices, outermost first; the
// last one is handed to `edit` with the trees around it). The groups on the
// way are copied, the rest shared.
TokenStream edited(const TokenStream& ts, std::vector<size_t> path, const Edit& edit) {
  std::vector<TokenTree> trees(ts.begin(), ts.end());
  size_t i = path.front();
  if (path.size() == 1) {
    edit(trees, i);
  } else {
    path.erase(path.begin());
    trees[i].set_stream(make_stream(edited(*trees[i].stream(), path, edit)));
  }
  return TokenStream(std::move(trees));
}

// The records of one reply stream in short: `#id` for an input record,
// `@n` for a repeat, `=n` for an ident-again record (`=n@id` when its span
// is not the call site), a group as its delimiters around its records
// (`none( )` for an invisible one; `*` before a kept one), other tokens by
// their text.
std::string records(const std::vector<uint8_t>& buf) {
  size_t pos = 0;
  auto u8 = [&] { return buf.at(pos++); };
  auto u32 = [&] {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= uint32_t(u8()) << (8 * k);
    return v;
  };
  auto text = [&] {
    uint32_t len = u32();
    std::string t(buf.begin() + pos, buf.begin() + pos + len);
    pos += len;
    return t;
  };
  std::string out;
  std::function<void(uint32_t)> stream = [&](uint32_t count) {
    for (uint32_t k = 0; k < count; ++k) {
      if (!out.empty()) out += ' ';
      switch (u8()) {
        case wire::kInput: out += "#" + std::to_string(u32()); break;
        case wire::kRepeat: out += "@" + std::to_string(u32()); break;
        case wire::kIdentAgain: {
          const uint32_t span = u32();
          out += "=" + std::to_string(u32());
          if (span != 0) out += "@" + std::to_string(span & wire::kIdMask);
          break;
        }
        case wire::kGroupKept: out += '*'; [[fallthrough]];
        case wire::kGroupWhole: {
          const char* delims[] = {"( )", "{ }", "[ ]", "none( )"};
          std::string d = delims[u8()];
          u32();
          out += d.substr(0, d.size() - 2);
          stream(u32());
          out += " )";
          out.back() = d.back();
          break;
        }
        case wire::kIdent: u8(), u32(), out += text(); break;
        case wire::kPunct: out += char(u8()), u8(), u32(); break;
        case wire::kLiteral: u32(), out += text(); break;
        default: ADD_FAILURE() << "record tag at " << pos - 1; return;
      }
    }
  };
  stream(u32());
  EXPECT_EQ(pos, buf.size());
  return out;
}

// The dump of `ts` without the delimiter spans of its groups, which a reply
// does not carry for a group it builds.
std::string dump_whole_spans(const TokenStream& ts) {
  std::string dump = debug_dump(ts);
  for (size_t at; (at = dump.find(" open @")) != std::string::npos;) {
    dump.erase(at, dump.find('\n', at) - at);
  }
  return dump;
}

// A reply names an input token only when it is that token unchanged, and an
// input group only when its contents are the group's own, every one itself
// named; a change anywhere rebuilds the groups around it and no more. Read
// back against the same inputs, every reply is the stream it was made from.
TEST(Wire, ReplyNamesExactlyTheUnchangedInputTokens) {
  const TokenStream in = input_fixture();
  InputIndex inputs;
  inputs.add(in);
  struct Case {
    const char* name;
    std::vector<size_t> path;
    Edit edit;
    const char* records;
  };
  auto none = [](std::vector<TokenTree>&, size_t) {};
  const std::vector<Case> cases = {
      {"unchanged", {0}, none, "#1 #2 #11 #15"},
      {"ident renamed inside nested groups",
       {1, 2, 0},
       [](auto& t, size_t i) { t[i].set_text("x"); },
       "#1 ( #5 #6 [ x ] ) #11 #15"},
      {"mixed-site variant of an input span",
       {1, 0},
       [](auto& t, size_t i) { t[i].span = t[i].span.mixed_site_at(); },
       "#1 ( a #6 #7 ) #11 #15"},
      {"call-site variant of an input span",
       {2, 0},
       [](auto& t, size_t i) { t[i].span = t[i].span.call_site_at(); },
       "#1 #2 { c } #15"},
      {"spacing changed",
       {1, 1},
       [](auto& t, size_t i) { t[i].spacing = Spacing::Joint; },
       "#1 ( #5 , #7 ) #11 #15"},
      {"ident's text as a literal",
       {0},
       [](auto& t, size_t i) { t[i] = TokenTree::literal("f", at(1)); },
       "f #2 #11 #15"},
      {"generated token added to a group",
       {2, 0},
       [](auto& t, size_t) { t.push_back(TokenTree::ident("d", Span::call_site())); },
       "#1 #2 { #14 d } #15"},
      {"token removed from a group",
       {1, 1},
       [](auto& t, size_t i) { t.erase(t.begin() + i); },
       "#1 ( #5 #7 ) #11 #15"},
      {"tokens reordered",
       {1, 0},
       [](auto& t, size_t i) { std::swap(t[i], t[i + 1]); },
       "#1 ( #6 #5 #7 ) #11 #15"},
      {"same token twice in a group",
       {2, 0},
       [](auto& t, size_t i) { t.push_back(t[i]); },
       "#1 #2 { #14 #14 } #15"},
      {"another group's token in a group",
       {2, 0},
       [](auto& t, size_t i) { t[i] = TokenTree::ident("b", at(10)); },
       "#1 #2 { #10 } #15"},
      {"invisible group turned into parentheses",
       {3},
       [](auto& t, size_t i) { t[i].delim = Delim::Paren; },
       "#1 #2 #11 ( #18 )"},
      {"group with one span for its delimiters",
       {2},
       [](auto& t, size_t i) { t[i].set_delim_spans(t[i].span, t[i].span); },
       "#1 #2 { #14 } #15"},
      {"input group inside a generated group",
       {2},
       [](auto& t, size_t i) {
         t[i] = TokenTree::group(Delim::Paren, TokenStream({t[i]}), Span::call_site());
       },
       "#1 #2 ( #11 ) #15"},
      {"same token twice at the top",
       {0},
       [](auto& t, size_t i) { t.push_back(t[i]); },
       "#1 #2 #11 #15 #1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TokenStream out = edited(in, c.path, c.edit);
    std::vector<uint8_t> buf;
    encode_reply(out, inputs, buf);
    EXPECT_EQ(records(buf), c.records);
    ReplyReader reader(buf.data(), buf.size(), inputs);
    EXPECT_EQ(dump_whole_spans(reader.read_stream()), dump_whole_spans(out));
    EXPECT_TRUE(reader.at_end());
  }
}

// Groups nested far deeper than the call stack could recurse go back whole,
// and one change at the bottom rebuilds every level above it.
TEST(Wire, DeepInputGroupsGoBackWholeOrRebuilt) {
  // `((( ... x ... )))` as input, and the same with `y` in the place of `x`.
  const uint32_t depth = 100000;
  const Span bottom = at(3 * depth + 1);
  TokenStream in({TokenTree::ident("x", bottom)});
  TokenStream out({TokenTree::ident("y", bottom)});
  for (uint32_t d = depth; d > 0; --d) {
    in = TokenStream({group(Delim::Paren, std::vector<TokenTree>(in.begin(), in.end()),
                            at(3 * d - 2), at(3 * d - 1), at(3 * d))});
    out = TokenStream({group(Delim::Paren, std::vector<TokenTree>(out.begin(), out.end()),
                             at(3 * d - 2), at(3 * d - 1), at(3 * d))});
  }
  InputIndex inputs;
  inputs.add(in);
  std::vector<uint8_t> buf;
  encode_reply(in, inputs, buf);
  EXPECT_EQ(buf, cat({u32le(1), {wire::kInput}, u32le(1)}));

  buf.clear();
  encode_reply(out, inputs, buf);
  // Every group is rebuilt: a group header per level, then the new ident.
  EXPECT_EQ(buf.size(), 4 + depth * 10 + 11);
}

// A generated group that shares its contents and whole span with one
// written before it goes out as a repeat of that group's number (`@n`:
// group records are numbered in the order they start, input records and
// repeats take no number). A group with another span, or whose contents
// are only equal, is written again; groups that went back as one input
// record give their numbers back.
TEST(Wire, ReplyRepeatsAGeneratedGroupItHasWritten) {
  const TokenStream in = input_fixture();
  InputIndex inputs;
  inputs.add(in);
  const Span there = call(5);
  const TokenTree lints = TokenTree::group(
      Delim::Paren, TokenStream({TokenTree::ident("a", there), TokenTree::ident("b", there)}),
      there);
  const TokenTree nested = TokenTree::group(Delim::Bracket, TokenStream({lints}), there);
  const TokenTree copy = TokenTree::group(
      Delim::Paren, TokenStream({TokenTree::ident("a", there), TokenTree::ident("b", there)}),
      there);
  TokenTree moved = lints;
  moved.span = call(6);

  struct Case {
    const char* name;
    TokenStream out;
    const char* records;
  };
  const Case cases[] = {
      {"twice", TokenStream({lints, lints}), "*( a b ) @0"},
      {"after an input group, whose number is given back", TokenStream({in[1], lints, lints}),
       "#2 *( a b ) @0"},
      {"inside a group, then alone and with the group", TokenStream({nested, lints, nested}),
       "*[ *( a b ) ] @1 @0"},
      {"equal contents made apart", TokenStream({lints, copy}), "( a b ) ( =0@5 =1@5 )"},
      {"another span", TokenStream({lints, moved}), "( a b ) ( =0@5 =1@5 )"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> buf;
    encode_reply(c.out, inputs, buf);
    EXPECT_EQ(records(buf), c.records);
    ReplyReader reader(buf.data(), buf.size(), inputs);
    EXPECT_EQ(dump_whole_spans(reader.read_stream()), dump_whole_spans(c.out));
    EXPECT_TRUE(reader.at_end());
  }
}

// Each text and raw flag of a generated identifier goes out once as an
// identifier record; every later identifier with them is an ident-again
// record naming that record's number (identifier records only, in order),
// at its own span. Input records take no number, and a raw identifier is
// not the plain one.
TEST(Wire, ReplyWritesEachIdentifierTextOnce) {
  const TokenStream in = input_fixture();
  InputIndex inputs;
  inputs.add(in);
  const Span site = Span::call_site();
  const TokenStream out({
      TokenTree::ident("core", site),
      TokenTree::ident("pin", call(5)),
      TokenTree::ident("core", call(5)),
      TokenTree::ident("core", site, true),
      in[0],
      TokenTree::group(
          Delim::Paren,
          TokenStream({TokenTree::ident("pin", site), TokenTree::ident("core", at(2), true),
                       TokenTree::ident("f", mixed(1))}),
          site),
  });
  std::vector<uint8_t> buf;
  encode_reply(out, inputs, buf);
  EXPECT_EQ(records(buf), "core pin =0@5 core #1 ( =1 =2@2 f )");
  ReplyReader reader(buf.data(), buf.size(), inputs);
  EXPECT_EQ(dump_whole_spans(reader.read_stream()), dump_whole_spans(out));
  EXPECT_TRUE(reader.at_end());
}

TEST(Wire, IdentAgainRecordsMustNameAnEarlierIdentifier) {
  const InputIndex no_inputs;
  const std::vector<uint8_t> ident = cat({{wire::kIdent, 0}, u32le(0), u32le(1), {'x'}});
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"no identifier yet", cat({u32le(1), {wire::kIdentAgain}, u32le(0), u32le(0)})},
      {"a later identifier",
       cat({u32le(3), ident, {wire::kIdentAgain}, u32le(0), u32le(1), ident})},
      {"a punctuation's number", cat({u32le(3),
                                      ident,
                                      {wire::kPunct, '+', 0},
                                      u32le(0),
                                      {wire::kIdentAgain},
                                      u32le(0),
                                      u32le(1)})},
  };
  for (const Case& c : cases) {
    try {
      ReplyReader(c.bytes.data(), c.bytes.size(), no_inputs).read_stream();
      ADD_FAILURE() << c.name << ": decoded";
    } catch (const InternalError& e) {
      EXPECT_EQ(e.message, "malformed token buffer: ident-again record for no earlier identifier")
          << c.name;
    }
  }
}

TEST(Wire, RepeatRecordsMustNameAFinishedKeptGroup) {
  const TokenStream in = input_fixture();
  InputIndex inputs;
  inputs.add(in);
  const std::vector<uint8_t> group_header = {wire::kGroup, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<uint8_t> kept_header = {wire::kGroupKept, 0, 0, 0, 0, 0};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool request;
    const char* message;
  };
  const Case cases[] = {
      {"no group yet", cat({u32le(1), {wire::kRepeat}, u32le(0)}), false,
       "repeat record for no finished kept group"},
      {"the group it is in", cat({u32le(1), kept_header, u32le(1), {wire::kRepeat}, u32le(0)}),
       false, "repeat record for no finished kept group"},
      {"a group not kept", cat({u32le(2), group_header, u32le(0), {wire::kRepeat}, u32le(0)}),
       false, "repeat record for no finished kept group"},
      {"in a request", cat({u32le(1), {wire::kRepeat}, u32le(0), {0, 0}}), true,
       "repeat record outside a reply"},
      {"kept group in a request", cat({u32le(1), kept_header, u32le(0), {0, 0, 0}}), true,
       "kept group record outside a reply"},
  };
  for (const Case& c : cases) {
    try {
      if (c.request) {
        RequestReader(c.bytes.data(), c.bytes.size()).read_stream();
      } else {
        ReplyReader(c.bytes.data(), c.bytes.size(), inputs).read_stream();
      }
      ADD_FAILURE() << c.name << ": decoded";
    } catch (const InternalError& e) {
      EXPECT_EQ(e.message, std::string("malformed token buffer: ") + c.message) << c.name;
    }
  }
}

TEST(Wire, InputRecordsMustNameAnInputToken) {
  const TokenStream in = input_fixture();
  InputIndex inputs;
  inputs.add(in);
  for (uint32_t v : {0u, 3u, 19u, 1u | wire::kMixedBit, 1u | wire::kCallSiteBit}) {
    std::vector<uint8_t> bytes = cat({u32le(1), {wire::kInput}, u32le(v)});
    ReplyReader reader(bytes.data(), bytes.size(), inputs);
    try {
      reader.read_stream();
      ADD_FAILURE() << v << ": decoded";
    } catch (const InternalError& e) {
      EXPECT_EQ(e.message, "malformed token buffer: input record for no input token") << v;
    }
  }
}

}  // namespace
}  // namespace kestrel::bridge
