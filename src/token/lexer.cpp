/*
 * Turns source text into a stream of token trees, with delimited groups nested and doc comments
 * rewritten as attributes. The entry points check the text for valid UTF-8 and then run a Lexer,
 * which consumes one token, space or comment at a time from a shared position and pushes onto the
 * innermost open frame. An opening delimiter adds a frame; the closing one folds it into a group
 * in the frame below, so a single frame has to be left at the end. Failures travel as exceptions
 * with a byte offset, which becomes a line and column at the boundary.
 */
#include "token/lexer.hpp"

#include <memory>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "token/unicode.hpp"

namespace kestrel::tok {
namespace {

// Deeper nesting is refused: the token model frees groups recursively, so
// unbounded nesting would end in a stack overflow instead of an error.
constexpr size_t kMaxDepth = 1024;
// Zero couldn't serve here, since NUL is a character that can occur in the text.
constexpr char32_t kEof = 0x110000;  // past the last code point

// Raised inside the lexer and turned into a LexError at its entry points.
struct LexFailure {
  std::string message;
  // In bytes, counted in the text the Lexer was given, so after a byte order mark that lex()
  // removed.
  size_t offset;
};

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(unsigned char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The characters a punctuation token can be made of.
bool is_punct_char(unsigned char c) {
  // Brackets and double quotes are missing because token() hands them to methods of their own. `'`
  // is listed, yet token() sends it to quote_or_lifetime() and joint_at() leaves it out.
  switch (c) {
    case '=':
    case '<':
    case '>':
    case '!':
    case '~':
    case '+':
    case '-':
    case '*':
    case '/':
    case '%':
    case '^':
    case '&':
    case '|':
    case '@':
    case '.':
    case ',':
    case ';':
    case ':':
    case '#':
    case '$':
    case '?':
    case '\'': return true;
    default: return false;
  }
}

// Whitespace beyond ASCII that Rust accepts between tokens.
bool is_unicode_space(char32_t c) {
  // Next line, the left-to-right and right-to-left marks, and the line and paragraph separators.
  return c == 0x85 || c == 0x200E || c == 0x200F || c == 0x2028 || c == 0x2029;
}

// Decodes the code point at `p` of valid UTF-8 and stores its length;
// kEof (length 0) at the end.
char32_t decode_at(std::string_view s, size_t p, size_t& len) {
  if (p >= s.size()) {
    len = 0;
    return kEof;
  }
  // The length is read from the first byte alone, and the bytes after it are fetched unchecked.
  // The text must have passed find_invalid_utf8(), and `p` must be at the start of a character.
  auto b = static_cast<unsigned char>(s[p]);
  auto cont = [&](size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(s[p + i]) & 0x3F);
  };
  if (b < 0x80) {
    len = 1;
    return b;
  }
  if (b < 0xE0) {
    len = 2;
    // For `é`, bytes C3 A9: C3 gives 3, shifted to 0xC0, and A9 gives 0x29, together U+00E9.
    return (static_cast<char32_t>(b & 0x1F) << 6) | cont(1);
  }
  if (b < 0xF0) {
    len = 3;
    return (static_cast<char32_t>(b & 0x0F) << 12) | (cont(1) << 6) | cont(2);
  }
  len = 4;
  return (static_cast<char32_t>(b & 0x07) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
}

// Offset of the first byte that does not belong to well-formed UTF-8
// (no overlong forms, no surrogates, nothing above U+10FFFF), or npos.
size_t find_invalid_utf8(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      // E0 A0 80 is U+0800, the first character that needs three bytes; a smaller second byte
      // would be an overlong form.
      if (b == 0xE0) lo = 0xA0;
      // ED A0 80 would be U+D800, the first surrogate.
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      // F0 90 80 80 is U+10000, the first character that needs four bytes.
      if (b == 0xF0) lo = 0x90;
      // F4 8F BF BF is U+10FFFF, the last code point.
      if (b == 0xF4) hi = 0x8F;
    } else {
      return i;
    }
    // A character cut off by the end of the text is reported at its first byte, as are the other
    // malformed ones.
    if (i + len > n) return i;
    auto b1 = static_cast<unsigned char>(s[i + 1]);
    if (b1 < lo || b1 > hi) return i;
    for (size_t k = 2; k < len; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return i;
    }
    i += len;
  }
  return std::string_view::npos;
}

// Digits come out lowest first, so they are buffered and copied backwards: 0x1F600 fills the
// buffer with `006f1` and appends `1f600`. Eight places hold any 32-bit value, and the loop runs
// once even for 0, which gives `0`.
void append_hex(std::string& out, uint32_t v) {
  static const char kDigits[] = "0123456789abcdef";
  char buf[8];
  int n = 0;
  do {
    buf[n++] = kDigits[v & 0xF];
    v >>= 4;
  } while (v != 0);
  while (n > 0) out.push_back(buf[--n]);
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // For U+20AC: 0x20AC >> 12 is 2, giving E2; the middle six bits are 2, giving 82; the low six
    // are 0x2C, giving AC.
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// A character as error messages show it: printable ASCII as itself,
// anything else as `\u{hex}`.
std::string shown_char(char32_t c) {
  std::string out;
  if (c >= 0x20 && c <= 0x7E) {
    out.push_back(static_cast<char>(c));
  } else {
    out += "\\u{";
    append_hex(out, c);
    out += "}";
  }
  return out;
}

// The string literal that stands for a doc comment's text: every character
// escaped the way Rust's debug formatting of a char escapes it.
std::string doc_literal(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  size_t i = 0;
  while (i < text.size()) {
    size_t len;
    char32_t c = decode_at(text, i, len);
    i += len;
    // `continue` goes on with the while loop, so a character escaped here skips the code after the
    // switch.
    switch (c) {
      case 0: out += "\\0"; continue;
      case '\t': out += "\\t"; continue;
      case '\r': out += "\\r"; continue;
      case '\n': out += "\\n"; continue;
      case '\\': out += "\\\\"; continue;
      case '\'': out += "\\'"; continue;
      case '"': out += "\\\""; continue;
      default: break;
    }
    if (needs_unicode_escape(c)) {
      out += "\\u{";
      append_hex(out, c);
      out += "}";
    } else {
      append_utf8(out, c);
    }
  }
  out.push_back('"');
  return out;
}

// Turns byte offsets into line/column positions. Offsets asked for in
// increasing order cost one pass over the text in total.
class LocCursor {
 public:
  explicit LocCursor(std::string_view s) : s_(s) {}

  SourceLoc at(size_t offset) {
    // Going backwards means counting again from the top. The Lexer therefore asks for offsets in
    // the order it reads them.
    if (offset < offset_) {
      offset_ = 0;
      loc_ = SourceLoc{1, 1};
    }
    // `offset` may be at most the length of the text, since each byte before it is read.
    for (; offset_ < offset; ++offset_) {
      auto b = static_cast<unsigned char>(s_[offset_]);
      if (b == '\n') {
        ++loc_.line;
        // Columns count characters: the continuation bytes of UTF-8 are skipped, so `é` advances
        // the column by one, not two.
        loc_.column = 1;
      } else if ((b & 0xC0) != 0x80) {
        ++loc_.column;
      }
    }
    return loc_;
  }

 private:
  std::string_view s_;
  size_t offset_ = 0;
  SourceLoc loc_{1, 1};
};

// Good for one run, as the position and the frames aren't reset. It keeps only a view of `src`,
// which has to outlive it; the tokens get copies of their text.
class Lexer {
 public:
  // With a table every token gets its own recorded span; without one every
  // token gets `fixed`.
  Lexer(std::string_view src, SpanTable* table, Span fixed)
      : s_(src), n_(src.size()), table_(table), fixed_(fixed), locs_(src) {}

  TokenStream run(bool whole_file);

 private:
  struct Frame {
    // Stays 0 in the bottom frame, which no delimiter opened.
    char open = 0;
    size_t open_offset = 0;
    // Kept so that close_group() can span the whole group without asking `locs_` for an earlier
    // offset.
    SourceLoc open_start;
    Span open_span;
    TokenStream tokens;
  };

  [[noreturn]] void fail(std::string message, size_t offset) {
    throw LexFailure{std::move(message), offset};
  }

  // Reads past the end give 0, so lookahead needs no bounds check. A NUL in the text also reads as
  // 0, so loops that must tell the two apart compare with `n_`.
  unsigned char byte(size_t p) const { return p < n_ ? static_cast<unsigned char>(s_[p]) : 0; }
  char32_t code_point(size_t p, size_t& len) const { return decode_at(s_, p, len); }

  bool ident_start_at(size_t p) const;
  size_t skip_ident_continue(size_t p) const;
  bool joint_at(size_t p) const;

  Span span(size_t begin, size_t end);
  // The reference is good until a frame is pushed or popped.
  TokenStream& out() { return frames_.back().tokens; }
  void push_literal(size_t begin);

  void skip_shebang();
  void token();
  void line_comment();
  void block_comment();
  void doc_comment(size_t begin, size_t end, std::string_view text, bool inner);
  void open_group();
  void close_group();
  void ident(size_t begin, size_t name_begin, bool raw);
  void punct();
  void number();
  void quote_or_lifetime();
  void quoted_string(size_t begin, size_t body, const char* unterminated);
  void raw_string(size_t begin, size_t hashes_at);
  bool single_quoted(size_t body);
  void eat_suffix();

  std::string_view s_;
  size_t n_;
  // The next unread byte. Each method that consumes something leaves it just past what it took.
  size_t p_ = 0;
  SpanTable* table_;
  Span fixed_;
  LocCursor locs_;
  // Holds at least the bottom frame during a run; each open delimiter adds one.
  std::vector<Frame> frames_;
};

bool Lexer::ident_start_at(size_t p) const {
  unsigned char c = byte(p);
  // ASCII is settled here. `_` is named because Rust lets it start an identifier although it isn't
  // XID_Start.
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') return true;
  if (c < 0x80) return false;
  size_t len;
  return is_xid_start(code_point(p, len));
}

// Returns `p` unchanged when nothing fits; otherwise the offset just past the last fitting
// character.
size_t Lexer::skip_ident_continue(size_t p) const {
  while (p < n_) {
    unsigned char c = byte(p);
    if (c < 0x80) {
      if (!is_xid_continue(c)) break;
      ++p;
      continue;
    }
    size_t len;
    if (!is_xid_continue(code_point(p, len))) break;
    p += len;
  }
  return p;
}

// A punctuation character is joint when the next character is punctuation
// too, with nothing in between. A `'` after it starts a lifetime or a
// character literal, and `//` or `/*` start a comment, so neither counts.
bool Lexer::joint_at(size_t p) const {
  unsigned char c = byte(p);
  if (!is_punct_char(c) || c == '\'') return false;
  if (c == '/' && (byte(p + 1) == '/' || byte(p + 1) == '*')) return false;
  return true;
}

// Each call with a table records a new entry, so it is called once per token and not to look
// something up.
Span Lexer::span(size_t begin, size_t end) {
  if (!table_) return fixed_;
  SourceLoc a = locs_.at(begin);
  SourceLoc b = locs_.at(end);
  return table_->add(SourceRange{a, b});
}

void Lexer::push_literal(size_t begin) {
  // The text is the source as written, with prefix, quotes, escapes and suffix; nothing is
  // decoded. `p_` must already be at the end of the literal.
  out().push(TokenTree::literal(Text::copy(s_.substr(begin, p_ - begin)), span(begin, p_)));
}

TokenStream Lexer::run(bool whole_file) {
  frames_.reserve(16);
  frames_.emplace_back();
  // Source passed to lex_at() isn't a file, so there a leading `#!` stays punctuation.
  if (whole_file) skip_shebang();
  while (p_ < n_) token();
  if (frames_.size() > 1) {
    // The innermost open delimiter is the one reported: for `{ (` that is the `(`.
    const Frame& f = frames_.back();
    fail(std::string("unclosed delimiter: `") + f.open + "`", f.open_offset);
  }
  return std::move(frames_.back().tokens);
}

// shebang: '#!' (not followed by '[' after whitespace and comments) up to the end of the line
void Lexer::skip_shebang() {
  // `#!` can also start an inner attribute, even with space and comments before the `[`. The scan
  // below only decides which it is; `p_` isn't moved until the end.
  if (byte(0) != '#' || byte(1) != '!') return;
  size_t q = 2;
  while (q < n_) {
    unsigned char c = byte(q);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
      ++q;
    } else if (c == '/' && byte(q + 1) == '/' &&
               !(byte(q + 2) == '!' || (byte(q + 2) == '/' && byte(q + 3) != '/'))) {
      // `///` and `//!` don't get here: they are tokens, so a `[` after them can't belong to the
      // `#!`. `////` is an ordinary comment. The line end is left for the next round.
      size_t eol = s_.find('\n', q);
      q = eol == std::string_view::npos ? n_ : eol;
    } else if (c == '/' && byte(q + 1) == '*' &&
               !(byte(q + 2) == '!' ||
                 (byte(q + 2) == '*' && byte(q + 3) != '*' && byte(q + 3) != '/'))) {
      size_t depth = 1;
      q += 2;
      while (q < n_ && depth > 0) {
        if (byte(q) == '/' && byte(q + 1) == '*') {
          ++depth;
          q += 2;
        } else if (byte(q) == '*' && byte(q + 1) == '/') {
          --depth;
          q += 2;
        } else {
          ++q;
        }
      }
    } else if (c >= 0x80) {
      size_t len;
      if (!is_unicode_space(code_point(q, len))) break;
      q += len;
    } else {
      break;
    }
  }
  if (byte(q) == '[' && q < n_) return;  // an inner attribute `#![...]`
  // Searches from the start, not from `q`, which may be many lines further on: only the first line
  // is dropped. Its `\n` stays and is skipped as whitespace.
  size_t eol = s_.find('\n');
  p_ = eol == std::string_view::npos ? n_ : eol;
}

void Lexer::token() {
  unsigned char c = byte(p_);
  switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '\v':
    case '\f': ++p_; return;
    case '/':
      if (byte(p_ + 1) == '/') return line_comment();
      if (byte(p_ + 1) == '*') return block_comment();
      return punct();
    case '(':
    case '[':
    case '{': return open_group();
    case ')':
    case ']':
    case '}': return close_group();
    case '"': return quoted_string(p_, p_ + 1, "unterminated double quote string");
    case '\'': return quote_or_lifetime();
    case 'r':
      // Raw identifiers are tested before raw strings, since both begin with `r#`: `r#fn` stops
      // here, `r#"x"#` goes on to the next line.
      if (byte(p_ + 1) == '#' && ident_start_at(p_ + 2)) return ident(p_, p_ + 2, true);
      if (byte(p_ + 1) == '#' || byte(p_ + 1) == '"') return raw_string(p_, p_ + 1);
      return ident(p_, p_, false);
    case 'b':
      if (byte(p_ + 1) == '\'') {
        // Saved because single_quoted() moves `p_` even when it fails, and the error belongs at
        // the `b`.
        size_t begin = p_;
        // Unlike a plain `'`, `b'` can't start a lifetime, so a missing closing quote is an error
        // at once.
        if (!single_quoted(p_ + 2)) fail("unterminated byte constant", begin);
        eat_suffix();
        return push_literal(begin);
      }
      if (byte(p_ + 1) == '"') {
        return quoted_string(p_, p_ + 2, "unterminated double quote byte string");
      }
      if (byte(p_ + 1) == 'r' && (byte(p_ + 2) == '"' || byte(p_ + 2) == '#')) {
        return raw_string(p_, p_ + 2);
      }
      return ident(p_, p_, false);
    case 'c':
      if (byte(p_ + 1) == '"') return quoted_string(p_, p_ + 2, "unterminated C string");
      if (byte(p_ + 1) == 'r' && (byte(p_ + 2) == '"' || byte(p_ + 2) == '#')) {
        return raw_string(p_, p_ + 2);
      }
      return ident(p_, p_, false);
    default: break;
  }
  if (is_digit(c)) return number();
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') return ident(p_, p_, false);
  if (is_punct_char(c)) return punct();
  size_t len;
  char32_t cp = code_point(p_, len);
  if (c >= 0x80) {
    if (is_unicode_space(cp)) {
      p_ += len;
      return;
    }
    if (is_xid_start(cp)) return ident(p_, p_, false);
  }
  // ASCII that ends up here is a character no token starts with, such as a backslash or a
  // backtick.
  fail("unknown start of token: " + shown_char(cp), p_);
}

