// Throughput of one attribute call, stage by stage, on a generated trait and
// a generated impl block with many methods of varied signatures and bodies:
//
//   CopyTokens   walk and rebuild every token tree (the floor any macro that
//                converts tokens pays)
//   Lex          source text to token trees, with a span per token
//   ParsePrint   parse the annotated item and print it back, no expansion
//   Entry        kestrel::kestrel(args, item): parse, expand, print
//   Bridge       the C call rustc's side makes: decode the request, run the
//                entry, encode the reply
//
// Every figure is in token trees of the input per second (items/s), so the
// stages compare directly with the floor. Each benchmark runs over a range
// of method counts and fits the complexity: doubling the input should at
// most double the time (a fitted O(N), and a per-token time that stays flat
// across the range).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/arena.hpp"
#include "bridge/c_api.hpp"
#include "bridge/entry.hpp"
#include "rewrite/annotated_item.hpp"
#include "token/lexer.hpp"
#include "token/print.hpp"
#include "token/source_map.hpp"
#include "bridge/wire_peer.hpp"

namespace {

using kestrel::tok::Span;
using kestrel::tok::SpanTable;
using kestrel::tok::TokenStream;
using kestrel::tok::TokenTree;

// ---- generated input ------------------------------------------------------

// Rotating pieces so that neighbouring methods differ in types and names.
const char* const kScalar[] = {"u8", "u16", "u32", "u64", "i64", "usize"};
const char* const kOwned[] = {"String", "Vec<u8>", "Option<u32>", "Box<str>"};

std::string num(int i) { return std::to_string(i); }

// One method of the trait; `with_body` gives it a default body. Eight
// shapes: shared, mutable, boxed and by-value receivers, an associated
// function without a receiver, generic and impl-Trait arguments, explicit
// lifetimes, patterns in argument position, and a plain (non-async) method.
std::string trait_method(int i, bool with_body) {
  const std::string n = num(i);
  const std::string s = kScalar[i % 6];
  const std::string o = kOwned[i % 4];
  std::string sig;
  std::string body;
  switch (i % 8) {
    case 0:
      sig = "async fn get_" + n + "(&self, key: &str, limit: " + s + ") -> Option<" + o + ">";
      body = "let k = key.len(); if k > limit as usize { return None; } None";
      break;
    case 1:
      sig = "async fn put_" + n + "(&mut self, key: String, value: &[u8]) -> Result<usize, String>";
      body =
          "let mut total = 0usize; for b in value { total += *b as usize; }\n"
          "if key.is_empty() { Err(format!(\"empty key {}\", total)) } else { Ok(total) }";
      break;
    case 2:
      sig = "async fn boxed_" + n + "(self: Box<Self>, n: " + s + ") -> " + s;
      body = "let m = n; match m { 0 => 1, _ => m }";
      break;
    case 3:
      sig =
          "async fn make_" + n + "(seed: u64, items: Vec<" + o + ">) -> Vec<u64> where Self: Sized";
      body =
          "let mut out = Vec::with_capacity(items.len());\n"
          "let mut x = seed; for _ in &items { x = x.wrapping_mul(31).wrapping_add(7); "
          "out.push(x); }\n"
          "out";
      break;
    case 4:
      sig = "async fn visit_" + n +
            "<T: Send + Sync + 'static, F>(&self, value: T, f: F) -> usize "
            "where F: Fn(&T) -> usize + Send";
      body = "let first = f(&value); let again = async { f(&value) + 1 }.await; first + again";
      break;
    case 5:
      sig = "async fn slice_" + n +
            "<'a>(&'a self, text: &'a str, (lo, hi): (usize, usize)) -> &'a str";
      body = "if lo <= hi && hi <= text.len() { &text[lo..hi] } else { text }";
      break;
    case 6:
      sig = "async fn each_" + n + "(&self, items: impl IntoIterator<Item = " + s +
            "> + Send, mut acc: u64) -> u64";
      body =
          "for item in items { acc = acc.saturating_add(item as u64); }\n"
          "let closure = |v: u64| -> u64 { v / 2 }; closure(acc)";
      break;
    default:
      sig = "fn plain_" + n + "(&self, x: &" + o + ") -> usize";
      body = "let _ = x; " + n;
      break;
  }
  if (with_body) return "    " + sig + " {\n        " + body + "\n    }\n";
  return "    " + sig + ";\n";
}

// The body an impl gives the method of shape `i % 8` (same shapes as above).
std::string impl_method(int i) {
  const std::string n = num(i);
  const std::string s = kScalar[i % 6];
  const std::string o = kOwned[i % 4];
  switch (i % 8) {
    case 0:
      return "    async fn get_" + n + "(&self, key: &str, limit: " + s + ") -> Option<" + o +
             "> {\n"
             "        let found = self.map.get(key).cloned();\n"
             "        if found.as_ref().map_or(0, |v| v.len()) > limit as usize { return None; }\n"
             "        let _ = found; None\n    }\n";
    case 1:
      return "    async fn put_" + n +
             "(&mut self, key: String, value: &[u8]) -> Result<usize, String> {\n"
             "        self.log.push(format!(\"put {} {}\", key, value.len()));\n"
             "        let old = self.map.insert(key, "
             "String::from_utf8_lossy(value).into_owned());\n"
             "        Ok(old.map(|s| s.len()).unwrap_or_default())\n    }\n";
    case 2:
      return "    async fn boxed_" + n + "(self: Box<Self>, n: " + s + ") -> " + s +
             " {\n"
             "        let this = *self; let count = this.map.len();\n"
             "        if count == 0 { n } else { n.wrapping_add(count as " +
             s + ") }\n    }\n";
    case 3:
      return "    async fn make_" + n + "(seed: u64, items: Vec<" + o +
             ">) -> Vec<u64> {\n"
             "        items.iter().enumerate().map(|(i, _)| seed ^ (i as u64)).collect()\n    }\n";
    case 4:
      return "    async fn visit_" + n +
             "<T: Send + Sync + 'static, F>(&self, value: T, f: F) -> usize\n"
             "    where F: Fn(&T) -> usize + Send {\n"
             "        let base = self.map.len(); base + f(&value)\n    }\n";
    case 5:
      return "    async fn slice_" + n +
             "<'a>(&'a self, text: &'a str, (lo, hi): (usize, usize)) -> &'a str {\n"
             "        match text.get(lo..hi) { Some(part) => part, None => &text[..0] }\n    }\n";
    case 6:
      return "    async fn each_" + n + "(&self, items: impl IntoIterator<Item = " + s +
             "> + Send, mut acc: u64) -> u64 {\n"
             "        let mut seen = 0; for item in items { seen += 1; acc ^= item as u64; }\n"
             "        loop { if seen == 0 { break acc; } seen -= 1; acc = acc.rotate_left(1); }\n  "
             "  }\n";
    default:
      return "    fn plain_" + n + "(&self, x: &" + o +
             ") -> usize {\n"
             "        let _ = x; Self::helper(self) + " +
             n + "\n    }\n";
  }
}

// A trait with `methods` members; every other method has a default body.
std::string make_trait(int methods) {
  std::string out =
      "/// A generated store.\npub trait Store: Send + Sync {\n"
      "    type Key;\n    const LIMIT: usize = 16;\n";
  for (int i = 0; i < methods; ++i) out += trait_method(i, i % 2 == 1);
  return out + "}\n";
}

// The impl of that trait for `Mem`, giving a body to every method.
std::string make_impl(int methods) {
  std::string out = "impl Store for Mem {\n    type Key = String;\n";
  for (int i = 0; i < methods; ++i) out += impl_method(i);
  return out + "}\n";
}

// ---- helpers --------------------------------------------------------------

TokenStream lex_source(const std::string& src, SpanTable& table) {
  TokenStream out;
  kestrel::tok::LexError err;
  if (!kestrel::tok::lex(src, table, out, err)) {
    std::fprintf(stderr, "core_bench: generated source does not lex: %s\n", err.message.c_str());
    std::abort();
  }
  return out;
}

TokenStream deep_copy(const TokenStream& ts) {
  TokenStream out;
  out.reserve(ts.size());
  for (const TokenTree& t : ts) {
    if (t.is_group()) {
      out.push(TokenTree::group(t.delim, make_stream(deep_copy(*t.stream())), t.span, t.open(),
                                t.close()));
    } else {
      out.push(t);
    }
  }
  return out;
}

// The arena of one attribute call: each iteration allocates in its own and
// releases it at the end, as the bridge does per call.
struct CallArena {
  kestrel::Arena arena;
  kestrel::ArenaScope scope{arena};
};

// A benchmark input: the item's tokens and its size in token trees.
struct Input {
  std::string source;
  TokenStream item;
  size_t tokens = 0;
};

enum class Shape { Trait, Impl };

Input make_input(Shape shape, int methods) {
  Input in;
  in.source = shape == Shape::Trait ? make_trait(methods) : make_impl(methods);
  SpanTable table;
  in.item = lex_source(in.source, table);
  in.tokens = kestrel::tok::count_tokens(in.item);
  // A generated input the macro rejects would measure the error path.
  TokenStream out = kestrel::kestrel(TokenStream(), in.item);
  if (out.size() == 8 && out[5].is_keyword("compile_error")) {
    std::fprintf(stderr, "core_bench: the generated %s is rejected: %s\n",
                 shape == Shape::Trait ? "trait" : "impl", kestrel::tok::to_string(out).c_str());
    std::abort();
  }
  return in;
}

void finish(benchmark::State& state, const Input& in) {
  {
    // The arena bytes one entry call uses, per input token.
    CallArena call;
    TokenStream out = kestrel::kestrel(TokenStream(), in.item);
    benchmark::DoNotOptimize(out);
    state.counters["arena_B/tok"] =
        static_cast<double>(call.arena.bytes_used()) / static_cast<double>(in.tokens);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in.tokens));
  state.SetComplexityN(static_cast<int64_t>(in.tokens));
  state.counters["tokens"] = static_cast<double>(in.tokens);
}

