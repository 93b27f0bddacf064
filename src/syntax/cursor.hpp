// The parse cursor: a position in a token stream, with one-token lookahead,
// entry into delimited groups, and errors worded like a Rust parser's.
//
// A cursor is a small value (stream pointer, index, end span, shared state);
// copy it to look ahead speculatively and `advance_to` the copy to commit.
// Parse errors are thrown as kestrel::Error; the first one ends the parse.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "syntax/keywords.hpp"
#include "syntax/tokens.hpp"

namespace kestrel::syntax {

// How far one parse may nest. `depth` bounds the parser's own recursion
// (one DepthGuard per level). `chain_links` bounds the links of the
// left-nested chains open at one point (`a + b + c`, `x.f().g()`, `else
// if`): the parser builds those in a loop, but a chain is as deep a tree as
// it is long, and the walkers recurse on it once per link. `retry` marks
// limits kept low because the caller's stack is small: exceeding them
// throws NeedsLargerStack, so that the caller can run the call again on a
// larger stack, instead of the error "nesting is too deep".
struct ParseLimits {
  int depth;
  int chain_links;
  bool retry;
};

// The limits for a stack of a few megabytes: the command-line tool, the
// unit tests, and what a parse gets unless told otherwise. The bridge's
// limits for its stacks are in bridge/stack_policy.hpp.
constexpr int kMaxDepth = 384;
constexpr ParseLimits kDefaultLimits{kMaxDepth, 100000, false};

// State shared by all cursors of one parse: the current nesting depth, the
// links of the chains open at this point, and the limits of both.
struct ParseState {
  int depth = 0;
  int chain_links = 0;
  ParseLimits limits = kDefaultLimits;
};

// Thrown, instead of an error, when a parse with `retry` limits nests past
// them: the input is not necessarily wrong, only too deep for the stack
// the call runs on. Not a kestrel::Error, so no parser catches it.
struct NeedsLargerStack {};

class Cursor {
 public:
  // `end` is where "unexpected end of input" errors point: the closing
  // delimiter of the enclosing group, or the call site at top level.
  Cursor(const TokenStream& ts, Span end, ParseState* state)
      : ts_(&ts), pos_(0), end_(end), state_(state) {}

  bool eof() const { return pos_ >= ts_->size(); }
  size_t pos() const { return pos_; }
  ParseState* state() const { return state_; }
  Span end_span() const { return end_; }

  // The token tree `n` ahead, or nullptr past the end.
  const TokenTree* peek(size_t n = 0) const {
    return pos_ + n < ts_->size() ? &(*ts_)[pos_ + n] : nullptr;
  }

  // The span of the next token (the open delimiter of a group), or the end
  // span at the end of input.
  Span span() const;
  // The span of the last consumed token (the close delimiter of a group), or
  // the current span when nothing was consumed yet.
  Span prev_span() const;

  // --- Peeking, `n` token trees ahead ---------------------------------
  bool peek_keyword(std::string_view kw, size_t n = 0) const {
    const TokenTree* t = peek(n);
    return t && t->is_keyword(kw);
  }
  // Punctuation of one or more characters: every character but the last
  // must be joint to the next.
  bool peek_punct(std::string_view p, size_t n = 0) const {
    if (p.empty() || pos_ + n + p.size() > ts_->size()) return false;
    const TokenTree* t = &(*ts_)[pos_ + n];
    for (size_t i = 0; i < p.size(); ++i) {
      if (!t[i].is_punct(p[i])) return false;
      if (i + 1 < p.size() && t[i].spacing != tok::Spacing::Joint) return false;
    }
    return true;
  }
  // A non-keyword (or raw) identifier.
  bool peek_ident(size_t n = 0) const;
  // Any identifier, keywords included.
  bool peek_any_ident(size_t n = 0) const;
  // `'` joint with an identifier, or an invisible group holding just that
  // (a `$l:lifetime` fragment).
  bool peek_lifetime(size_t n = 0) const;
  // How many token trees the lifetime `n` ahead spans: 1 when grouped, else 2.
  size_t lifetime_width(size_t n = 0) const { return peek_group(Delim::None, n) ? 1 : 2; }
  bool peek_literal(size_t n = 0) const;
  bool peek_group(Delim d, size_t n = 0) const;

