// The byte format between the Rust bridge and the core: what goes in comes
// back out, field for field, and a damaged buffer is refused, never read
// past.
#include "token/wire.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "error.hpp"
#include "token/lexer.hpp"
#include "token/print.hpp"

namespace kestrel::tok {
namespace {

Span at(uint32_t id) { return Span{id, false}; }
Span mixed(uint32_t id) { return Span{id, true}; }

TokenTree group(Delim d, std::vector<TokenTree> inner, Span whole, Span open, Span close) {
  return TokenTree::group(d, std::make_shared<const TokenStream>(std::move(inner)), whole, open,
                          close);
}

// `pub fn r#try<'a>(x: &'a [u8; 4]) -> Self { (x) }` with distinct spans,
// nested groups of every delimiter (the None group standing for a `$t:ty`
// from a declarative macro), a mixed-site span and a non-ASCII literal.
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
  t.push_back(TokenTree::punct('-', Spacing::Joint, at(29)));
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
  // The second buffer holds text runs next to ordinary records.
  TokenStream with_runs = lex_at("fn f() -> ::core::pin::Pin<Box<u8>> { x; y }");
  with_runs.push(TokenTree::ident("z", at(4)));
  with_runs.append(lex_at("'kestrel + Send"));
  std::vector<std::vector<uint8_t>> bufs(2);
  encode_stream(sample(), GroupSpans::All, bufs[0]);
  encode_stream(with_runs, GroupSpans::WholeOnly, bufs[1], TextRuns::On);
  for (const std::vector<uint8_t>& buf : bufs) {
    for (size_t len = 0; len < buf.size(); ++len) {
      std::vector<uint8_t> cut(buf.begin(), buf.begin() + len);
      WireReader reader(cut.data(), cut.size());
      EXPECT_THROW(reader.read_stream(), InternalError) << "prefix of " << len << " bytes";
    }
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
      {"text run of blanks", cat({u32le(1), {wire::kText}, u32le(2), {' ', ' '}}),
       "malformed token buffer: text run without tokens"},
      {"text run that does not lex", cat({u32le(1), {wire::kText}, u32le(2), {'"', 'x'}}),
       "malformed token buffer: text run does not lex"},
      {"text run longer than the buffer", cat({u32le(1), {wire::kText}, u32le(9), {'a', 'b'}}),
       "malformed token buffer: text runs past the end"},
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

TEST(Wire, SpanIdUsingTheMixedBitCannotBeEncoded) {
  TokenStream ts({TokenTree::ident("x", Span{wire::kMixedBit | 5, false})});
  std::vector<uint8_t> buf;
  EXPECT_THROW(encode_stream(ts, GroupSpans::All, buf), InternalError);
}

TEST(Wire, LayoutMatchesTheRustSide) {
  // src/lib.rs reads and writes these exact bytes; a change here must be
  // made there too.
  TokenStream ts(
      {TokenTree::ident("x", mixed(2), true),
       TokenTree::group(Delim::Bracket, TokenStream({TokenTree::punct('!', Spacing::Joint, at(1))}),
                        at(3))});
  std::vector<uint8_t> buf;
  encode_stream(ts, GroupSpans::WholeOnly, buf);
  std::vector<uint8_t> want = cat({u32le(2),
                                   {wire::kIdent, 1},
                                   u32le(0x80000002u),
                                   u32le(1),
                                   {'x'},
                                   {wire::kGroupWhole, 2},
                                   u32le(3),
                                   u32le(1),
                                   {wire::kPunct, '!', 1},
                                   u32le(1)});
  EXPECT_EQ(buf, want);
}


// ---- text runs -------------------------------------------------------------

// Tokens of `src` lexed at the call site, where `$` before a token gives it
// (a group: all its spans) the input span @5 and `%` the mixed-site variant
// of the call site; the marker itself is dropped.
TokenStream marked(const TokenStream& ts) {
  std::vector<TokenTree> out;
  Span pending = Span::call_site();
  bool marked_next = false;
  for (const TokenTree& t : ts) {
    if (t.is_punct('$') || t.is_punct('%')) {
      pending = t.ch == '$' ? at(5) : Span::call_site().mixed_site_at();
      marked_next = true;
      continue;
    }
    TokenTree copy = t;
    if (copy.is_group()) copy.stream = std::make_shared<const TokenStream>(marked(*t.stream));
    if (marked_next) copy.span = copy.open = copy.close = pending;
    marked_next = false;
    out.push_back(std::move(copy));
  }
  return TokenStream(std::move(out));
}

TokenStream marked(const char* src) { return marked(lex_at(src)); }

// The records of an encoded stream, one line-free string: `"text"` for a
// text run, `x@5` an identifier, `:j@0` a joint punct, `(...)@0 {...}` a
// group; records separated by ` | `.
class Describer {
 public:
  explicit Describer(const std::vector<uint8_t>& buf) : p_(buf.data()) {}

  std::string stream() {
    uint32_t n = u32();
    std::string out;
    for (uint32_t i = 0; i < n; ++i) {
      if (i) out += " | ";
      out += record();
    }
    return out;
  }

 private:
  uint32_t u32() {
    uint32_t v = uint32_t(p_[0]) | uint32_t(p_[1]) << 8 | uint32_t(p_[2]) << 16 | uint32_t(p_[3]) << 24;
    p_ += 4;
    return v;
  }
  std::string span() {
    uint32_t v = u32();
    return "@" + std::to_string(v & ~wire::kMixedBit) + ((v & wire::kMixedBit) ? "m" : "");
  }
  std::string text() {
    uint32_t len = u32();
    std::string t(reinterpret_cast<const char*>(p_), len);
    p_ += len;
    return t;
  }
  std::string record() {
    switch (*p_++) {
      case wire::kText: return "\"" + text() + "\"";
      case wire::kIdent: {
        bool raw = *p_++;
        std::string s = span();
        return (raw ? "r#" : "") + text() + s;
      }
      case wire::kPunct: {
        std::string s(1, static_cast<char>(*p_++));
        if (*p_++) s += 'j';
        return s + span();
      }
      case wire::kLiteral: {
        std::string s = span();
        return text() + s;
      }
      case wire::kGroupWhole: {
        static const char* kDelims[] = {"()", "{}", "[]", "none"};
        std::string d = kDelims[*p_++];
        std::string s = span();
        return d + s + " {" + stream() + "}";
      }
    }
    return "?";
  }

  const uint8_t* p_;
};

// The tokens as the text of a run gives them back: a joint punct that is
// not followed by another punct comes back alone, which means the same to
// the compiler.
TokenStream alone_before_non_punct(const TokenStream& ts) {
  std::vector<TokenTree> out(ts.begin(), ts.end());
  for (size_t i = 0; i < out.size(); ++i) {
    TokenTree& t = out[i];
    if (t.is_group()) t.stream = std::make_shared<const TokenStream>(alone_before_non_punct(*t.stream));
    if (t.is_punct() && t.ch != '\'' && (i + 1 == out.size() || !out[i + 1].is_punct())) {
      t.spacing = Spacing::Alone;
    }
  }
  return TokenStream(std::move(out));
}

// Encodes with text runs, checks the records against `want`, and checks
// that decoding (which lexes the runs) gives back the same tokens.
void expect_runs(const TokenStream& in, const std::string& want) {
  std::vector<uint8_t> buf;
  encode_stream(in, GroupSpans::WholeOnly, buf, TextRuns::On);
  EXPECT_EQ(Describer(buf).stream(), want);
  WireReader reader(buf.data(), buf.size());
  TokenStream back = reader.read_stream();
  EXPECT_TRUE(reader.at_end());
  EXPECT_EQ(debug_dump(back), debug_dump(alone_before_non_punct(in)));
}

TEST(WireTextRuns, RunsEndAtTokensThatAreNotAtTheCallSite) {
  struct Case {
    const char* src;
    const char* want;
  };
  const Case cases[] = {
      // Everything at the call site: one record, groups and all.
      {"-> ::core::pin::Pin<Box<dyn Future<Output = u8> + 'kestrel>>",
       "\"-> :: core :: pin :: Pin < Box < dyn Future < Output = u8 > + 'kestrel >>\""},
      {"a b $c d e", "\"a b\" | c@5 | \"d e\""},
      // A run of one tree goes as an ordinary record.
      {"$a b $c", "a@5 | b@0 | c@5"},
      {"a b %c d e", "\"a b\" | c@0m | \"d e\""},
      // A group with one input token inside is not in a run; its other
      // tokens may be.
      {"a a2 (b b2 $c) d d2", "\"a a2\" | ()@0 {\"b b2\" | c@5} | \"d d2\""},
      {"x $(a b) y", "x@0 | ()@5 {\"a b\"} | y@0"},
      {"a b $[c] { d }", "\"a b\" | []@5 {c@0} | \"{d}\""},
      // `::` split across the boundary: the joint `:` stays a record.
      {"a b :$: c d", "\"a b\" | :j@0 | :@5 | \"c d\""},
      {"a b $:: c d", "\"a b\" | :j@5 | \": c d\""},
      // A joint punct before a non-punct may end a run.
      {"a b -$x", "\"a b -\" | x@5"},
      // A lifetime: the `'` and its name stay together.
      {"x $'a b", "x@0 | 'j@5 | \"a b\""},
      {"&'a str + 'static", "\"& 'a str + 'static\""},
      {"r#type r#match $x", "\"r#type r#match\" | x@5"},
      {R"(x "s" 1u8 'c' b"b" r#"r"# 1.5e3)", R"("x "s" 1u8 'c' b"b" r#"r"# 1.5e3")"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src);
    try {
      expect_runs(marked(c.src), c.want);
    } catch (const InternalError& e) {
      ADD_FAILURE() << e.message;
    }
  }
}

TEST(WireTextRuns, TokensTheTextWouldChangeStayRecords) {
  auto call = [](TokenTree t) { return t; };
  auto p = [](char ch, Spacing s) { return TokenTree::punct(ch, s, Span::call_site()); };
  auto id = [](const char* text) { return TokenTree::ident(text, Span::call_site()); };
  const Spacing J = Spacing::Joint, A = Spacing::Alone;
  struct Case {
    const char* name;
    std::vector<TokenTree> trees;
    const char* want;
  };
  const Case cases[] = {
      {"groups without delimiters cannot be written",
       {id("a"), id("b"),
        TokenTree::group(Delim::None, TokenStream({id("u8"), id("u16")}), Span::call_site()),
        id("c"), id("d")},
       "\"a b\" | none@0 {\"u8 u16\"} | \"c d\""},
      {"a negative literal would lex as two tokens",
       {id("a"), id("b"), call(TokenTree::literal("-7", Span::call_site())), id("c"), id("d")},
       "\"a b\" | -7@0 | \"c d\""},
      {"joint `/` before `/` would start a comment",
       {id("a"), id("b"), p('/', J), p('/', A), id("c"), id("d")},
       "\"a b\" | /j@0 | \"/ c d\""},
      {"joint `/` before `*` would start a comment",
       {id("a"), id("b"), p('/', J), p('*', A), id("c"), id("d")},
       "\"a b\" | /j@0 | \"* c d\""},
      {"joint punct before `'` would come back alone",
       {id("a"), id("b"), p('&', J), p('\'', J), id("x"), id("c")},
       "\"a b\" | &j@0 | \"'x c\""},
      {"a `'` without a name cannot be written",
       {id("a"), id("b"), p('\'', J), p('+', A), id("c"), id("d")},
       "\"a b\" | 'j@0 | \"+ c d\""},
      {"a lifetime whose name is not at the call site",
       {id("a"), id("b"), p('\'', J), TokenTree::ident("x", at(5))}, "\"a b\" | 'j@0 | x@5"},
      {"an alone `'` would come back joint",
       {id("a"), id("b"), p('\'', A), id("x"), id("c"), id("d")},
       "\"a b\" | '@0 | \"x c d\""},
      {"a joint chain ending in a record leaves the run whole",
       {id("a"), id("b"), p('.', J), p('.', J), TokenTree::punct('=', A, at(5)), id("c"), id("d")},
       "\"a b\" | .j@0 | .j@0 | =@5 | \"c d\""},
      {"`#!` at the start of a run is not a shebang",
       {p('#', J), p('!', A), id("x")}, "\" #! x\""},
      {"an identifier that is not one stays a record",
       {id("a"), id("b"), id("9x"), id("c"), id("d")}, "\"a b\" | 9x@0 | \"c d\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_runs(TokenStream(c.trees), c.want);
  }
}

TEST(WireTextRuns, LayoutMatchesTheRustSide) {
  TokenStream ts({TokenTree::ident("x", at(2)), TokenTree::ident("a", Span::call_site()),
                  TokenTree::punct('!', Spacing::Alone, Span::call_site())});
  std::vector<uint8_t> buf;
  encode_stream(ts, GroupSpans::WholeOnly, buf, TextRuns::On);
  std::vector<uint8_t> want =
      cat({u32le(2), {wire::kIdent, 0}, u32le(2), u32le(1), {'x'}, {wire::kText}, u32le(3), {'a', ' ', '!'}});
  EXPECT_EQ(buf, want);
}

}  // namespace
}  // namespace kestrel::tok
