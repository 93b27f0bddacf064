/*
 * Checks the printer, the debug dump, the token counter and the stream comparison against literal
 * expectations. The table and round-trip tests of the printer go in a circle: a stream is lexed or
 * built by hand, printed, and the text lexed again and compared with the start, so a print that
 * looks right but reads back differently also fails. Input goes through `lex_text`, which reports
 * its own failures, except in the dump test, which stops at once on a lexing error.
 */
#include "token/print.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/token_testing.hpp"
#include "token/lexer.hpp"

namespace kestrel::tok {
namespace {

TEST(TokenPrint, LexedText) {
  struct Case {
    const char* src;
    const char* printed;
  };
  // Joint punctuation prints together and the rest is parted: `::` and `>>` stay whole since their
  // first character is joint, while the `+ =` of the source stays two characters.
  const std::vector<Case> cases = {
      {"", ""},
      {"a::b", "a :: b"},
      {"fn f<'a>(x: &'a str) -> u8 { x }", "fn f < 'a > (x : & 'a str) -> u8 {x}"},
      {"r#type r#a", "r#type r#a"},
      {"vec![1, 2,]", "vec ! [1 , 2 ,]"},
      {"x.0.1 + 1..2", "x . 0.1 + 1 .. 2"},
      {"a+ =b", "a + = b"},
      {"/// d\nfn", "# [doc = \" d\"] fn"},
      {"'outer: loop { break 'outer; }", "'outer : loop {break 'outer ;}"},
      {"Vec<Vec<u8>>", "Vec < Vec < u8 >>"},
      {"r#\"a\"# b\"c\" 1.0e5f64", "r#\"a\"# b\"c\" 1.0e5f64"},
      // Text starting with `#!` and no `[` would lex back as a shebang line.
      {" #!x", " #! x"},
      {" #!", " #!"},
      {"#![a]", "#! [a]"},
  };
  for (const Case& c : cases) {
    TokenStream ts = lex_text(c.src);
    EXPECT_EQ(to_string(ts), c.printed) << c.src;
    std::string diff;
    // Lexes the expected text with spacing compared, so a row also proves that its printed form
    // keeps what was joint.
    EXPECT_TRUE(same_tokens(lex_text(c.printed), ts, &diff, true)) << c.src << ": " << diff;
  }
}

// Punctuation is alone unless a row asks for joint. These builders use default spans, which
// `same_tokens` does not look at.
TokenTree p(char c, Spacing s = Spacing::Alone) { return TokenTree::punct(c, s, Span()); }
TokenTree id(const char* s) { return TokenTree::ident(s, Span()); }
TokenTree none_group(std::vector<TokenTree> inner) {
  return TokenTree::group(Delim::None, TokenStream(std::move(inner)), Span());
}
TokenTree paren(std::vector<TokenTree> inner) {
  return TokenTree::group(Delim::Paren, TokenStream(std::move(inner)), Span());
}

// Streams that the lexer never produces but rewrites can build.
TEST(TokenPrint, BuiltStreams) {
  constexpr Spacing J = Spacing::Joint;
  struct Case {
    const char* name;
    std::vector<TokenTree> tokens;
    const char* printed;
  };
  const std::vector<Case> cases = {
      {"group without delimiters prints its contents",
       {id("x"), p('*'), none_group({id("a"), p('+'), id("b")})},
       "x * a + b"},
      {"empty group without delimiters", {id("a"), none_group({}), id("b")}, "a b"},
      {"joint spacing reaches across an invisible group",
       {none_group({p(':', J)}), p(':'), id("c")},
       ":: c"},
      {"joint slash before slash is no comment", {id("a"), p('/', J), p('/'), id("b")}, "a / / b"},
      {"joint slash before star is no comment", {p('/', J), p('*')}, "/ *"},
      {"joint slash before other punct", {p('/', J), p('=')}, "/="},
      {"quote touches the name even when alone", {p('\''), id("a")}, "'a"},
      {"joint punct at group end", {paren({p('+', J)}), id("x")}, "(+) x"},
      {"raw identifier", {TokenTree::ident("match", Span(), true)}, "r#match"},
  };
  for (const Case& c : cases) {
    TokenStream ts(c.tokens);
    std::string printed = to_string(ts);
    EXPECT_EQ(printed, c.printed) << c.name;
    // What prints also lexes back to the same structure, once invisible
    // groups are taken away.
    std::vector<TokenTree> flat;
    // Takes away one level only, which is enough while no row nests an invisible group in another.
    // The first row flattens to the five tokens `x * a + b`.
    for (const TokenTree& tt : c.tokens) {
      if (tt.is_group(Delim::None)) {
        for (const TokenTree& inner : *tt.stream()) flat.push_back(inner);
      } else {
        flat.push_back(tt);
      }
    }
    std::string diff;
    // Spacing is left out here because printing may change it: a joint `/` printed as `/ /` lexes
    // back as alone, and a quote built as alone comes back joint.
    EXPECT_TRUE(same_tokens(lex_text(printed), TokenStream(flat), &diff)) << c.name << ": " << diff;
  }
}

// Realistic sources: printing and lexing again gives the same tokens with
// the same spacing, and printing that gives the same text.
TEST(TokenPrint, RoundTrip) {
  const std::vector<const char*> sources = {
      R"rust(
#![allow(dead_code)]
/// A store of values.
pub trait Store<'a, T: Clone + 'a>: Send + Sync where T: Default {
    /** Looks a key up. */
    async fn get(&self, key: &str) -> Option<T>;
    async fn put(&mut self, key: String, value: T) -> Result<(), Box<dyn std::error::Error>>;
    fn len(&self) -> usize { 0 }
}
)rust",
      R"rust(
impl<T: Clone + Default + Send + Sync> Store<'_, T> for Mem<T> {
    async fn get(&self, key: &str) -> Option<T> {
        let v = self.map.get(key)?.clone(); // comment
        'outer: for (i, x) in self.items.iter().enumerate().skip(1..=2) {
            if *x != b'\n' && i >= 0x1F_usize || !flag { break 'outer; }
        }
        match v { Some(ref x) if x.len() > 1 => Some(x.clone()), _ => None }
    }
    async fn put(&mut self, key: String, value: T) -> Result<(), Box<dyn std::error::Error>> {
        self.map.insert(key, value);
        let f = |a: u8, b| -> u8 { a << 2 >> b };
        let t = ((1, 2.5e-3f32), r#"raw "text""#, c"cstr", br"bytes");
        let _ = t.0.1 - -1 + f(3, 4) as i32 as f64 ..;
        println!("{} {:?}", key, ::std::mem::size_of::<Vec<Vec<u8>>>());
        x <<= 1; y >>= 2; z ^= !w; q %= 3;
        Ok(())
    }
}
)rust",
      R"rust(
macro_rules! m { ($($t:tt)*) => { $($t)* }; }
#[cfg(all(test, not(feature = "x")))]
mod tests { use super::*; #[test] fn t() { assert_eq!(m!(1 + 1), 2); let s: &'static str = "é\u{1F600}\"\\"; } }
)rust",
  };
  for (const char* src : sources) {
    TokenStream first = lex_text(src);
    std::string printed = to_string(first);
    TokenStream second = lex_text(printed);
    std::string diff;
    EXPECT_TRUE(same_tokens(first, second, &diff, true)) << diff << "\n  printed: " << printed;
    // The source can't serve as the expected text, since its comments and line breaks are lost and
    // its doc comments become attributes. The first print can: printing must settle after one
    // pass.
    EXPECT_EQ(to_string(second), printed);
  }
}

