// The token model: token trees and token streams (spans: base/span.hpp).
//
// This mirrors the compiler's procedural-macro token model closely enough
// that a stream decoded from the compiler prints back to the same tokens.
// Tokens and streams live in the current arena (base/arena.hpp); a group
// refers to its immutable contents, so copying a token tree (or a whole
// stream) never copies the tokens inside its groups.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/arena.hpp"
#include "base/list.hpp"
#include "base/span.hpp"
#include "token/text.hpp"

namespace kestrel::tok {

using kestrel::Span;

enum class Kind : uint8_t { Group, Ident, Punct, Literal };
enum class Delim : uint8_t { Paren, Brace, Bracket, None };
enum class Spacing : uint8_t { Alone, Joint };

class TokenStream;
struct TokenTree;

// The contents of a group: immutable once built, and shared by every copy
// of the group's token tree.
using StreamPtr = const TokenStream*;

// A group's contents and its delimiters' spans, kept in the arena.
struct GroupBody {
  StreamPtr stream;
  Span open, close;
};

// One token tree in 16 bytes. The byte after `kind` is the delimiter of a
// group and the character of a punctuation; the word after the span is the
// text of an identifier or literal, or the body of a group.
struct TokenTree {
  Kind kind = Kind::Punct;
  union {
    Delim delim;  // Group
    char ch;      // Punct: the character
  };
  Spacing spacing = Spacing::Alone;  // Punct
  bool raw = false;                  // Ident: written as r#name
  Span span;                         // the token; for a group, the whole group

  TokenTree() : ch(kNoChar), text_() {}

  // Ident (without r#) and Literal (source text); empty otherwise.
  const Text text() const { return is_group() ? Text() : text_; }
  void set_text(Text t) { text_ = t; }

  // Group: its contents (never null for a group) and delimiter spans.
  StreamPtr stream() const { return is_group() ? body_->stream : nullptr; }
  const Span open() const { return body_->open; }
  const Span close() const { return body_->close; }
  // Group: other delimiter spans around the same contents.
  void set_delim_spans(Span open, Span close) {
    body_ = Arena::current().make<GroupBody>(GroupBody{body_->stream, open, close});
  }
  // Group: the same delimiters around other contents.
  void set_stream(StreamPtr s) {
    body_ = Arena::current().make<GroupBody>(GroupBody{s, open(), close()});
  }

  // `text` converts to Text from any string, by copying it into the arena.
  static TokenTree ident(Text text, Span span, bool raw = false);
  static TokenTree punct(char ch, Spacing spacing, Span span);
  static TokenTree literal(Text text, Span span);
  // A group whose delimiters and whole span are all `span`.
  static TokenTree group(Delim delim, TokenStream inner, Span span);
  static TokenTree group(Delim delim, TokenStream inner, Span span, Span open, Span close);
  static TokenTree group(Delim delim, StreamPtr inner, Span span, Span open, Span close);

  bool is_ident() const { return kind == Kind::Ident; }
  bool is_punct() const { return kind == Kind::Punct; }
  bool is_literal() const { return kind == Kind::Literal; }
  bool is_group() const { return kind == Kind::Group; }
  // An identifier with exactly this text, not raw (keywords are never raw).
  bool is_keyword(std::string_view kw) const {
    if (kind != Kind::Ident || raw) return false;
    const std::string_view t = text_.view();
    // Most comparisons fail on the length or the first letter; only the
    // rest go to memcmp.
    return t.size() == kw.size() && !t.empty() && t[0] == kw[0] &&
           std::memcmp(t.data(), kw.data(), t.size()) == 0;
  }
  bool is_punct(char c) const { return kind == Kind::Punct && ch == c; }
  bool is_group(Delim d) const { return kind == Kind::Group && delim == d; }

 private:
  // What the delimiter byte holds outside groups and puncts: no delimiter
  // and no punctuation character.
  static constexpr char kNoChar = 0x7f;

  union {
    Text text_;
    const GroupBody* body_;
  };
};
static_assert(sizeof(TokenTree) == 16, "a token tree is 16 bytes");
static_assert(std::is_trivially_copyable<TokenTree>::value, "token trees copy as bytes");
static_assert(std::is_trivially_destructible<TokenTree>::value, "token trees live in the arena");

// A sequence of token trees in one array of the current arena. Copying a
// stream copies its array (the trees are 16-byte values, groups shared);
// moving it hands the array over.
class TokenStream {
 public:
  TokenStream() = default;
  TokenStream(std::initializer_list<TokenTree> trees) {
    trees_.append(trees.begin(), trees.size());
  }
  explicit TokenStream(const std::vector<TokenTree>& trees) {
    trees_.append(trees.data(), trees.size());
  }

  void push(const TokenTree& tt) { trees_.push_back(tt); }
  void append(const TokenStream& other) { trees_.append(other.data(), other.size()); }
  void append(const TokenTree* trees, size_t n) { trees_.append(trees, n); }
  void reserve(size_t n) { trees_.reserve(n); }
  void pop_back() { trees_.pop_back(); }
  void clear() { trees_.clear(); }

  bool empty() const { return trees_.empty(); }
  size_t size() const { return trees_.size(); }
  const TokenTree& operator[](size_t i) const { return trees_[i]; }
  TokenTree& operator[](size_t i) { return trees_[i]; }
  const TokenTree& back() const { return trees_.back(); }
  TokenTree& back() { return trees_.back(); }

  const TokenTree* begin() const { return trees_.begin(); }
  const TokenTree* end() const { return trees_.end(); }
  TokenTree* begin() { return trees_.begin(); }
  TokenTree* end() { return trees_.end(); }
  const TokenTree* data() const { return trees_.data(); }

 private:
  List<TokenTree> trees_;
};
static_assert(std::is_trivially_destructible<TokenStream>::value, "streams live in the arena");

// Contents for a group, moved into the arena.
inline StreamPtr make_stream(TokenStream ts) {
  return Arena::current().make<TokenStream>(std::move(ts));
}

inline TokenTree TokenTree::ident(Text text, Span span, bool raw) {
  TokenTree t;
  t.kind = Kind::Ident;
  t.text_ = text;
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

inline TokenTree TokenTree::literal(Text text, Span span) {
  TokenTree t;
  t.kind = Kind::Literal;
  t.text_ = text;
  t.span = span;
  return t;
}

inline TokenTree TokenTree::group(Delim delim, StreamPtr inner, Span span, Span open, Span close) {
  TokenTree t;
  t.kind = Kind::Group;
  t.delim = delim;
  t.body_ = Arena::current().make<GroupBody>(GroupBody{inner, open, close});
  t.span = span;
  return t;
}

inline TokenTree TokenTree::group(Delim delim, TokenStream inner, Span span, Span open,
                                  Span close) {
  return group(delim, Arena::current().make<TokenStream>(std::move(inner)), span, open, close);
}

inline TokenTree TokenTree::group(Delim delim, TokenStream inner, Span span) {
  return group(delim, std::move(inner), span, span, span);
}

// Total number of token trees, counting every group and everything inside it.
// For the tests and the tools: token/count.cpp is not in the macro's library.
size_t count_tokens(const TokenStream& ts);

}  // namespace kestrel::tok