// line_comment: '//' (not a doc comment) ... | '///' text | '//!' text
void Lexer::line_comment() {
  size_t begin = p_;
  size_t eol = s_.find('\n', begin);
  size_t end = eol == std::string_view::npos ? n_ : eol;
  // Moved before the kind is known, so an ordinary comment needs nothing more. The `\n` is left as
  // whitespace.
  p_ = end;
  bool inner = byte(begin + 2) == '!';
  // Exactly three slashes make a doc comment; `////` is an ordinary one.
  bool outer = byte(begin + 2) == '/' && byte(begin + 3) != '/';
  if (!inner && !outer) return;
  std::string_view text = s_.substr(begin + 3, end - (begin + 3));
  // With `\r\n` line ends the `\r` belongs to the line end, so it is dropped from both the text
  // and the span.
  if (!text.empty() && text.back() == '\r') {
    text.remove_suffix(1);
    end = begin + 3 + text.size();
  }
  doc_comment(begin, end, text, inner);
}

// block_comment: '/*' (block_comment | any)* '*/', nested; '/**' and '/*!' are doc comments
void Lexer::block_comment() {
  size_t begin = p_;
  bool inner = byte(begin + 2) == '!';
  bool outer = byte(begin + 2) == '*' && byte(begin + 3) != '*' && byte(begin + 3) != '/';
  size_t depth = 1;
  size_t q = begin + 2;
  while (q < n_) {
    unsigned char c = byte(q);
    if (c == '/' && byte(q + 1) == '*') {
      ++depth;
      q += 2;
    } else if (c == '*' && byte(q + 1) == '/') {
      q += 2;
      if (--depth == 0) break;
    } else {
      ++q;
    }
  }
  if (depth != 0) {
    fail(inner || outer ? "unterminated block doc-comment" : "unterminated block comment", begin);
  }
  p_ = q;
  if (!inner && !outer) return;
  std::string_view text = s_.substr(begin + 3, q - 2 - (begin + 3));
  if (text.find("\r\n") == std::string_view::npos) return doc_comment(begin, q, text, inner);
  // Line ends count as `\n` alone, whatever the file uses.
  std::string normalized;
  normalized.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a `\r` directly before `\n` goes; a lone one stays and is escaped by doc_literal().
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    normalized.push_back(text[i]);
  }
  doc_comment(begin, q, normalized, inner);
}