TEST(TokenPrint, DebugDump) {
  SpanTable table;
  TokenStream ts;
  LexError err;
  // An ASSERT, because the next statement indexes the stream, which must not happen after a failed
  // lex.
  ASSERT_TRUE(lex("r#x::y(\"s\" 'a)", table, ts, err)) << err.message;
  // Moves the first token to the mixed site while keeping its id, so that the dump shows the `m`
  // suffix: `@1m`.
  ts[0].span = ts[0].span.mixed_site_at();
  // The open parenthesis has id 5, its contents 6 to 8 and the close 9. The group as a whole is
  // numbered last, 10, though its line comes before those of its contents.
  EXPECT_EQ(debug_dump(ts),
            "ident r#x @1m\n"
            "punct : joint @2\n"
            "punct : alone @3\n"
            "ident y @4\n"
            "group () @10 open @5 close @9\n"
            "  literal \"s\" @6\n"
            "  punct ' joint @7\n"
            "  ident a @8\n");
}

TEST(TokenPrint, DeepNesting) {
  // Deep enough that a recursive walk per level would be noticeable, within
  // what the lexer accepts.
  std::string src = std::string(1000, '[') + "x" + std::string(1000, ']');
  TokenStream ts = lex_text(src);
  // The text comes back unchanged because the printer puts no space just inside brackets.
  EXPECT_EQ(to_string(ts), src);
  // A group counts once, not once per delimiter: 1000 groups and the `x`.
  EXPECT_EQ(count_tokens(ts), 1001u);
}

