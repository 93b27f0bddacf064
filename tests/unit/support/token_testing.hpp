// Helpers for unit tests that compare token streams.
//
//   TokenStream ts = lex_text("fn f() {}");     // lex, failing the test on error
//   EXPECT_TOKENS(actual, "fn f () { }");        // structural comparison
//   EXPECT_TOKENS_SPACING(actual, "a :: b");     // ... also comparing spacing
//
// The comparison looks at kinds, identifier and literal texts, raw flags,
// punctuation characters and group delimiters; never at spans, and at
// spacing only when asked. On failure it prints both streams and the first
// difference.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "token/token.hpp"

namespace kestrel::tok {

// Lexes `src` with a throwaway span table. A lexing error is reported as a
// test failure (naming the message and position) and yields an empty stream.
TokenStream lex_text(std::string_view src);

// Whether two streams hold the same tokens. When they differ and `diff` is
// given, it receives a description of the first difference.
bool same_tokens(const TokenStream& a, const TokenStream& b, std::string* diff = nullptr,
                 bool compare_spacing = false);

// gtest predicate formatters behind the macros below.
::testing::AssertionResult tokens_match(const char* actual_expr, const char* expected_expr,
                                        const TokenStream& actual, std::string_view expected);
::testing::AssertionResult tokens_match_spacing(const char* actual_expr, const char* expected_expr,
                                                const TokenStream& actual,
                                                std::string_view expected);

}  // namespace kestrel::tok

#define EXPECT_TOKENS(actual, expected) \
  EXPECT_PRED_FORMAT2(::kestrel::tok::tokens_match, actual, expected)
#define ASSERT_TOKENS(actual, expected) \
  ASSERT_PRED_FORMAT2(::kestrel::tok::tokens_match, actual, expected)
#define EXPECT_TOKENS_SPACING(actual, expected) \
  EXPECT_PRED_FORMAT2(::kestrel::tok::tokens_match_spacing, actual, expected)