// A doc comment stands for `#[doc = "text"]` (`#![doc = "text"]` when
// inner), every token at the comment's span.
void Lexer::doc_comment(size_t begin, size_t end, std::string_view text, bool inner) {
  Span sp = span(begin, end);
  TokenStream attr;
  attr.reserve(3);
  attr.push(TokenTree::ident("doc", sp));
  attr.push(TokenTree::punct('=', Spacing::Alone, sp));
  attr.push(TokenTree::literal(doc_literal(text), sp));
  out().push(TokenTree::punct('#', Spacing::Alone, sp));
  if (inner) out().push(TokenTree::punct('!', Spacing::Alone, sp));
  // The group is built in one step without a frame, so a doc comment doesn't count towards the
  // nesting limit.
  out().push(TokenTree::group(Delim::Bracket, make_stream(std::move(attr)), sp, sp, sp));
}

void Lexer::open_group() {
  // The bottom frame makes the size one more than the number of open groups, so 1024 nested groups
  // pass and the 1025th is refused.
  if (frames_.size() > kMaxDepth) fail("delimiters nested too deeply", p_);
  Frame f;
  f.open = static_cast<char>(byte(p_));
  f.open_offset = p_;
  if (table_) {
    f.open_start = locs_.at(p_);
    // The start was asked for first, which keeps the offsets given to `locs_` in rising order.
    f.open_span = table_->add(SourceRange{f.open_start, locs_.at(p_ + 1)});
  } else {
    f.open_span = fixed_;
  }
  frames_.push_back(std::move(f));
  ++p_;
}