TEST(CountTokens, CountsGroupsAndEverythingInside) {
  EXPECT_EQ(count_tokens(TokenStream()), 0u);
  // The top level has `a` and two groups (3), the parentheses hold `b`, a group and `e` (3), and
  // the brackets hold `c` and `d` (2).
  EXPECT_EQ(count_tokens(lex_text("a (b [c d] e) {}")), 8u);
  // A lifetime is two tokens, the quote and the name.
  EXPECT_EQ(count_tokens(lex_text("'a")), 2u);
  EXPECT_EQ(count_tokens(lex_text("/// d")), 5u);  // # [ doc = "..." ]
}

TEST(SameTokens, ReportsTheFirstDifference) {
  struct Case {
    const char* a;
    const char* b;
    bool spacing;
    const char* diff;  // empty when the streams count as equal
  };
  // Positions count from 0 and commas are tokens: in `f(a, b)` the group is token 1 and `b` is
  // token 2 inside it. Both `+ =` rows lex to the same four tokens on either side, so only the
  // spacing flag decides whether they are equal.
  const std::vector<Case> cases = {
      {"a (b) c", "a ( b )  c", false, ""},
      {"a + = b", "a += b", false, ""},
      {"a + = b", "a += b", true, "token 1: punct `+` (alone) vs punct `+` (joint)"},
      {"x", "r#x", false, "token 0: ident `x` vs ident `r#x`"},
      {"f(a)", "f[a]", false, "token 1: group `( ... )` vs group `[ ... ]`"},
      {"f(a, b)", "f(a, c)", false, "token 1 > token 2: ident `b` vs ident `c`"},
      {"1", "1u8", false, "token 0: literal `1` vs literal `1u8`"},
      {"a", "\"a\"", false, "token 0: ident `a` vs literal `\"a\"`"},
      {"a b", "a", false, "at top level: 2 vs 1 tokens; first extra: ident `b` (left)"},
      {"{a}", "{a ;}", false,
       "inside token 0: 1 vs 2 tokens; first extra: punct `;` (alone) (right)"},
  };
  for (const Case& c : cases) {
    std::string diff;
    bool same = same_tokens(lex_text(c.a), lex_text(c.b), &diff, c.spacing);
    // An empty expected text stands for equality, so one column drives both the verdict and the
    // message check.
    EXPECT_EQ(same, c.diff[0] == '\0') << c.a << " vs " << c.b;
    EXPECT_EQ(same ? "" : diff, c.diff) << c.a << " vs " << c.b;
  }
}

// Calls the formatter directly, since through the macro the intended mismatch would fail this very
// test. The expression texts are therefore passed by hand, with the quotes the macro would keep
// around a string literal. Each colon is a token of its own, which makes `b` token 3.
TEST(SameTokens, ExpectTokensFailureShowsBothSides) {
  TokenStream actual = lex_text("a :: b");
  ::testing::AssertionResult r = tokens_match("actual", "\"a :: c\"", actual, "a :: c");
  EXPECT_FALSE(r);
  EXPECT_STREQ(r.message(),
               "tokens of actual differ from \"a :: c\"\n"
               "  actual:   a :: b\n"
               "  expected: a :: c\n"
               "  first difference (actual vs expected): token 3: ident `b` vs ident `c`");
}

}  // namespace
}  // namespace kestrel::tok
