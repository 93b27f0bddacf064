#include "roundtrip.hpp"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <memory>
#include <unordered_set>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "base/arena.hpp"
#include "base/error.hpp"
#include "expand_file.hpp"
#include "syntax/tree.hpp"
#include "token/lexer.hpp"
#include "token/print.hpp"

namespace kestrel::tools {
namespace {

using tok::Delim;
using tok::Span;
using tok::TokenStream;
using tok::TokenTree;

const char* open_text(Delim d) {
  switch (d) {
    case Delim::Paren: return "(";
    case Delim::Brace: return "{";
    case Delim::Bracket: return "[";
    case Delim::None: return "an invisible group";
  }
  return "?";
}

std::string describe(const TokenTree& t) {
  switch (t.kind) {
    case tok::Kind::Ident: return "`" + std::string(t.raw ? "r#" : "") + t.text() + "`";
    case tok::Kind::Punct: return "`" + std::string(1, t.ch) + "`";
    case tok::Kind::Literal: return "`" + t.text() + "`";
    case tok::Kind::Group:
      return t.delim == Delim::None ? open_text(t.delim)
                                    : "`" + std::string(open_text(t.delim)) + "`";
  }
  return "token";
}

bool same_leaf(const TokenTree& a, const TokenTree& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case tok::Kind::Ident: return a.text() == b.text() && a.raw == b.raw;
    case tok::Kind::Punct: return a.ch == b.ch;
    case tok::Kind::Literal: return a.text() == b.text();
    case tok::Kind::Group: return a.delim == b.delim;
  }
  return false;
}

// Compares two streams; `end` is where a difference past the end of
// `input` is reported.
bool compare(const TokenStream& input, const TokenStream& printed, Span end, std::string& message,
             Span& at) {
  size_t n = std::min(input.size(), printed.size());
  for (size_t i = 0; i < n; ++i) {
    const TokenTree& a = input[i];
    const TokenTree& b = printed[i];
    at = a.is_group() ? a.open() : a.span;
    if (!same_leaf(a, b)) {
      message = "printed " + describe(b) + " where the input has " + describe(a);
      return true;
    }
    if (a.span != b.span || (a.is_group() && (a.open() != b.open() || a.close() != b.close()))) {
      message = "printed " + describe(b) + " with another span than the input's";
      return true;
    }
    if (a.is_group() && compare(*a.stream(), *b.stream(), a.close(), message, at)) return true;
  }
  if (input.size() > printed.size()) {
    const TokenTree& a = input[n];
    at = a.is_group() ? a.open() : a.span;
    message = "the printed tokens end before " + describe(a);
    return true;
  }
  if (printed.size() > input.size()) {
    at = end;
    message = "printed an extra " + describe(printed[n]);
    return true;
  }
  return false;
}

// The position just past the end of `src`, counted as the lexer counts
// (1-based lines, columns in code points).
tok::SourceLoc end_of(std::string_view src) {
  tok::SourceLoc loc{1, 1};
  for (unsigned char ch : src) {
    if (ch == '\n') {
      ++loc.line;
      loc.column = 1;
    } else if ((ch & 0xC0) != 0x80) {
      ++loc.column;
    }
  }
  return loc;
}

std::string position(const tok::SpanTable& table, const std::string& name, Span span,
                     Span fallback) {
  tok::SourceLoc loc = table.range(span).start;
  if (loc.line == 0) loc = table.range(fallback).start;
  return name + ":" + std::to_string(loc.line) + ":" + std::to_string(loc.column);
}

// A lexed file, ready to be parsed: its tokens and the span of its end.
struct Lexed {
  tok::SpanTable table;
  TokenStream tokens;
  Span eof;
};

bool lex_file(std::string_view src, const std::string& name, Lexed& out, std::string& error) {
  tok::LexError err;
  if (!tok::lex(src, out.table, out.tokens, err)) {
    error = name + ":" + std::to_string(err.loc.line) + ":" + std::to_string(err.loc.column) +
            ": " + err.message;
    return false;
  }
  tok::SourceLoc end = end_of(src);
  out.eof = out.table.add(tok::SourceRange{end, end});
  return true;
}

// Words that became keywords after the 2015 edition and are identifiers in
// it. The parser knows the current keywords only, so for a 2015 file they
// are handed to it as raw identifiers (which are always identifiers) and
// turned back into plain ones in the printed tokens; `marked` records the
// spans of the tokens changed.
bool is_later_keyword(const TokenTree& t) {
  return t.is_ident() && !t.raw &&
         (t.text() == "try" || t.text() == "async" || t.text() == "await");
}

TokenStream mark_later_keywords(const TokenStream& ts, std::unordered_set<uint32_t>& marked) {
  TokenStream out;
  out.reserve(ts.size());
  for (const TokenTree& t : ts) {
    TokenTree copy = t;
    if (is_later_keyword(t)) {
      copy.raw = true;
      marked.insert(t.span.id);
    } else if (t.is_group()) {
      copy.set_stream(make_stream(mark_later_keywords(*t.stream(), marked)));
    }
    out.push(std::move(copy));
  }
  return out;
}

void unmark_later_keywords(TokenStream& ts, const std::unordered_set<uint32_t>& marked) {
  for (TokenTree& t : ts) {
    if (t.is_ident() && t.raw && marked.count(t.span.id)) {
      t.raw = false;
    } else if (t.is_group()) {
      TokenStream inner = *t.stream();
      unmark_later_keywords(inner, marked);
      t.set_stream(make_stream(std::move(inner)));
    }
  }
}

// Parses a whole stream as a source file and prints it back. Throws Error.
TokenStream parse_and_print(const TokenStream& ts, Span eof) {
  syntax::File file =
      syntax::parse_all(ts, eof, [](syntax::Cursor& c) { return syntax::parse_file(c); });
  TokenStream out;
  out.reserve(ts.size());
  syntax::Printer p(out);
  syntax::print(p, file);
  return out;
}

// The same for a file that holds one expression. Throws Error.
TokenStream parse_and_print_expr(const TokenStream& ts, Span eof) {
  syntax::P<syntax::Expr> expr =
      syntax::parse_all(ts, eof, [](syntax::Cursor& c) { return syntax::parse_expr(c); });
  return syntax::to_tokens(*expr);
}

// Parses and prints `lexed` for `options.edition`: as a source file, or as
// one expression when it is not a source file but is an expression. Throws
// the source file's Error when it is neither.
TokenStream round_trip_tokens(const Lexed& lexed, const RoundTripOptions& options) {
  std::unordered_set<uint32_t> marked;
  const TokenStream* input = &lexed.tokens;
  TokenStream adapted;
  if (options.edition < 2018) {
    adapted = mark_later_keywords(lexed.tokens, marked);
    input = &adapted;
  }
  TokenStream printed;
  try {
    printed = parse_and_print(*input, lexed.eof);
  } catch (const Error& file_error) {
    try {
      printed = parse_and_print_expr(*input, lexed.eof);
    } catch (const Error&) {
      throw file_error;
    }
  }
  if (!marked.empty()) unmark_later_keywords(printed, marked);
  return printed;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The stream `mod NAME { tokens }`, so that whole files (inner attributes
// included) can stand side by side in one larger file.
void append_as_module(TokenStream& out, const TokenStream& file, size_t index) {
  out.push(TokenTree::ident("mod", Span::call_site()));
  out.push(TokenTree::ident("__roundtrip_" + std::to_string(index), Span::call_site()));
  out.push(TokenTree::group(Delim::Brace, file, Span::call_site()));
}

// Processor time of one parse and print of `ts`: unlike the time on the
// clock, it does not grow while other processes have the core. Each run
// has an arena of its own, released before the next: runs that piled up
// in one arena would make every run fault in fresh pages, a cost of the
// kernel that swings with the machine's memory pressure, not the parser's.
double time_round_trip(const TokenStream& ts) {
  Arena arena;
  ArenaScope scope(arena);
  const std::clock_t start = std::clock();
  [[maybe_unused]] TokenStream printed = parse_and_print(ts, Span::call_site());
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// The best of five parse-and-print runs over each of `once` and `twice`,
// taken in turns, so that a burst of load on a shared machine (caches and
// memory bandwidth shared with others) weighs on both sizes alike.
//
// The allocator is told to keep what it is given back: by default it
// returns the top of its heap to the system, and each run over `twice`
// faulted in the second half of its memory again (about 55,000 pages for
// the registry's files), which put the ratio near 2.7 on a quiet machine.
// With the memory kept, only the first run faults.
std::pair<double, double> time_both(const TokenStream& once, const TokenStream& twice) {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
#endif
  std::pair<double, double> best{0, 0};
  for (int run = 0; run < 5; ++run) {
    double a = time_round_trip(once), b = time_round_trip(twice);
    if (run == 0 || a < best.first) best.first = a;
    if (run == 0 || b < best.second) best.second = b;
  }
  return best;
}

constexpr double kMaxDoublingRatio = 2.5;

const char kRoundtripUsage[] =
    "usage: kestrel-expand --roundtrip [--check] [--time] [--edition=YEAR] FILE...\n"
    "Parses each FILE as a Rust source file and prints it back as tokens.\n"
    "  --check  print nothing; compare the printed tokens with the input\n"
    "           and report the first difference as FILE:LINE:COL: message\n"
    "  --time   report parse-and-print throughput over all files, and the\n"
    "           time of twice the input relative to the input (a failure\n"
    "           when it exceeds 2.5)\n"
    "  --edition=2015|2018|2021  the edition the files are written for\n"
    "           (default 2021); in 2015 `async`, `await` and `try` are\n"
    "           identifiers\n";

}  // namespace

bool first_difference(const TokenStream& input, const TokenStream& printed, std::string& message,
                      Span& at) {
  Span end = input.empty()             ? Span::call_site()
             : input.back().is_group() ? input.back().close()
                                       : input.back().span;
  return compare(input, printed, end, message, at);
}

RoundTrip round_trip_source(std::string_view src, const std::string& name,
                            const RoundTripOptions& options) {
  RoundTrip result;
  Lexed lexed;
  if (!lex_file(src, name, lexed, result.error)) return result;
  result.tokens = tok::count_tokens(lexed.tokens);
  try {
    result.printed = round_trip_tokens(lexed, options);
  } catch (const Error& e) {
    result.error = position(lexed.table, name, e.start, lexed.eof) + ": " + e.message;
    return result;
  } catch (const InternalError& e) {
    result.error = name + ": internal error: " + e.message;
    return result;
  }
  if (options.check) {
    std::string message;
    Span at;
    if (first_difference(lexed.tokens, result.printed, message, at)) {
      result.error = position(lexed.table, name, at, lexed.eof) + ": " + message;
      return result;
    }
  }
  result.ok = true;
  return result;
}

int run_roundtrip(const std::vector<std::string>& args) {
  RoundTripOptions options;
  bool timing = false;
  std::vector<std::string> files;
  for (const std::string& a : args) {
    if (a == "--check") {
      options.check = true;
    } else if (a == "--edition=2015" || a == "--edition=2018" || a == "--edition=2021") {
      options.edition = std::stoi(a.substr(a.size() - 4));
    } else if (a == "--time") {
      timing = true;
    } else if (a == "--help") {
      std::fputs(kRoundtripUsage, stdout);
      return 0;
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "kestrel-expand: unknown option %s for --roundtrip\n", a.c_str());
      return 2;
    } else {
      files.push_back(a);
    }
  }
  if (files.empty()) {
    std::fputs(kRoundtripUsage, stderr);
    return 2;
  }

  size_t failed = 0;
  size_t total_tokens = 0;
  double total_seconds = 0;
  TokenStream combined;  // every file that round-trips, each as a module
  for (const std::string& path : files) {
    std::string text, error;
    if (!read_source(path, text, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      ++failed;
      continue;
    }
    if (!timing) {
      // Each file's tokens and nodes are released before the next file.
      Arena arena;
      ArenaScope scope(arena);
      RoundTrip rt = round_trip_source(text, path, options);
      if (!rt.ok) {
        std::fprintf(stderr, "%s\n", rt.error.c_str());
        ++failed;
      } else if (!options.check) {
        std::printf("%s\n", tok::to_string(rt.printed).c_str());
      }
      continue;
    }
    Lexed lexed;
    if (!lex_file(text, path, lexed, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      ++failed;
      continue;
    }
    try {
      auto start = std::chrono::steady_clock::now();
      [[maybe_unused]] TokenStream printed = round_trip_tokens(lexed, options);
      total_seconds += seconds_since(start);
      total_tokens += tok::count_tokens(lexed.tokens);
      // The doubling measurement needs files that parse as source files.
      std::unordered_set<uint32_t> marked;
      TokenStream input =
          options.edition < 2018 ? mark_later_keywords(lexed.tokens, marked) : lexed.tokens;
      try {
        parse_and_print(input, lexed.eof);
        append_as_module(combined, input, combined.size());
      } catch (const Error&) {
      }
    } catch (const Error& e) {
      std::fprintf(stderr, "%s: %s\n", position(lexed.table, path, e.start, lexed.eof).c_str(),
                   e.message.c_str());
      ++failed;
    } catch (const InternalError& e) {
      std::fprintf(stderr, "%s: internal error: %s\n", path.c_str(), e.message.c_str());
      ++failed;
    }
  }

  if (timing && total_tokens > 0) {
    std::printf("parse and print: %zu tokens in %.3f s, %.2f million tokens per second\n",
                total_tokens, total_seconds, total_tokens / total_seconds / 1e6);
    TokenStream doubled = combined;
    for (size_t i = 0; i < combined.size(); i += 3) {
      append_as_module(doubled, *combined[i + 2].stream(), combined.size() + i);
    }
    const auto [once, twice] = time_both(combined, doubled);
    double ratio = twice / once;
    // Twice the input should take twice the time; the margin absorbs timing
    // noise, while a quadratic path shows as a ratio near 4.
    bool linear = ratio <= kMaxDoublingRatio;
    std::printf("one copy: %.3f s, two copies: %.3f s of CPU, ratio %.2f (%s, limit %.1f)\n", once,
                twice, ratio, linear ? "linear" : "NOT LINEAR", kMaxDoublingRatio);
    if (!linear) ++failed;
  }
  if (files.size() > 1 && (options.check || timing)) {
    std::fprintf(stderr, "roundtrip: %zu files, %zu failed\n", files.size(), failed);
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace kestrel::tools