void Lexer::close_group() {
  char c = static_cast<char>(byte(p_));
  // With the bottom frame alone, nothing is open that this delimiter could close.
  if (frames_.size() == 1) fail(std::string("unexpected closing delimiter: `") + c + "`", p_);
  Frame& f = frames_.back();
  Delim delim = f.open == '(' ? Delim::Paren : f.open == '[' ? Delim::Bracket : Delim::Brace;
  char expected = f.open == '(' ? ')' : f.open == '[' ? ']' : '}';
  if (c != expected) fail(std::string("mismatched closing delimiter: `") + c + "`", p_);
  Span close = fixed_, whole = fixed_;
  if (table_) {
    close = span(p_, p_ + 1);
    // Starts from the stored position of the opening delimiter, so `locs_` doesn't have to go
    // back.
    whole = table_->add(SourceRange{f.open_start, locs_.at(p_ + 1)});
  }
  ++p_;
  auto inner = make_stream(std::move(f.tokens));
  // Copied out together with the tokens because `f` dies with pop_back(). After that, out() is the
  // enclosing frame, where the group belongs.
  Span open = f.open_span;
  frames_.pop_back();
  out().push(TokenTree::group(delim, std::move(inner), whole, open, close));
}

// ident: xid_start xid_continue* | 'r#' xid_start xid_continue*
void Lexer::ident(size_t begin, size_t name_begin, bool raw) {
  size_t len;
  // Called for the length alone; the callers have checked that an identifier starts here.
  code_point(name_begin, len);
  p_ = skip_ident_continue(name_begin + len);
  std::string_view name = s_.substr(name_begin, p_ - name_begin);
  // These names keep their special meaning in paths and patterns, so Rust has no raw form of them.
  if (raw &&
      (name == "_" || name == "crate" || name == "self" || name == "super" || name == "Self")) {
    fail("`" + std::string(name) + "` cannot be a raw identifier", begin);
  }
  // The name is stored without `r#`, which survives as the flag; the span covers the prefix too.
  out().push(TokenTree::ident(Text::copy(name), span(begin, p_), raw));
}

