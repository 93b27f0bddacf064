/*
 * Checks how source text becomes a token stream: token kinds, literal texts, punctuation spacing,
 * positions, doc comments, file-start handling and errors. Most tests are tables of cases:
 * run_cases lexes each source with a fresh span table, flattens the resulting tree into one line
 * of text, and compares that line with the expected one. That line shows only where tokens start,
 * so separate tests compare whole ranges and span ids through the table. The remaining tests cover
 * lexing templates at one fixed span, the state of the output after a failure, and the span table
 * by itself.
 */
#include "token/lexer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.hpp"
#include "support/token_testing.hpp"
#include "token/print.hpp"

namespace kestrel::tok {
namespace {

// Gives only the start of the range, as line:column, both counted from 1. A wrong end position
// passes unnoticed here; TokenEndPositions is the test that would catch it.
std::string loc(const SpanTable& table, Span span) {
  SourceLoc l = table.range(span).start;
  return std::to_string(l.line) + ":" + std::to_string(l.column);
}

// Every token on one line, separated by " | ": kind, text, spacing for
// punctuation, and the start position. A group shows as its open delimiter,
// its contents and its close delimiter, each delimiter at its own position.
void flatten(const TokenStream& ts, const SpanTable& table, std::vector<std::string>& out) {
  // Appends to `out` instead of returning a list, so that the recursive call for a group puts its
  // contents between the group's two delimiter entries in source order.
  for (const TokenTree& tt : ts) {
    switch (tt.kind) {
      case Kind::Ident:
        // The text of a raw identifier does not include its prefix; rawness is a flag on the
        // token, so `r#` is put back here to tell `r#type` from `type` in the expected strings.
        out.push_back("ident " + std::string(tt.raw ? "r#" : "") + tt.text() + " " +
                      loc(table, tt.span));
        break;
      case Kind::Punct:
        out.push_back(std::string("punct ") + tt.ch +
                      (tt.spacing == Spacing::Joint ? " joint " : " alone ") + loc(table, tt.span));
        break;
      case Kind::Literal: out.push_back("literal " + tt.text() + " " + loc(table, tt.span)); break;
      case Kind::Group: {
        // Index 0 is the opening character and index 1 the closing one. Any other delimiter kind
        // prints as blanks, so such a group would still leave two entries with positions in the
        // output.
        const char* delims = tt.delim == Delim::Paren     ? "()"
                             : tt.delim == Delim::Bracket ? "[]"
                             : tt.delim == Delim::Brace   ? "{}"
                                                          : "  ";
        out.push_back(std::string(1, delims[0]) + " " + loc(table, tt.open()));
        flatten(*tt.stream(), table, out);
        out.push_back(std::string(1, delims[1]) + " " + loc(table, tt.close()));
        break;
      }
    }
  }
}

// A lex failure is returned as text starting with "error" rather than asserted, so an unexpected
// failure appears in the comparison with its position and message. Input that yields no tokens
// gives an empty string, which the "shebang only" case relies on.
std::string lex_flat(const std::string& src) {
  SpanTable table;
  TokenStream ts;
  LexError err;
  if (!lex(src, table, ts, err)) {
    return "error " + std::to_string(err.loc.line) + ":" + std::to_string(err.loc.column) + " " +
           err.message;
  }
  std::vector<std::string> parts;
  flatten(ts, table, parts);
  std::string out;
  for (const std::string& p : parts) {
    // The separator goes in only once something has been written, so there is none at the front.
    if (!out.empty()) out += " | ";
    out += p;
  }
  return out;
}

// One table row; `name` is used only in the failure message, to tell which row broke.
struct FlatCase {
  const char* name;
  std::string src;
  std::string expected;
};

// Uses EXPECT, not ASSERT, so one failing row does not hide the results of the rows after it.
void run_cases(const std::vector<FlatCase>& cases) {
  for (const FlatCase& c : cases) {
    EXPECT_EQ(lex_flat(c.src), c.expected) << c.name << "\n  input: " << c.src;
  }
}

// Keywords get no kind of their own at this level. The letters r, b, c, br and cr start a literal
// only when the right characters follow, so standing alone they must come out as identifiers. For
// the column rule, "été 名前 x" puts its words at 1, 5 and 8, and a combining mark takes a column
// too: x, mark, y and a space place `z` at 5.
TEST(Lexer, Identifiers) {
  run_cases({
      {"plain and underscore", "foo _bar _ x1",
       "ident foo 1:1 | ident _bar 1:5 | ident _ 1:10 | ident x1 1:12"},
      {"keywords are identifiers", "fn self Self crate",
       "ident fn 1:1 | ident self 1:4 | ident Self 1:9 | ident crate 1:14"},
      {"raw", "r#type r#fn r#x", "ident r#type 1:1 | ident r#fn 1:8 | ident r#x 1:13"},
      {"r b c alone are identifiers", "r b c br cr rb",
       "ident r 1:1 | ident b 1:3 | ident c 1:5 | ident br 1:7 | ident cr 1:10 | ident rb 1:13"},
      // Columns count characters, not bytes.
      {"non-ascii", "été 名前 x", "ident été 1:1 | ident 名前 1:5 | ident x 1:8"},
      {"combining mark continues", "x\u0301y z", "ident x\u0301y 1:1 | ident z 1:5"},
  });
}

// A lifetime is two tokens, a joint `'` and an identifier, and the identifier may be raw. The
// quote alone does not decide between a lifetime and a character literal; what follows the name
// does, as `'ab` against `'ab'` shows.
TEST(Lexer, LifetimesAndLabels) {
  run_cases({
      {"lifetimes", "'a '_ 'static",
       "punct ' joint 1:1 | ident a 1:2 | punct ' joint 1:4 | ident _ 1:5 | punct ' joint 1:7 | "
       "ident static 1:8"},
      {"raw lifetime", "'r#a", "punct ' joint 1:1 | ident r#a 1:2"},
      {"label", "'outer: loop",
       "punct ' joint 1:1 | ident outer 1:2 | punct : alone 1:7 | ident loop 1:9"},
      // The punctuation before a lifetime is not joint with its quote.
      {"after punct", "&'a T", "punct & alone 1:1 | punct ' joint 1:2 | ident a 1:3 | ident T 1:5"},
      {"bound", "T:'a+'b",
       "ident T 1:1 | punct : alone 1:2 | punct ' joint 1:3 | ident a 1:4 | punct + alone 1:5 | "
       "punct ' joint 1:6 | ident b 1:7"},
      {"non-ascii name", "'été", "punct ' joint 1:1 | ident été 1:2"},
      // A closing quote right after the name makes it a (bad) character literal.
      {"quoted word", "'ab'", "literal 'ab' 1:1"},
  });
}

// The hard part is whether a dot belongs to the number. It does before a digit, a space, `;` or
// the end of input, but not before another dot or a name: `1.;` starts with the literal `1.`,
// while `1..2`, `1.foo()` and `1.e5` all start with the literal `1`. A number takes one dot at
// most, so `1.2.3` is `1.2`, a dot and `3`. After `0x` an `e` is a digit, not an exponent.
TEST(Lexer, IntegerAndFloatLiterals) {
  run_cases({
      {"decimal", "0 123 1_000 1_",
       "literal 0 1:1 | literal 123 1:3 | literal 1_000 1:7 | literal 1_ 1:13"},
      {"bases", "0xFF_u8 0o17 0b1010_1010 0x_a",
       "literal 0xFF_u8 1:1 | literal 0o17 1:9 | literal 0b1010_1010 1:14 | literal 0x_a 1:26"},
      {"suffixes", "1u64 1i128 0usize 7_f32",
       "literal 1u64 1:1 | literal 1i128 1:6 | literal 0usize 1:12 | literal 7_f32 1:19"},
      {"hex digits eat e", "0x1e5 0xABCDEFu8", "literal 0x1e5 1:1 | literal 0xABCDEFu8 1:7"},
      {"floats", "1.0 2.5e+3f32 1E-5 1e10 0.1f32 1_000.000_1",
       "literal 1.0 1:1 | literal 2.5e+3f32 1:5 | literal 1E-5 1:15 | literal 1e10 1:20 | literal "
       "0.1f32 1:25 | literal 1_000.000_1 1:32"},
      {"trailing dot", "1. x", "literal 1. 1:1 | ident x 1:4"},
      {"trailing dot at end", "1.", "literal 1. 1:1"},
      {"dot before punct", "1.;", "literal 1. 1:1 | punct ; alone 1:3"},
      {"range", "1..2", "literal 1 1:1 | punct . joint 1:2 | punct . alone 1:3 | literal 2 1:4"},
      {"inclusive range", "0..=9",
       "literal 0 1:1 | punct . joint 1:2 | punct . joint 1:3 | punct = alone 1:4 | literal 9 1:5"},
      {"method call", "1.foo()",
       "literal 1 1:1 | punct . alone 1:2 | ident foo 1:3 | ( 1:6 | ) 1:7"},
      {"dot then exponent-like name", "1.e5", "literal 1 1:1 | punct . alone 1:2 | ident e5 1:3"},
      // Nested tuple fields arrive as one float; the parser splits it.
      {"tuple fields", "x.0.1", "ident x 1:1 | punct . alone 1:2 | literal 0.1 1:3"},
      {"float then field", "1.2.3", "literal 1.2 1:1 | punct . alone 1:4 | literal 3 1:5"},
      {"float suffix after exponent", "1e3_f64", "literal 1e3_f64 1:1"},
  });
}

// Literals keep their source text unchanged, with prefix, quotes, escapes and suffix; nothing is
// decoded. A raw string ends only at a quote followed by as many `#` as opened it, so the `"#`
// inside `r##"x"#y"##` does not close it. A line break inside a string still advances the
// position: in the case across lines, `c` lands at 2:4.
TEST(Lexer, CharAndStringLiterals) {
  run_cases({
      {"chars", R"('a' '\n' '\'' '\\' '\x7f' '"')",
       R"(literal 'a' 1:1 | literal '\n' 1:5 | literal '\'' 1:10 | literal '\\' 1:15 | literal '\x7f' 1:20 | literal '"' 1:27)"},
      {"unicode chars", R"('\u{1F600}' 'é' '😀' x)",
       R"(literal '\u{1F600}' 1:1 | literal 'é' 1:13 | literal '😀' 1:17 | ident x 1:21)"},
      {"slash char", "'/' '*'", "literal '/' 1:1 | literal '*' 1:5"},
      {"bytes", R"(b'a' b'\n' b'\'' b'\x00')",
       R"(literal b'a' 1:1 | literal b'\n' 1:6 | literal b'\'' 1:12 | literal b'\x00' 1:18)"},
      {"strings", R"("" "a b" "q \" b \\" "x"y)",
       R"(literal "" 1:1 | literal "a b" 1:4 | literal "q \" b \\" 1:10 | literal "x"y 1:22)"},
      {"string across lines", "\"a\nb\" c", "literal \"a\nb\" 1:1 | ident c 2:4"},
      {"escaped line end", "\"a\\\n  b\"", "literal \"a\\\n  b\" 1:1"},
      {"raw strings", R"##(r"a\" r#"a "q" b"# r##"x"#y"##)##",
       R"##(literal r"a\" 1:1 | literal r#"a "q" b"# 1:7 | literal r##"x"#y"## 1:20)##"},
      {"byte strings", R"#(b"ab\"c" br"x" br#"y"z"#)#",
       R"#(literal b"ab\"c" 1:1 | literal br"x" 1:10 | literal br#"y"z"# 1:16)#"},
      {"c strings", R"#(c"z\0" cr"w" cr#"v"#)#",
       R"#(literal c"z\0" 1:1 | literal cr"w" 1:8 | literal cr#"v"# 1:14)#"},
      {"suffixes", R"#("s"foo 'c'u8 b"b"_x r"r"suf)#",
       R"#(literal "s"foo 1:1 | literal 'c'u8 1:8 | literal b"b"_x 1:14 | literal r"r"suf 1:21)#"},
      {"comment text in a string", R"("// not /* a comment" x)",
       R"(literal "// not /* a comment" 1:1 | ident x 1:23)"},
  });
}

TEST(Lexer, PunctuationSpacing) {
  run_cases({
      {"multi-char operators", "a::b->c=>d",
       "ident a 1:1 | punct : joint 1:2 | punct : alone 1:3 | ident b 1:4 | punct - joint 1:5 | "
       "punct > alone 1:6 | ident c 1:7 | punct = joint 1:8 | punct > alone 1:9 | ident d 1:10"},
      {"whitespace separates",
       "+ = +=", "punct + alone 1:1 | punct = alone 1:3 | punct + joint 1:5 | punct = alone 1:6"},
      {"any punctuation combines", ",;", "punct , joint 1:1 | punct ; alone 1:2"},
      {"three in a row", "<<=", "punct < joint 1:1 | punct < joint 1:2 | punct = alone 1:3"},
      {"comment separates", "+/**/=+//c\n=",
       "punct + alone 1:1 | punct = joint 1:6 | punct + alone 1:7 | punct = alone 2:1"},
      {"slash before non-comment", "a/b /=",
       "ident a 1:1 | punct / alone 1:2 | ident b 1:3 | punct / joint 1:5 | punct = alone 1:6"},
      {"before a group", "#[a] !(b)",
       "punct # alone 1:1 | [ 1:2 | ident a 1:3 | ] 1:4 | punct ! alone 1:6 | ( 1:7 | ident b 1:8 "
       "| ) 1:9"},
      {"before a literal", "-1 -'a'",
       "punct - alone 1:1 | literal 1 1:2 | punct - alone 1:4 | literal 'a' 1:5"},
      {"all characters", "~@?$%^|&*",
       "punct ~ joint 1:1 | punct @ joint 1:2 | punct ? joint 1:3 | punct $ joint 1:4 | punct % "
       "joint 1:5 | punct ^ joint 1:6 | punct | joint 1:7 | punct & joint 1:8 | punct * alone 1:9"},
      {"before a doc comment", "+/// d",
       "punct + alone 1:1 | punct # alone 1:2 | [ 1:2 | ident doc 1:2 | punct = alone 1:2 | "
       "literal \" d\" 1:2 | ] 1:2"},
  });
}

TEST(Lexer, GroupsAndComments) {
  run_cases({
      {"nested groups", "(a [b] {c})",
       "( 1:1 | ident a 1:2 | [ 1:4 | ident b 1:5 | ] 1:6 | { 1:8 | ident c 1:9 | } 1:10 | ) 1:11"},
      {"empty groups", "()[]{}", "( 1:1 | ) 1:2 | [ 1:3 | ] 1:4 | { 1:5 | } 1:6"},
      {"line comment", "a // c ( \" \nb", "ident a 1:1 | ident b 2:1"},
      {"nested block comment", "a /* x /* ( */ \" */ b", "ident a 1:1 | ident b 1:21"},
      {"four slashes", "//// no doc\nb", "ident b 2:1"},
      {"empty block comments", "/**/ /***/ a", "ident a 1:12"},
      {"comment at end", "a //", "ident a 1:1"},
      {"whitespace kinds", "a\t\r\n\v\fb\u0085c\u2028d\u200Ee",
       "ident a 1:1 | ident b 2:3 | ident c 2:5 | ident d 2:7 | ident e 2:9"},
  });
}

// A doc comment becomes the tokens of a `doc` attribute, with a `!` after the `#` for the inner
// forms. All of them, delimiters included, start where the comment starts. The space after the
// marker stays in the text, while the carriage return of a CRLF line end is dropped. The `#`
// before `!` is alone here, unlike in a written `#!`, where it is joint.
TEST(Lexer, DocComments) {
  run_cases({
      {"outer line", "/// hello\nfn",
       "punct # alone 1:1 | [ 1:1 | ident doc 1:1 | punct = alone 1:1 | literal \" hello\" 1:1 | ] "
       "1:1 | ident fn 2:1"},
      {"inner line", "//! top",
       "punct # alone 1:1 | punct ! alone 1:1 | [ 1:1 | ident doc 1:1 | punct = alone 1:1 | "
       "literal \" top\" 1:1 | ] 1:1"},
      {"outer block", "x /** b\n c */",
       "ident x 1:1 | punct # alone 1:3 | [ 1:3 | ident doc 1:3 | punct = alone 1:3 | literal \" "
       "b\\n c \" 1:3 | ] 1:3"},
      {"inner block", "/*! i */",
       "punct # alone 1:1 | punct ! alone 1:1 | [ 1:1 | ident doc 1:1 | punct = alone 1:1 | "
       "literal \" i \" 1:1 | ] 1:1"},
      {"empty", "///",
       "punct # alone 1:1 | [ 1:1 | ident doc 1:1 | punct = alone 1:1 | literal \"\" 1:1 | ] 1:1"},
      {"inner empty block", "/*!*/",
       "punct # alone 1:1 | punct ! alone 1:1 | [ 1:1 | ident doc 1:1 | punct = alone 1:1 | "
       "literal \"\" 1:1 | ] 1:1"},
      {"nested block", "/** a /* b */ c */",
       "punct # alone 1:1 | [ 1:1 | ident doc 1:1 | punct = alone 1:1 | literal \" a /* b */ c \" "
       "1:1 | ] 1:1"},
      // The text is escaped as Rust's debug formatting escapes characters.
      {"escapes", "/// \"q\" \\ it's\ttab \x01 \u200B",
       "punct # alone 1:1 | [ 1:1 | ident doc 1:1 | punct = alone 1:1 | literal \" \\\"q\\\" \\\\ "
       "it\\'s\\ttab \\u{1} \\u{200b}\" 1:1 | ] 1:1"},
      {"non-ascii kept", "/// été",
       "punct # alone 1:1 | [ 1:1 | ident doc 1:1 | punct = alone 1:1 | literal \" été\" 1:1 | ] "
       "1:1"},
      {"crlf line", "/// a\r\nb",
       "punct # alone 1:1 | [ 1:1 | ident doc 1:1 | punct = alone 1:1 | literal \" a\" 1:1 | ] 1:1 "
       "| ident b 2:1"},
      {"crlf block", "/** a\r\nb */",
       "punct # alone 1:1 | [ 1:1 | ident doc 1:1 | punct = alone 1:1 | literal \" a\\nb \" 1:1 | "
       "] 1:1"},
  });
}

// A leading `#!` line is dropped unless the next thing after whitespace and plain comments is `[`,
// which makes it an inner attribute. That search may cross lines, as the case with `[` at 2:2
// shows. Dropping the line keeps the line count, so `fn` after a shebang is at 2:1, and a byte
// order mark takes no column.
TEST(Lexer, FileStart) {
  run_cases({
      {"shebang", "#!/usr/bin/env run\nfn", "ident fn 2:1"},
      {"shebang only", "#!x", ""},
      {"inner attribute is no shebang", "#![a]",
       "punct # joint 1:1 | punct ! alone 1:2 | [ 1:3 | ident a 1:4 | ] 1:5"},
      {"inner attribute after trivia", "#! /* c */ // d\n [a]",
       "punct # joint 1:1 | punct ! alone 1:2 | [ 2:2 | ident a 2:3 | ] 2:4"},
      {"doc comment is not trivia", "#! /// d\n[a]", "[ 2:1 | ident a 2:2 | ] 2:3"},
      {"only at the start", "a #!b",
       "ident a 1:1 | punct # joint 1:3 | punct ! alone 1:4 | ident b 1:5"},
      {"byte order mark",
       "\xEF\xBB\xBF"
       "fn",
       "ident fn 1:1"},
      {"byte order mark then shebang", "\xEF\xBB\xBF#!x\ny", "ident y 2:1"},
  });
}

// `src` is a std::string and not a C string because one case has a NUL byte in the middle, which
// would otherwise cut the input short.
struct ErrorCase {
  std::string src;
  std::string message;
  SourceLoc loc;
};

// The position tells which character is blamed. An unterminated literal or comment is reported at
// its start, a wrong closing delimiter at itself, and an unclosed one at the innermost opening: `{
// (` gives 1:3, not 1:1. Invalid UTF-8 is located in characters, so in the second line of "é\n
// é\xC3" the bad byte is at column 3. Two rows sit just past a limit: 256 `#` where 255 are
// allowed, and 1025 nested parentheses where 1024 are.
TEST(Lexer, Errors) {
  const std::vector<ErrorCase> cases = {
      {"a \"abc", "unterminated double quote string", {1, 3}},
      {"\"abc\\\"", "unterminated double quote string", {1, 1}},
      {"b\"abc", "unterminated double quote byte string", {1, 1}},
      {"c\"abc", "unterminated C string", {1, 1}},
      {"r#\"abc\"", "unterminated raw string", {1, 1}},
      {"br##\"abc\"#", "unterminated raw string", {1, 1}},
      {"r##", "unterminated raw string", {1, 1}},
      {"r#1", "found invalid character; only `#` is allowed in raw string delimitation: 1", {1, 3}},
      {"r" + std::string(256, '#') + "\"\"" + std::string(256, '#'),
       "too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols, but found 256",
       {1, 1}},
      {"'\\n", "unterminated character literal", {1, 1}},
      {"x '", "unterminated character literal", {1, 3}},
      {"' a\nb'", "unterminated character literal", {1, 1}},  // stops at the line end
      {"'ab\nc'", "unterminated character literal", {2, 2}},  // 'ab is a lifetime
      {"b'a", "unterminated byte constant", {1, 1}},
      {"/* abc", "unterminated block comment", {1, 1}},
      {"a\n /* /* */", "unterminated block comment", {2, 2}},
      {"/** doc", "unterminated block doc-comment", {1, 1}},
      {"a)", "unexpected closing delimiter: `)`", {1, 2}},
      {"(a)}", "unexpected closing delimiter: `}`", {1, 4}},
      {"(]", "mismatched closing delimiter: `]`", {1, 2}},
      {"{ (\n) ]", "mismatched closing delimiter: `]`", {2, 3}},
      {"{ (", "unclosed delimiter: `(`", {1, 3}},
      {"fn f() {\n  x\n", "unclosed delimiter: `{`", {1, 8}},
      {"a \\ b", "unknown start of token: \\", {1, 3}},
      {"`", "unknown start of token: `", {1, 1}},
      {std::string("a\0b", 3), "unknown start of token: \\u{0}", {1, 2}},
      {"é €", "unknown start of token: \\u{20ac}", {1, 3}},
      {"x😀", "unknown start of token: \\u{1f600}", {1, 2}},
      {"'1", "lifetimes cannot start with a number", {1, 1}},
      {"1e", "expected at least one digit in exponent", {1, 1}},
      {"1.5E+u8", "expected at least one digit in exponent", {1, 1}},
      {"0x", "no valid digits found for number", {1, 1}},
      {"0b_", "no valid digits found for number", {1, 1}},
      {"0x1.5", "hexadecimal float literal is not supported", {1, 1}},
      {"0b1e3", "binary float literal is not supported", {1, 1}},
      {"0o7.0", "octal float literal is not supported", {1, 1}},
      {"r#self", "`self` cannot be a raw identifier", {1, 1}},
      {"r#_", "`_` cannot be a raw identifier", {1, 1}},
      {"ab\xFF", "invalid utf-8", {1, 3}},
      {"é\n é\xC3", "invalid utf-8", {2, 3}},
      {"\xED\xA0\x80", "invalid utf-8", {1, 1}},  // an encoded surrogate
      {"\xC0\xAF", "invalid utf-8", {1, 1}},      // an overlong form
      {std::string(1025, '('), "delimiters nested too deeply", {1, 1025}},
  };
  for (const ErrorCase& c : cases) {
    SpanTable table;
    TokenStream ts;
    LexError err;
    // The error is meaningful only after a failure, so an input that lexes by mistake ends the
    // whole test here instead of comparing an unset message.
    ASSERT_FALSE(lex(c.src, table, ts, err)) << c.src;
    EXPECT_EQ(err.message, c.message) << c.src;
    EXPECT_EQ(err.loc.line, c.loc.line) << c.src;
    EXPECT_EQ(err.loc.column, c.loc.column) << c.src;
    // The stream was empty before the call, so this shows only that no partial tokens are left;
    // FailedLexClearsTheOutput starts from a filled stream.
    EXPECT_TRUE(ts.empty()) << c.src;
  }
}

// The accepted side of the nesting limit, next to the 1025 case among the errors. A group counts
// as one token and its delimiters are not counted, so 1024 pairs give 1024.
TEST(Lexer, DeepestAllowedNesting) {
  std::string src = std::string(1024, '(') + std::string(1024, ')');
  SpanTable table;
  TokenStream ts;
  LexError err;
  ASSERT_TRUE(lex(src, table, ts, err)) << err.message;
  EXPECT_EQ(count_tokens(ts), 1024u);
}

// Range ends are exclusive, so the `(` in column 2 covers 1:2 to 1:3. The whole group runs from
// the start of its opening delimiter to the end of its closing one, here across two lines.
TEST(Lexer, GroupRecordsOpenCloseAndWholeRanges) {
  SpanTable table;
  TokenStream ts;
  LexError err;
  ASSERT_TRUE(lex("f(a,\n  b)", table, ts, err)) << err.message;
  // Stops before `ts[1]` is read if the group is not there.
  ASSERT_EQ(ts.size(), 2u);
  const TokenTree& g = ts[1];
  ASSERT_TRUE(g.is_group(Delim::Paren));
  // Ids follow the source: open, contents, close, then the whole group.
  EXPECT_EQ(g.open().id, 2u);
  // Contents are `a`, `,` and `b` with ids 3, 4 and 5; the check on index 2 therefore also proves
  // that the comma took an id.
  EXPECT_EQ((*g.stream())[0].span.id, 3u);
  EXPECT_EQ((*g.stream())[2].span.id, 5u);
  EXPECT_EQ(g.close().id, 6u);
  EXPECT_EQ(g.span.id, 7u);
  EXPECT_EQ(table.size(), 7u);
  EXPECT_EQ(table.range(g.open()), (SourceRange{{1, 2}, {1, 3}}));
  EXPECT_EQ(table.range(g.close()), (SourceRange{{2, 4}, {2, 5}}));
  EXPECT_EQ(table.range(g.span), (SourceRange{{1, 2}, {2, 5}}));
}

// An end is the position just after the last character: `ident` has five characters and ends at
// 1:6. For a token over several lines the column restarts, so the string case ends at 2:4, after
// `xy"`. For a doc comment the first token is its `#`, which carries the range of the entire
// comment without the line end.
TEST(Lexer, TokenEndPositions) {
  struct Case {
    std::string src;
    SourceRange first;
  };
  const std::vector<Case> cases = {
      {"ident", {{1, 1}, {1, 6}}},
      {"été", {{1, 1}, {1, 4}}},
      {"\"é\nxy\" z", {{1, 1}, {2, 4}}},
      {"r#type", {{1, 1}, {1, 7}}},
      {"1.5e3f32", {{1, 1}, {1, 9}}},
      {"/// d\nx", {{1, 1}, {1, 6}}},
      {"/** a\nb */", {{1, 1}, {2, 5}}},
      {"/// d\r\nx", {{1, 1}, {1, 6}}},  // the carriage return is not part of it
  };
  for (const Case& c : cases) {
    SpanTable table;
    TokenStream ts;
    LexError err;
    ASSERT_TRUE(lex(c.src, table, ts, err)) << c.src << ": " << err.message;
    ASSERT_FALSE(ts.empty());
    EXPECT_EQ(table.range(ts[0].span), c.first) << c.src;
  }
  // The two tokens of a lifetime each get their own range.
  SpanTable table;
  TokenStream ts;
  LexError err;
  ASSERT_TRUE(lex(" 'r#a", table, ts, err));
  // The quote covers only column 2, and the raw name with its `r#` covers columns 3 to 5.
  EXPECT_EQ(table.range(ts[0].span), (SourceRange{{1, 2}, {1, 3}}));
  EXPECT_EQ(table.range(ts[1].span), (SourceRange{{1, 3}, {1, 6}}));
}

// The expected text has a space in `# !` because the `#` made from an inner doc comment is alone;
// written as `#!` it would lex as joint.
TEST(Lexer, DocCommentAttributeMatchesWrittenAttribute) {
  TokenStream doc = lex_text("/// a \"b\"\n//! c");
  EXPECT_TOKENS_SPACING(doc, "# [doc = \" a \\\"b\\\"\"] # ! [doc = \" c\"]");
}

// The template mixes lifetimes, nested groups and a doc comment, so that tokens made in different
// ways are all checked for the given span, and a group's delimiters as well as the group itself.
TEST(Lexer, LexAtGivesEveryTokenTheOneSpan) {
  Span at = Span{7, true};
  TokenStream ts = lex_at("fn f<'a>(x: &'a u8) { /// d\n x }", at);
  EXPECT_TOKENS(ts, "fn f < 'a > (x : & 'a u8) { # [doc = \" d\"] x }");
  // An explicit stack of streams still to visit replaces recursion. The order of visits does not
  // matter, since each token is compared with the same span.
  std::vector<const TokenStream*> pending{&ts};
  size_t seen = 0;
  while (!pending.empty()) {
    // The pointer is copied out before the pop and refers to the stream, not to the stack's
    // storage, so pushing nested streams inside the loop cannot invalidate it.
    const TokenStream* s = pending.back();
    pending.pop_back();
    for (const TokenTree& tt : *s) {
      ++seen;
      EXPECT_EQ(tt.span, at);
      if (tt.is_group()) {
        EXPECT_EQ(tt.open(), at);
        EXPECT_EQ(tt.close(), at);
        pending.push_back(tt.stream());
      }
    }
  }
  // Guards against a walk that misses tokens and so passes without checking them. Both sides count
  // a group once plus its contents.
  EXPECT_EQ(seen, count_tokens(ts));
}

// The same text given to `lex` as a file yields no tokens at all; a template is not a file, so its
// `#!` must survive.
TEST(Lexer, LexAtDoesNotSkipAShebang) { EXPECT_TOKENS(lex_at("#!x"), "# ! x"); }

// Caught by hand instead of with EXPECT_THROW so that the message can be compared. It must name
// the position inside the template, 2:4 for the `]`, and quote the template text, because the
// caller's span says nothing about where in the template the mistake is.
TEST(Lexer, LexAtThrowsOnBadTemplate) {
  try {
    lex_at("a\n (b]");
    FAIL() << "expected an InternalError";
  } catch (const InternalError& e) {
    EXPECT_EQ(e.message,
              "template does not lex: mismatched closing delimiter: `]` at 2:4 in `a\n (b]`");
  }
}

TEST(Lexer, FailedLexClearsTheOutput) {
  SpanTable table;
  // Starts with two tokens so that an empty stream after the failure proves `lex` cleared it.
  TokenStream ts = lex_text("a b");
  LexError err;
  EXPECT_FALSE(lex("(", table, ts, err));
  EXPECT_TRUE(ts.empty());
}

// Looking up a span the table does not hold is not an error; it gives a default SourceRange. Code
// that prints positions must therefore expect ranges without a real place in the source.
TEST(SpanTable, IdsStartAtOneAndTheCallSiteHasNoPosition) {
  SpanTable table;
  Span a = table.add(SourceRange{{1, 1}, {1, 3}});
  Span b = table.add(SourceRange{{2, 5}, {3, 1}});
  EXPECT_EQ(a.id, 1u);
  EXPECT_EQ(b.id, 2u);
  EXPECT_FALSE(a.mixed);
  EXPECT_EQ(table.range(b), (SourceRange{{2, 5}, {3, 1}}));
  // The mixed-site form of a span still finds the same range, so changing how a name resolves does
  // not lose its position.
  EXPECT_EQ(table.range(b.mixed_site_at()), table.range(b));
  EXPECT_EQ(table.range(Span::call_site()), SourceRange{});
  // Two ranges were added, so 3 is the first id past the end.
  EXPECT_EQ(table.range(Span{3, false}), SourceRange{});
}

}  // namespace
}  // namespace kestrel::tok
