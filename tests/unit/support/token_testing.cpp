/*
 * Compares token streams structurally, descending into groups, and words the first mismatch as a
 * path plus a description of both tokens. The plain comparison and the gtest formatters share one
 * recursive walk; the formatters first lex the expected text, then turn the walk's verdict and
 * both printed streams into an assertion result. Spans play no part, so streams from different
 * sources can compare equal.
 */
#include "support/token_testing.hpp"

#include "token/lexer.hpp"
#include "token/print.hpp"
#include "token/source_map.hpp"

namespace kestrel::tok {
namespace {

std::string describe(const TokenTree& tt) {
  switch (tt.kind) {
    case Kind::Group:
      switch (tt.delim) {
        case Delim::Paren: return "group `( ... )`";
        case Delim::Bracket: return "group `[ ... ]`";
        case Delim::Brace: return "group `{ ... }`";
        case Delim::None: return "group without delimiters";
      }
      break;
    case Kind::Ident: return std::string("ident `") + (tt.raw ? "r#" : "") + tt.text() + "`";
    case Kind::Punct:
      return std::string("punct `") + tt.ch + "`" +
             (tt.spacing == Spacing::Joint ? " (joint)" : " (alone)");
    case Kind::Literal: return "literal `" + tt.text() + "`";
  }
  // Reached only by a kind or delimiter outside the enumerators.
  return "?";
}

// Judges one token by itself: for a group only the delimiter counts here, and its contents are
// left to `compare`, which can then point at the exact inner token.
bool same_tree(const TokenTree& a, const TokenTree& b, bool spacing) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Kind::Group: return a.delim == b.delim;
    case Kind::Ident: return a.text() == b.text() && a.raw == b.raw;
    case Kind::Punct: return a.ch == b.ch && (!spacing || a.spacing == b.spacing);
    case Kind::Literal: return a.text() == b.text();
  }
  return false;
}

// `path` names the position: "token 3" or "token 2 > token 0" inside groups.
bool compare(const TokenStream& a, const TokenStream& b, bool spacing, const std::string& path,
             std::string* diff) {
  // The common length is checked before the sizes, so `a b` against `c` reports token 0 and not
  // the extra `b`.
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    std::string here = path + (path.empty() ? "" : " > ") + "token " + std::to_string(i);
    if (!same_tree(a[i], b[i], spacing)) {
      if (diff) *diff = here + ": " + describe(a[i]) + " vs " + describe(b[i]);
      return false;
    }
    if (a[i].is_group()) {
      // A null stream counts as an empty group. Testing `a` alone is enough, because `same_tree`
      // has already matched the kinds.
      static const TokenStream kEmpty;
      const TokenStream& ga = a[i].stream() ? *a[i].stream() : kEmpty;
      const TokenStream& gb = b[i].stream() ? *b[i].stream() : kEmpty;
      if (!compare(ga, gb, spacing, here, diff)) return false;
    }
  }
  if (a.size() != b.size()) {
    if (diff) {
      std::string where = path.empty() ? "at top level" : "inside " + path;
      // The shorter length is also the index of the longer stream's first unmatched token: with 2
      // vs 1 tokens, `n` is 1.
      const TokenTree& extra = a.size() > b.size() ? a[n] : b[n];
      *diff = where + ": " + std::to_string(a.size()) + " vs " + std::to_string(b.size()) +
              " tokens; first extra: " + describe(extra) +
              (a.size() > b.size() ? " (left)" : " (right)");
    }
    return false;
  }
  return true;
}

::testing::AssertionResult match(const char* actual_expr, const char* expected_expr,
                                 const TokenStream& actual, std::string_view expected,
                                 bool spacing) {
  // If the expected text does not lex, `lex_text` records its own test failure and the comparison
  // goes on against an empty stream.
  TokenStream want = lex_text(expected);
  std::string diff;
  if (same_tokens(actual, want, &diff, spacing)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "tokens of " << actual_expr << " differ from " << expected_expr << "\n"
         << "  actual:   " << to_string(actual) << "\n"
         << "  expected: " << to_string(want) << "\n"
         << "  first difference (actual vs expected): " << diff;
}

}  // namespace

TokenStream lex_text(std::string_view src) {
  SpanTable table;
  TokenStream out;
  LexError err;
  if (!lex(src, table, out, err)) {
    ADD_FAILURE() << "lexing failed at " << err.loc.line << ":" << err.loc.column << ": "
                  << err.message << "\n  input: " << src;
    // A new stream, so that nothing `out` holds from before the error reaches the caller.
    return TokenStream();
  }
  return out;
}

bool same_tokens(const TokenStream& a, const TokenStream& b, std::string* diff,
                 bool compare_spacing) {
  return compare(a, b, compare_spacing, "", diff);
}

::testing::AssertionResult tokens_match(const char* actual_expr, const char* expected_expr,
                                        const TokenStream& actual, std::string_view expected) {
  return match(actual_expr, expected_expr, actual, expected, false);
}

::testing::AssertionResult tokens_match_spacing(const char* actual_expr, const char* expected_expr,
                                                const TokenStream& actual,
                                                std::string_view expected) {
  return match(actual_expr, expected_expr, actual, expected, true);
}

}  // namespace kestrel::tok