void Lexer::punct() {
  char c = static_cast<char>(byte(p_));
  // In `a >>= b` the first two characters are joint and the `=` is alone, which lets a parser put
  // the operator together again.
  Spacing spacing = joint_at(p_ + 1) ? Spacing::Joint : Spacing::Alone;
  out().push(TokenTree::punct(c, spacing, span(p_, p_ + 1)));
  ++p_;
}

// number: (dec | '0b' dec | '0o' dec | '0x' hex) ('.' dec?)? (('e'|'E') ('+'|'-')? dec)? suffix?
// where a '.' belongs to the number only when neither '.' nor an identifier follows it.
void Lexer::number() {
  size_t begin = p_;
  const char* base_name = nullptr;  // set for binary, octal and hexadecimal
  auto eat_digits = [&](bool hex) {
    bool any = false;
    for (;; ++p_) {
      unsigned char c = byte(p_);
      // Underscores are skipped but don't count as digits, so `0x_` has none and fails.
      if (c == '_') continue;
      if (!(hex ? is_hex_digit(c) : is_digit(c))) break;
      any = true;
    }
    return any;
  };
  auto eat_exponent = [&] {
    ++p_;  // the 'e'
    if (byte(p_) == '+' || byte(p_) == '-') ++p_;
    if (!eat_digits(false)) fail("expected at least one digit in exponent", begin);
  };
  bool is_float = false;
  bool can_be_float = true;
  unsigned char first = byte(p_++);
  unsigned char c = byte(p_);
  if (first == '0' && (c == 'b' || c == 'o' || c == 'x')) {
    base_name = c == 'b' ? "binary" : c == 'o' ? "octal" : "hexadecimal";
    ++p_;
    // For `0x`, `e` is a digit, so `0x1e5` is taken whole here and has no exponent.
    if (!eat_digits(c == 'x')) fail("no valid digits found for number", begin);
  } else if (first == '0' && !(is_digit(c) || c == '_' || c == '.' || c == 'e' || c == 'E')) {
    // A lone zero, as in `0;` or `0u8`: neither a fraction nor an exponent can follow.
    can_be_float = false;
  } else {
    eat_digits(false);
  }
  if (can_be_float) {
    c = byte(p_);
    // The dot stays out of the number in a range `1..2` and in a method call `1.max(2)`, while
    // `1.` and `1.5` take it.
    if (c == '.' && byte(p_ + 1) != '.' && !ident_start_at(p_ + 1)) {
      is_float = true;
      ++p_;
      // An exponent after a dot needs digits between them. `1.5e-3f32` takes the dot, `5`, `e-3`
      // and then the suffix, as one literal.
      if (is_digit(byte(p_))) {
        eat_digits(false);
        if (byte(p_) == 'e' || byte(p_) == 'E') eat_exponent();
      }
    } else if (c == 'e' || c == 'E') {
      is_float = true;
      eat_exponent();
    }
  }
  if (is_float && base_name) {
    fail(std::string(base_name) + " float literal is not supported", begin);
  }
  eat_suffix();
  push_literal(begin);
}

