// The token model: spans, token trees and token streams.
//
// This mirrors the compiler's procedural-macro token model closely enough
// that a stream decoded from the compiler prints back to the same tokens.
// A group owns its inner stream through a shared pointer to an immutable
// stream, so copying a token tree (or a whole stream) never copies the
// tokens inside its groups.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrel::tok {

// A span is an index into a table of locations kept by whoever produced the
// tokens: the Rust bridge keeps compiler spans there, the command-line tool
// keeps file positions. Id 0 is always the call site. The C++ core never
// invents locations; it reuses input spans, the call site, and two variants
// of an input span: "mixed-site resolution located at this span" and
// "call-site resolution located at this span".
//
// The call-site variant exists for generated tokens placed at a user's
// token. A path resolves in the edition of its span, and the user's own
// tokens carry the user's edition: `::core::...` at a user's token in a 2015
// crate looks for `core` in the crate root and fails. The call site carries
// the macro's edition (2021), so a path at the call-site variant resolves,
// while a diagnostic still points at the user's token.
struct Span {
  uint32_t id = 0;
  bool mixed = false;  // resolve with mixed-site hygiene, located at `id`
  bool call = false;   // resolve at the call site, located at `id`

  static constexpr Span call_site() { return Span{}; }
  // The same location, resolved at the macro's mixed site.
  constexpr Span mixed_site_at() const { return Span{id, true, false}; }
  // The same location, resolved at the call site (the call site itself for
  // the call site).
  constexpr Span call_site_at() const { return id == 0 ? Span{} : Span{id, false, true}; }
  constexpr bool is_call_site() const { return id == 0 && !mixed; }

  friend constexpr bool operator==(Span a, Span b) {
    return a.id == b.id && a.mixed == b.mixed && a.call == b.call;
  }
  friend constexpr bool operator!=(Span a, Span b) { return !(a == b); }
};
static_assert(sizeof(Span) == 8, "Span is a small value");

enum class Kind : uint8_t { Group, Ident, Punct, Literal };
enum class Delim : uint8_t { Paren, Brace, Bracket, None };
enum class Spacing : uint8_t { Alone, Joint };

class TokenStream;
struct TokenTree;

// Shared, immutable contents of a group.
using StreamPtr = std::shared_ptr<const TokenStream>;

struct TokenTree {
  Kind kind = Kind::Punct;
  Delim delim = Delim::None;         // Group
  Spacing spacing = Spacing::Alone;  // Punct
  bool raw = false;                  // Ident: written as r#name
  char ch = 0;                       // Punct: the character
  Span span;                         // the token; for a group, the whole group
  Span open, close;                  // Group: its two delimiters
  std::string text;                  // Ident (without r#) and Literal (source text)
  StreamPtr stream;                  // Group: never null for a group

  static TokenTree ident(std::string text, Span span, bool raw = false);
  static TokenTree punct(char ch, Spacing spacing, Span span);
  static TokenTree literal(std::string text, Span span);
  // A group whose delimiters and whole span are all `span`.
  static TokenTree group(Delim delim, TokenStream inner, Span span);
  static TokenTree group(Delim delim, StreamPtr inner, Span span, Span open, Span close);

  bool is_ident() const { return kind == Kind::Ident; }
  bool is_punct() const { return kind == Kind::Punct; }
  bool is_literal() const { return kind == Kind::Literal; }
  bool is_group() const { return kind == Kind::Group; }
  // An identifier with exactly this text, not raw (keywords are never raw).
  bool is_keyword(std::string_view kw) const { return kind == Kind::Ident && !raw && text == kw; }
  bool is_punct(char c) const { return kind == Kind::Punct && ch == c; }
  bool is_group(Delim d) const { return kind == Kind::Group && delim == d; }
};

class TokenStream {
 public:
  TokenStream() = default;
  explicit TokenStream(std::vector<TokenTree> trees) : trees_(std::move(trees)) {}
  TokenStream(const TokenStream&) = default;
  TokenStream(TokenStream&&) noexcept = default;
  TokenStream& operator=(const TokenStream&) = default;
  TokenStream& operator=(TokenStream&&) noexcept = default;
  // Frees nested groups one at a time instead of once per nesting level,
  // so that a stream nested as deep as another macro may build it is
  // freed without exhausting the call stack.
  ~TokenStream();

  void push(TokenTree tt) { trees_.push_back(std::move(tt)); }
  void append(const TokenStream& other) {
    trees_.insert(trees_.end(), other.trees_.begin(), other.trees_.end());
  }
  void append(TokenStream&& other) {
    if (trees_.empty()) {
      trees_ = std::move(other.trees_);
    } else {
      trees_.insert(trees_.end(), std::make_move_iterator(other.trees_.begin()),
                    std::make_move_iterator(other.trees_.end()));
    }
  }
  void reserve(size_t n) { trees_.reserve(n); }

  bool empty() const { return trees_.empty(); }
  size_t size() const { return trees_.size(); }
  const TokenTree& operator[](size_t i) const { return trees_[i]; }
  TokenTree& operator[](size_t i) { return trees_[i]; }
  const TokenTree& back() const { return trees_.back(); }
  TokenTree& back() { return trees_.back(); }

  auto begin() const { return trees_.begin(); }
  auto end() const { return trees_.end(); }
  auto begin() { return trees_.begin(); }
  auto end() { return trees_.end(); }

  const std::vector<TokenTree>& trees() const { return trees_; }
  std::vector<TokenTree>& trees() { return trees_; }

 private:
  std::vector<TokenTree> trees_;
};

inline TokenTree TokenTree::ident(std::string text, Span span, bool raw) {
  TokenTree t;
  t.kind = Kind::Ident;
  t.text = std::move(text);
  t.span = span;
  t.raw = raw;
  return t;
}

inline TokenTree TokenTree::punct(char ch, Spacing spacing, Span span) {
  TokenTree t;
  t.kind = Kind::Punct;
  t.ch = ch;
  t.spacing = spacing;
  t.span = span;
  return t;
}

inline TokenTree TokenTree::literal(std::string text, Span span) {
  TokenTree t;
  t.kind = Kind::Literal;
  t.text = std::move(text);
  t.span = span;
  return t;
}

inline TokenTree TokenTree::group(Delim delim, StreamPtr inner, Span span, Span open, Span close) {
  TokenTree t;
  t.kind = Kind::Group;
  t.delim = delim;
  t.stream = std::move(inner);
  t.span = span;
  t.open = open;
  t.close = close;
  return t;
}

inline TokenTree TokenTree::group(Delim delim, TokenStream inner, Span span) {
  return group(delim, std::make_shared<const TokenStream>(std::move(inner)), span, span, span);
}

// Total number of token trees, counting every group and everything inside it.
size_t count_tokens(const TokenStream& ts);

}  // namespace kestrel::tok
