// The spans of a node's first and last tokens, found without building its
// tokens: the printed tokens are the oracle, groups counting whole.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/source_testing.hpp"
#include "syntax/tree.hpp"

namespace kestrel::syntax {
namespace {

// Parses `text`, prints the node with to_tokens and checks token_ends against the first and last
// printed tokens, so an end computed without printing cannot drift from the printer. A group
// counts as one token: for `m!(x)` the last span is that of the whole `(x)`, not of `x` or `)`.
// Callers name T, as in `<Pat>`, because it cannot be deduced from a plain function passed as a
// std::function.
template <class T>
void expect_ends_as_printed(const std::string& text, const std::function<P<T>(Cursor&)>& parse) {
  SCOPED_TRACE(text);
  tok::Source src(text);
  const P<T> node = parse_all(src.tokens, Span::call_site(), parse);
  const TokenStream printed = to_tokens(*node);
  // printed[0] and back() below need at least one token, so an empty print has to stop the helper
  // here.
  ASSERT_FALSE(printed.empty());
  const TokenEnds ends = token_ends(*node);
  EXPECT_FALSE(ends.empty);
  EXPECT_EQ(src.where(ends.first), src.where(printed[0].span));
  EXPECT_EQ(src.where(ends.last), src.where(printed.back().span));
}

// Covers patterns whose ends are optional or nested: `| a | b` starts at its leading `|`, `'a'..`
// ends at the dots, and `(a, b)` is one group, so both ends are the same token.
TEST(TokenEnds, PatternsEndWhereTheirTokensDo) {
  const char* cases[] = {
      "x",           "ref x",        "mut x",
      "ref mut x",   "r#type",       "x @ Some(_)",
      "_",           "..",           "(a, b)",
      "(a)",         "[a, .., z]",   "S { a, b: (c, d), .. }",
      "T(a, _)",     "<T as Tr>::C", "::m::C",
      "Self::A",     "-1",           "1",
      "\"s\"",       "true",         "1..=5",
      "..=5",        "'a'..",        "&x",
      "&mut (a, b)", "m!(x)",        "::m::n![x]",
      "a | b",       "| a | b",      "&(a | b)",
  };
  for (const char* text : cases) expect_ends_as_printed<Pat>(text, parse_pat);
}

// `()` begins and ends on one group, while `fn(u8) -> u8` must reach past its inputs to the return
// type.
TEST(TokenEnds, TypesEndWhereTheirTokensDo) {
  const char* cases[] = {
      "u8",
      "Vec<T>",
      "Vec<Vec<T>>",
      "&'a mut T",
      "*const T",
      "[T; 4]",
      "[T]",
      "(A, B)",
      "()",
      "!",
      "_",
      "fn(u8) -> u8",
      "impl Iterator<Item = u8> + Send",
      "dyn Tr + 'a",
      "<T as Tr>::A",
      "m!()",
      "Box<dyn Fn() -> ()>",
  };
  for (const char* text : cases) expect_ends_as_printed<Type>(text, parse_type);
}

// The ends may lie deep in the tree: `x.f().g()?` starts at the innermost receiver `x` but ends at
// the outermost `?`.
TEST(TokenEnds, ExpressionsEndWhereTheirTokensDo) {
  const char* cases[] = {
      "a + b * c", "x.f().g()?", "-x",         "&mut y",
      "a..b",      "|x| x + 1",  "S { a: 1 }", "if a { b } else { c }",
      "f(1, 2)",   "[1; 3]",     "x as u8",    "return",
      "m![x]",     "a[0]",
  };
  for (const char* text : cases) expect_ends_as_printed<Expr>(text, parse_expr);
}

// A default Generics prints no tokens, so there is no span to report: `empty` is set and both ends
// fall back to the call site.
TEST(TokenEnds, NothingPrintedIsTheCallSite) {
  const TokenEnds ends = token_ends(Generics());
  EXPECT_TRUE(ends.empty);
  EXPECT_EQ(ends.first, Span::call_site());
  EXPECT_EQ(ends.last, Span::call_site());
}

}  // namespace
}  // namespace kestrel::syntax