// A `'` starts a lifetime or label (`'a`, `'r#a`) when an identifier
// follows that is not closed by another `'`; otherwise a character literal.
void Lexer::quote_or_lifetime() {
  size_t begin = p_;
  size_t len;
  char32_t first = code_point(begin + 1, len);
  // One character further decides: in `'a'` a quote stands here, which makes it a character
  // literal; in `'a,` it doesn't.
  size_t after_first = begin + 1 + len;
  bool can_be_lifetime =
      byte(after_first) != '\'' && (is_digit(byte(begin + 1)) || ident_start_at(begin + 1));
  if (first == kEof) can_be_lifetime = false;
  if (!can_be_lifetime) {
    if (!single_quoted(begin + 1)) fail("unterminated character literal", begin);
    eat_suffix();
    return push_literal(begin);
  }
  size_t name_begin = begin + 1;
  bool raw = false;
  if (byte(begin + 1) == 'r' && byte(begin + 2) == '#' && ident_start_at(begin + 3)) {
    raw = true;
    name_begin = begin + 3;
    code_point(name_begin, len);
    p_ = skip_ident_continue(name_begin + len);
  } else {
    p_ = skip_ident_continue(after_first);
    if (byte(p_) == '\'') {  // a quoted word like 'ab': a (bad) character literal
      ++p_;
      eat_suffix();
      return push_literal(begin);
    }
    // Digits are let through up to here so that `'12'` can still end as a literal; `'1a` without a
    // closing quote is the error.
    if (is_digit(byte(begin + 1))) fail("lifetimes cannot start with a number", begin);
  }
  // A lifetime is two tokens, a joint `'` and an identifier. For `'r#a` the identifier is `a`,
  // marked raw, and its span includes `r#`.
  out().push(TokenTree::punct('\'', Spacing::Joint, span(begin, begin + 1)));
  out().push(TokenTree::ident(Text::copy(s_.substr(name_begin, p_ - name_begin)),
                              span(begin + 1, p_), raw));
}

