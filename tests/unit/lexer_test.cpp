#include "token/lexer.hpp"

#include <gtest/gtest.h>

#include "support/token_testing.hpp"
#include "token/print.hpp"

namespace kestrel::tok {
namespace {

TEST(Lexer, LexesASmallFunction) {
  TokenStream ts = lex_text("fn f(x: u8) -> u8 { x }");
  EXPECT_TOKENS(ts, "fn f (x : u8) - > u8 { x }");
  EXPECT_EQ(to_string(ts), "fn f (x : u8) -> u8 {x}");
}

}  // namespace
}  // namespace kestrel::tok