  // --- Consuming --------------------------------------------------------
  const TokenTree& next();  // any token tree; error at end of input
  FixedToken expect_keyword(std::string_view kw);
  std::optional<FixedToken> eat_keyword(std::string_view kw);
  FixedToken expect_punct(std::string_view p);
  std::optional<FixedToken> eat_punct(std::string_view p);
  Ident expect_ident();      // "expected identifier"
  Ident expect_any_ident();  // keywords allowed
  Lifetime expect_lifetime();
  Lit expect_literal();

  // Consumes a group with this delimiter and returns a cursor over its
  // contents, whose end span is the group's close delimiter. `spans`
  // receives the group's spans.
  Cursor expect_group(Delim d, Delimited* spans);
  // The group just ahead without consuming it; nullptr if it is not one.
  const TokenTree* peek_group_tree(Delim d) const;

  // Fails with "unexpected token" unless the cursor is at the end.
  void expect_end() const;

  // --- Speculation and raw tokens --------------------------------------
  void advance_to(const Cursor& ahead) { pos_ = ahead.pos_; }
  // Copies of the token trees consumed since position `start`.
  TokenStream tokens_since(size_t start) const;

  // --- Errors -------------------------------------------------------------
  // An error at the next token; at the end of input the message is prefixed
  // "unexpected end of input, " and points at the end span.
  [[noreturn]] void error(const std::string& message) const;
  // An error over the tokens consumed since `start` (start..prev).
  [[noreturn]] void error_since(size_t start, const std::string& message) const;

 private:
  const TokenStream* ts_;
  size_t pos_;
  Span end_;
  ParseState* state_;
};

// Records what was tested at one position so a failure reads
// "expected `a`", "expected `a` or `b`" or "expected one of: `a`, `b`, `c`".
class Lookahead1 {
 public:
  explicit Lookahead1(const Cursor& c) : c_(c) {}

  bool keyword(std::string_view kw);
  bool punct(std::string_view p);
  bool ident();         // "identifier"
  bool lifetime();      // "lifetime"
  bool literal();       // "literal"
  bool group(Delim d);  // "parentheses", "curly braces", "square brackets"
  // Records a description that was tested some other way.
  void expected(std::string what) { expected_.push_back(std::move(what)); }

  std::string message() const;
  [[noreturn]] void error() const;

 private:
  const Cursor& c_;
  std::vector<std::string> expected_;
};

// "expected `a`" / "expected `a` or `b`" / "expected one of: `a`, `b`, `c`"
// from already formatted descriptions.
std::string expected_message(const std::vector<std::string>& expected);

// Increments the parse depth for the guard's lifetime; past the limit it
// throws the error "nesting is too deep" at the cursor's position (or
// NeedsLargerStack under retry limits).
class DepthGuard {
 public:
  explicit DepthGuard(const Cursor& c);
  ~DepthGuard() { --state_->depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  ParseState* state_;
};

// Counts the links of one chain that a parser builds in a loop; they count
// against the chain limit until the chain is complete. `add` is called
// before each link, with the cursor at its first token, and fails the way
// DepthGuard does.
class ChainLinks {
 public:
  explicit ChainLinks(const Cursor& c) : state_(c.state()) {}
  ~ChainLinks() { state_->chain_links -= links_; }
  ChainLinks(const ChainLinks&) = delete;
  ChainLinks& operator=(const ChainLinks&) = delete;

  void add(const Cursor& c);

 private:
  ParseState* state_;
  int links_ = 0;
};

// Parses all of `ts` with `parse`, requiring that nothing is left over.
// `end` is the span that end-of-input errors use.
template <class F>
auto parse_all(const TokenStream& ts, Span end, F&& parse, ParseLimits limits = kDefaultLimits) {
  ParseState state;
  state.limits = limits;
  Cursor c(ts, end, &state);
  auto result = parse(c);
  c.expect_end();
  return result;
}

}  // namespace kestrel::syntax