// The body of a character or byte literal, from just after its opening
// quote; returns whether the closing quote was found. Scanning stops early
// at a `/` or at a line end, where an unclosed quote most likely ends.
bool Lexer::single_quoted(size_t body) {
  size_t len;
  char32_t first = code_point(body, len);
  // A single character followed by a quote is accepted whatever it is. This has to come before the
  // loop, which would stop at the slash of `'/'`.
  if (first != '\\' && first != kEof && byte(body + len) == '\'') {
    p_ = body + len + 1;
    return true;
  }
  size_t q = body;
  while (q < n_) {
    unsigned char c = byte(q);
    if (c == '\'') {
      p_ = q + 1;
      return true;
    }
    if (c == '/' || (c == '\n' && byte(q + 1) != '\'')) break;
    // An escape takes two bytes, so the inner quote of `'\''` doesn't end the literal.
    q += c == '\\' ? 2 : 1;
  }
  // Stepping over a backslash at the very end can carry `q` past the text.
  p_ = q < n_ ? q : n_;
  return false;
}

// string: '"' (escape | any but '"')* '"' suffix?, with the prefix `b` or `c` already in [begin,
// body)
void Lexer::quoted_string(size_t begin, size_t body, const char* unterminated) {
  size_t q = body;
  for (;;) {
    while (q < n_ && byte(q) != '"' && byte(q) != '\\') ++q;
    if (q >= n_) fail(unterminated, begin);
    if (byte(q) == '"') break;
    // If the escaped character is longer than one byte, its remaining bytes are all above 0x7F and
    // can't be mistaken for a quote or backslash. The step may pass the end, which the `>=` test
    // above catches.
    q += 2;  // a backslash and the character it escapes
  }
  p_ = q + 1;
  eat_suffix();
  push_literal(begin);
}