// ---- benchmarks -----------------------------------------------------------

void BM_CopyTokens(benchmark::State& state, Shape shape) {
  Input in = make_input(shape, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CallArena call;
    TokenStream out = deep_copy(in.item);
    benchmark::DoNotOptimize(out);
  }
  finish(state, in);
}

void BM_Lex(benchmark::State& state, Shape shape) {
  Input in = make_input(shape, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CallArena call;
    SpanTable table;
    TokenStream out = lex_source(in.source, table);
    benchmark::DoNotOptimize(out);
  }
  finish(state, in);
}

void BM_ParsePrint(benchmark::State& state, Shape shape) {
  Input in = make_input(shape, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CallArena call;
    kestrel::AnnotatedItem item = kestrel::parse_annotated_item(in.item);
    TokenStream out;
    kestrel::print_item(item, out);
    benchmark::DoNotOptimize(out);
  }
  finish(state, in);
}

void BM_Entry(benchmark::State& state, Shape shape) {
  Input in = make_input(shape, static_cast<int>(state.range(0)));
  const TokenStream args;
  for (auto _ : state) {
    CallArena call;
    TokenStream out = kestrel::kestrel(args, in.item);
    benchmark::DoNotOptimize(out);
  }
  finish(state, in);
}

void BM_Bridge(benchmark::State& state, Shape shape) {
  Input in = make_input(shape, static_cast<int>(state.range(0)));
  std::vector<uint8_t> request;
  kestrel::bridge::encode_request(TokenStream(), request);
  kestrel::bridge::encode_request(in.item, request);
  for (auto _ : state) {
    CallArena call;
    KestrelReply reply;
    int32_t status =
        kestrel_bridge_expand(request.data(), request.size(), kKestrelCallerStack, &reply);
    if (status != kKestrelOk) {
      state.SkipWithError("the bridge call failed");
      kestrel_bridge_free(reply.owner);
      break;
    }
    benchmark::DoNotOptimize(reply.data);
    kestrel_bridge_free(reply.owner);
  }
  finish(state, in);
}

// Method counts 25..800: about 1,000 to 40,000 token trees per item.
void sizes(benchmark::internal::Benchmark* b) {
  for (int methods = 25; methods <= 800; methods *= 2) b->Arg(methods);
  b->ArgName("methods")->Complexity(benchmark::oN);
}

#define KESTREL_STAGE(stage)                                        \
  BENCHMARK_CAPTURE(BM_##stage, trait, Shape::Trait)->Apply(sizes); \
  BENCHMARK_CAPTURE(BM_##stage, impl, Shape::Impl)->Apply(sizes);

KESTREL_STAGE(CopyTokens)
KESTREL_STAGE(Lex)
KESTREL_STAGE(ParsePrint)
KESTREL_STAGE(Entry)
KESTREL_STAGE(Bridge)

}  // namespace
