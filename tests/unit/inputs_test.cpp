// The plan of an async fn's inputs.
#include "rewrite/inputs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/tree.hpp"
#include "token/lexer.hpp"
#include "token/source_map.hpp"

namespace kestrel {
namespace {

using namespace syntax;
using tok::TokenStream;

// Turns each signature text into tokens, parses it, plans its inputs and compares the plan,
// written out as short strings, with the expected list. One span table is filled while lexing and
// read again after planning, because a span gives its column only through the table it was made
// with. The table therefore has to live until the row's strings are built, and each row starts
// with a new one.
TokenStream lex_with_spans(const std::string& text, tok::SpanTable& table) {
  TokenStream ts;
  tok::LexError err;
  EXPECT_TRUE(tok::lex(text, table, ts, err)) << err.message;
  return ts;
}

const char* kind_name(InputPlan::Kind k) {
  switch (k) {
    case InputPlan::Kind::Receiver: return "receiver";
    case InputPlan::Kind::Borrowed: return "borrowed";
    case InputPlan::Kind::Kept: return "kept";
    case InputPlan::Kind::Named: return "named";
    case InputPlan::Kind::Positional: return "positional";
  }
  return "?";
}

TEST(PlanInputs, OneEntryPerInputWithThePositionalNameAtThePattern) {
  struct Case {
    const char* sig;
    std::vector<std::string> expected;  // kind, then `__argN@column` when named
  };
  // Columns count from 1, and the number in `__argN` is the input's index among all inputs,
  // unnamed ones included. In `fn f(&a: &u8, &b: Box<u8>)` the borrowed first input uses up index
  // 0, so `&b`, which follows 14 characters, becomes `__arg1@15`.
  const Case cases[] = {
      {"fn f()", {}},
      {"fn f(&self, a: &u8, b: u8, mut c: u8)", {"receiver", "borrowed", "kept", "kept"}},
      {"fn f(self: Box<Self>, ref d: u8, e @ _: u8)",
       {"receiver", "named __arg1@23", "named __arg2@34"}},
      {"fn f((a, b): (u8, u8), _: u8, S { x }: S, (c, d): &(u8, u8))",
       {"positional __arg0@6", "positional __arg1@24", "positional __arg2@31", "borrowed"}},
      // A reference type is borrowed whatever the pattern; other types by
      // pattern alone.
      {"fn f(&a: &u8, &b: Box<u8>)", {"borrowed", "positional __arg1@15"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sig);
    tok::SpanTable table;
    const TokenStream in = lex_with_spans(c.sig, table);
    const Signature sig = parse_all(in, tok::Span::call_site(), parse_signature);
    const std::vector<InputPlan> plan = plan_inputs(sig);
    std::vector<std::string> got;
    for (const InputPlan& entry : plan) {
      std::string s = kind_name(entry.kind);
      // An empty text means the plan generated no name; receiver, borrowed and kept entries then
      // print as the bare kind.
      if (!entry.positional.text.empty()) {
        EXPECT_TRUE(entry.positional.span.mixed);
        s += " " + entry.positional.text + "@" +
             std::to_string(table.range(entry.positional.span).start.column);
      }
      got.push_back(s);
    }
    EXPECT_EQ(got, c.expected);
  }
}

}  // namespace
}  // namespace kestrel