// raw_string: prefix? 'r' '#'{n} '"' any* '"' '#'{n} suffix?, n <= 255
void Lexer::raw_string(size_t begin, size_t hashes_at) {
  size_t q = hashes_at;
  while (byte(q) == '#' && q < n_) ++q;
  size_t hashes = q - hashes_at;
  if (q >= n_) fail("unterminated raw string", begin);
  // Something like `r##x` gets here: hashes without an opening quote. The error is placed at the
  // offending character.
  if (byte(q) != '"') {
    size_t len;
    fail("found invalid character; only `#` is allowed in raw string delimitation: " +
             shown_char(code_point(q, len)),
         q);
  }
  if (hashes > 255) {
    fail("too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols, but found " +
             std::to_string(hashes),
         begin);
  }
  ++q;
  for (;;) {
    // A quote closes the string only with enough hashes behind it. In `r#"a"b"#` the second quote
    // is followed by `b`, so the search goes on to the third. Backslashes mean nothing here.
    size_t quote = s_.find('"', q);
    if (quote == std::string_view::npos) fail("unterminated raw string", begin);
    size_t k = 0;
    while (k < hashes && byte(quote + 1 + k) == '#' && quote + 1 + k < n_) ++k;
    if (k == hashes) {
      // Takes exactly as many hashes as opened the string; further ones become punctuation.
      p_ = quote + 1 + hashes;
      break;
    }
    q = quote + 1;
  }
  eat_suffix();
  push_literal(begin);
}

// suffix: xid_start xid_continue*, directly after a literal
void Lexer::eat_suffix() {
  // Having no suffix is normal. One that is there, such as `u8` in `1u8`, becomes part of the
  // literal's text, whether or not it is a known one.
  if (!ident_start_at(p_)) return;
  size_t len;
  code_point(p_, len);
  p_ = skip_ident_continue(p_ + len);
}

LexError to_error(std::string_view src, const LexFailure& f) {
  LocCursor locs(src);
  // The offset is capped at the length because LocCursor reads each byte before it.
  return LexError{f.message, locs.at(f.offset < src.size() ? f.offset : src.size())};
}

}  // namespace

bool lex(std::string_view src, SpanTable& table, TokenStream& out, LexError& err) {
  // Cleared first, so after a failure `out` is empty. `err` is written only when false is
  // returned.
  out = TokenStream();
  if (src.size() >= 3 && src.compare(0, 3, "\xEF\xBB\xBF") == 0) src.remove_prefix(3);
  // Has to run before the Lexer, which decodes characters without checking them.
  size_t bad = find_invalid_utf8(src);
  if (bad != std::string_view::npos) {
    err = to_error(src, LexFailure{"invalid utf-8", bad});
    return false;
  }
  try {
    out = Lexer(src, &table, Span::call_site()).run(true);
    return true;
  } catch (const LexFailure& f) {
    err = to_error(src, f);
    return false;
  }
}

// Lexes text that the program itself supplies, with all tokens at `span`. A failure is therefore
// an internal error with the position and the whole text in its message, not a LexError for the
// caller to handle.
TokenStream lex_at(std::string_view src, Span span) {
  LexFailure failure{};
  size_t bad = find_invalid_utf8(src);
  if (bad == std::string_view::npos) {
    try {
      return Lexer(src, nullptr, span).run(false);
    } catch (const LexFailure& f) {
      failure = f;
    }
  } else {
    failure = LexFailure{"invalid utf-8", bad};
  }
  LexError err = to_error(src, failure);
  throw InternalError{"template does not lex: " + err.message + " at " +
                      std::to_string(err.loc.line) + ":" + std::to_string(err.loc.column) +
                      " in `" + std::string(src) + "`"};
}

}  // namespace kestrel::tok
