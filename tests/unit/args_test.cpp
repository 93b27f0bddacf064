// The attribute's argument list: exactly the empty list and `?Send` are
// accepted; every other list gives the same error at the call site.
#include "rewrite/args.hpp"

#include <gtest/gtest.h>

#include "support/token_testing.hpp"

namespace kestrel {
namespace {

using tok::lex_text;

struct AcceptCase {
  const char* args;
  bool local;
};

TEST(Args, AcceptedLists) {
  const AcceptCase cases[] = {
      {"", false},
      {"?Send", true},
      {"? Send", true},  // the same two tokens with the `?` alone
      {"?\n  Send", true},
  };
  for (const AcceptCase& c : cases) {
    try {
      EXPECT_EQ(parse_args(lex_text(c.args)).local, c.local) << "`" << c.args << "`";
    } catch (const Error& e) {
      ADD_FAILURE() << "`" << c.args << "` rejected: " << e.message;
    }
  }
}

// The lexed tokens carry spans of their own; the error never uses them.
TEST(Args, EveryOtherListIsTheOneErrorAtTheCallSite) {
  const char* rejected[] = {
      "Send",     // nothing consumed, `Send` left over
      "?Sync",    // not the keyword
      "?send",    // case matters
      "?r#Send",  // a raw identifier is not the keyword
      "?",        // the keyword is missing at the end
      "?Send,",   // tokens left over
      "?Send ?Send",
      "(?Send)",  // left over from the first token
      "Sync",        "send = false", "??Send", "Send?", "?'Send", "?\"Send\"",
  };
  for (const char* args : rejected) {
    try {
      Args parsed = parse_args(lex_text(args));
      ADD_FAILURE() << "`" << args << "` accepted with local = " << parsed.local;
    } catch (const Error& e) {
      EXPECT_EQ(e.message, "expected #[kestrel] or #[kestrel(?Send)]") << "`" << args << "`";
      EXPECT_TRUE(e.start.is_call_site()) << "`" << args << "`";
      EXPECT_TRUE(e.end.is_call_site()) << "`" << args << "`";
    }
  }
}

}  // namespace
}  // namespace kestrel
