// Parse-and-print throughput of the syntax layer on generated sources whose
// size grows in one dimension at a time (items, statements, trait members,
// match arms, operator chains, method chains, or-patterns, else-if chains),
// against a baseline that only copies the tokens. Each shape runs at
// N, 2N and 4N; the fitted complexity should come out linear.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "syntax/tree.hpp"
#include "token/lexer.hpp"

namespace {

using kestrel::tok::TokenStream;
using kestrel::tok::TokenTree;
namespace syntax = kestrel::syntax;

// Concatenates the pieces for indices 0 to n - 1 in order and adds no separator, so each piece
// must carry its own newline, comma or operator. With n of zero or less the result is empty.
std::string repeat(int n, const std::function<std::string(int)>& piece) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece(i);
  return out;
}

std::string items(int n) {
  return repeat(n, [](int i) {
    return "fn f" + std::to_string(i) + "(x: &u8, y: Vec<u8>) -> u8 { let z = *x + 1; z * 2 }\n";
  });
}

std::string statements(int n) {
  return "fn f() {\n" +
         repeat(n, [](int i) { return "let a" + std::to_string(i) + " = b + 1;\n"; }) + "}\n";
}

std::string trait_members(int n) {
  return "trait T {\n" +
         repeat(n,
                [](int i) {
                  return "async fn m" + std::to_string(i) + "(&self, x: &str) -> Option<u8>;\n";
                }) +
         "}\n";
}

// The literal arms are distinct because each uses its index, and the closing wildcard covers the
// other values: n = 2 gives arms `0 => x + 0,`, `1 => x + 1,` and `_ => 0`.
std::string match_arms(int n) {
  return "fn f(x: u32) -> u32 { match x {\n" +
         repeat(n,
                [](int i) { return std::to_string(i) + " => x + " + std::to_string(i) + ",\n"; }) +
         "_ => 0 } }\n";
}

// The leading 0 is the first operand, so every piece can start with its operator: n = 3 gives `0 +
// 0 + 1 + 2`, and n = 0 is still a complete constant.
std::string operator_chain(int n) {
  return "const C: u32 = 0" + repeat(n, [](int i) { return " + " + std::to_string(i); }) + ";\n";
}

// Each step appends two calls, so the chain is 2n calls long.
std::string method_chain(int n) {
  return "fn f() { x" + repeat(n, [](int) { return ".next().unwrap()"; }) + "; }\n";
}

// Uses i + 1 because 0 is already the first alternative: n = 2 gives `0 | 1 | 2`.
std::string or_pattern(int n) {
  return "fn f(x: u32) { match x { 0" +
         repeat(n, [](int i) { return " | " + std::to_string(i + 1); }) + " => {} _ => {} } }\n";
}

std::string else_if_chain(int n) {
  return "fn f(x: u32) { if x == 0 {}" +
         repeat(n, [](int i) { return " else if x == " + std::to_string(i + 1) + " {}"; }) + " }\n";
}

TokenStream lex(const std::string& src) { return kestrel::tok::lex_at(src); }

// Recurses into groups and builds a new one around the copied contents, so the cost covers nested
// tokens and not just the top level.
TokenStream deep_copy(const TokenStream& ts) {
  TokenStream out;
  out.reserve(ts.size());
  for (const TokenTree& t : ts) {
    if (t.is_group()) {
      out.push(TokenTree::group(t.delim, deep_copy(*t.stream()), t.span));
    } else {
      out.push(t);
    }
  }
  return out;
}

// Generating, lexing and counting happen before the loop, so the timing covers parsing, printing
// and destroying the results.
void run_round_trip(benchmark::State& state, std::string (*make)(int)) {
  TokenStream ts = lex(make(static_cast<int>(state.range(0))));
  size_t tokens = kestrel::tok::count_tokens(ts);
  for (auto _ : state) {
    syntax::File file = syntax::parse_all(ts, kestrel::tok::Span::call_site(),
                                          [](syntax::Cursor& c) { return syntax::parse_file(c); });
    TokenStream out = syntax::to_tokens(file);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * tokens));
  // The fit runs against the token count, not the benchmark argument, because one repetition
  // yields a different number of tokens in each shape.
  state.SetComplexityN(static_cast<int64_t>(tokens));
}

void BM_CopyTokensBaseline(benchmark::State& state) {
  TokenStream ts = lex(items(static_cast<int>(state.range(0))));
  size_t tokens = kestrel::tok::count_tokens(ts);
  for (auto _ : state) {
    TokenStream out = deep_copy(ts);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * tokens));
  state.SetComplexityN(static_cast<int64_t>(tokens));
}

// `make` must be a plain function from int to string. Complexity() without an argument picks the
// best-fitting curve instead of assuming a linear one, so superlinear growth can show up.
#define KESTREL_SHAPE(name, make, base)                                    \
  void BM_##name(benchmark::State& state) { run_round_trip(state, make); } \
  BENCHMARK(BM_##name)->Arg(base)->Arg(2 * (base))->Arg(4 * (base))->Complexity();

// Same sizes as the Items shape, whose generator the baseline also uses, so the two can be
// compared row by row.
BENCHMARK(BM_CopyTokensBaseline)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity();
KESTREL_SHAPE(Items, items, 1000)
KESTREL_SHAPE(Statements, statements, 4000)
KESTREL_SHAPE(TraitMembers, trait_members, 2000)
KESTREL_SHAPE(MatchArms, match_arms, 4000)
KESTREL_SHAPE(OperatorChain, operator_chain, 4000)
KESTREL_SHAPE(MethodChain, method_chain, 2000)
KESTREL_SHAPE(OrPattern, or_pattern, 4000)
KESTREL_SHAPE(ElseIfChain, else_if_chain, 2000)

}  // namespace
