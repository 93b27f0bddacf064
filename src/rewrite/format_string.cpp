// The format-string scanner: the literal's value first (quotes, raw hashes
// and escapes removed), then its placeholders.
#include "rewrite/format_string.hpp"

#include <algorithm>
#include <string>

// File-local helpers live in their own namespace: the crate's build script
// may compile several source files as one unit.
namespace kestrel::format_string_detail {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hex_value(char c) { return is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

// Identifier characters as far as placeholders go. Every byte of a
// non-ASCII character counts, which keeps a Unicode name in one piece;
// only the exact name `self` matters here.
bool is_ident_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool is_ident_char(char c) { return is_ident_start(c) || is_digit(c); }

// Whitespace that a line continuation (`\` at the end of a line) skips.
bool is_continuation_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void push_utf8(std::string& out, unsigned long cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The contents of a non-raw string literal with its escapes resolved:
// `\n \r \t \\ \0 \' \"`, `\x7b`, `\u{7b}` and line continuations. A
// `{` may be written as an escape and still opens a placeholder.
std::optional<std::string> unescape(std::string_view body) {
  std::string out;
  out.reserve(body.size());
  for (size_t i = 0; i < body.size();) {
    const char c = body[i];
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 >= body.size()) return std::nullopt;
    const char e = body[i + 1];
    i += 2;
    switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      case '0': out += '\0'; break;
      case '\'': out += '\''; break;
      case '"': out += '"'; break;
      case '\n':
        while (i < body.size() && is_continuation_space(body[i])) ++i;
        break;
      case 'x': {
        if (i + 2 > body.size() || !is_hex(body[i]) || !is_hex(body[i + 1])) return std::nullopt;
        const int v = hex_value(body[i]) * 16 + hex_value(body[i + 1]);
        if (v > 0x7F) return std::nullopt;
        out += static_cast<char>(v);
        i += 2;
        break;
      }
      case 'u': {
        if (i >= body.size() || body[i] != '{') return std::nullopt;
        unsigned long cp = 0;
        size_t digits = 0;
        for (++i; i < body.size() && body[i] != '}'; ++i) {
          if (body[i] == '_') continue;
          if (!is_hex(body[i]) || ++digits > 6) return std::nullopt;
          cp = cp * 16 + static_cast<unsigned long>(hex_value(body[i]));
        }
        if (i >= body.size() || digits == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
          return std::nullopt;
        }
        ++i;  // the `}`
        push_utf8(out, cp);
        break;
      }
      default: return std::nullopt;
    }
  }
  return out;
}

// The value of a string literal: `"..."` unescaped, `r"..."` and
// `r#"..."#` as written. A suffix after the closing quote is ignored (the
// compiler rejects it on a format string anyway).
std::optional<std::string> string_value(std::string_view lit) {
  if (!lit.empty() && lit[0] == '"') {
    const size_t close = lit.rfind('"');
    if (close == 0) return std::nullopt;
    return unescape(lit.substr(1, close - 1));
  }
  if (lit.size() >= 2 && lit[0] == 'r' && (lit[1] == '"' || lit[1] == '#')) {
    const size_t hashes = lit.find_first_not_of('#', 1) - 1;
    if (1 + hashes >= lit.size() || lit[1 + hashes] != '"') return std::nullopt;
    const size_t open = 2 + hashes;
    const std::string closing = "\"" + std::string(hashes, '#');
    const size_t close = lit.rfind(closing);
    if (close == std::string_view::npos || close < open) return std::nullopt;
    return std::string(lit.substr(open, close - open));
  }
  return std::nullopt;
}

// The length of the UTF-8 character that starts at `s[i]`.
size_t char_len(std::string_view s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  return std::min(n, s.size() - i);
}

bool is_align(char c) { return c == '<' || c == '^' || c == '>'; }

// One pass over the placeholders of a format string, in the compiler's
// order, counting the implicit positional arguments as it goes.
class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}

  // format_string: (text | '{{' | '}}' | '{' placeholder '}')*
  std::optional<FormatRefs> scan() {
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      if (c == '{' && peek(1) == '{') {
        pos_ += 2;
      } else if (c == '}' && peek(1) == '}') {
        pos_ += 2;
      } else if (c == '{') {
        ++pos_;
        if (!placeholder()) return std::nullopt;
      } else if (c == '}') {
        return std::nullopt;  // an unmatched `}`
      } else {
        ++pos_;
      }
    }
    return refs_;
  }

 private:
  char peek(size_t n = 0) const { return pos_ + n < s_.size() ? s_[pos_ + n] : '\0'; }
  bool at_end() const { return pos_ >= s_.size(); }

  void uses_index(size_t index) { refs_.positional = std::max(refs_.positional, index + 1); }
  void uses_next() { uses_index(next_++); }

  size_t integer() {
    size_t v = 0;
    while (is_digit(peek())) v = v * 10 + static_cast<size_t>(s_[pos_++] - '0');
    return v;
  }
  std::string_view ident() {
    const size_t start = pos_;
    while (!at_end() && is_ident_char(peek())) ++pos_;
    return s_.substr(start, pos_ - start);
  }

  // placeholder: argument? ws* (':' options)? '}'
  // The argument starts right after the brace: `{ self}` has none.
  bool placeholder() {
    if (is_digit(peek())) {
      uses_index(integer());
    } else if (is_ident_start(peek())) {
      if (ident() == "self") refs_.names_self = true;
    } else {
      uses_next_after_options_ = true;
    }
    while (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r') ++pos_;
    if (peek() == ':') {
      ++pos_;
      if (!options()) return false;
    }
    // The value of an implicit placeholder comes after a `.*` precision.
    if (uses_next_after_options_) uses_next();
    uses_next_after_options_ = false;
    if (peek() != '}') return false;
    ++pos_;
    return true;
  }

  // options: (fill? align)? sign? '#'? '0'? count? ('.' ('*' | count))? type?
  // The fill may be any character, `}` included.
  bool options() {
    if (!at_end()) {
      const size_t fill = char_len(s_, pos_);
      if (is_align(peek(fill))) {
        pos_ += fill + 1;
      } else if (is_align(peek())) {
        ++pos_;
      }
    }
    if (peek() == '+' || peek() == '-') ++pos_;
    if (peek() == '#') ++pos_;
    if (peek() == '0' && peek(1) != '$') ++pos_;
    count();
    if (peek() == '.') {
      ++pos_;
      if (peek() == '*') {
        ++pos_;
        uses_next();
      } else if (!count()) {
        return false;
      }
    }
    ident();  // the type: `?`, `x?`, `e`, ...
    if (peek() == '?') ++pos_;
    return true;
  }

  // count: integer | argument '$'. Returns false when there is none; an
  // identifier without `$` is left for the type.
  bool count() {
    const size_t start = pos_;
    if (is_digit(peek())) {
      const size_t v = integer();
      if (peek() == '$') {
        ++pos_;
        uses_index(v);
      }
      return true;
    }
    if (is_ident_start(peek())) {
      const std::string_view name = ident();
      if (peek() == '$') {
        ++pos_;
        if (name == "self") refs_.names_self = true;
        return true;
      }
      pos_ = start;
    }
    return false;
  }

  std::string_view s_;
  size_t pos_ = 0;
  size_t next_ = 0;  // the next implicit positional argument
  bool uses_next_after_options_ = false;
  FormatRefs refs_;
};

}  // namespace
}  // namespace kestrel::format_string_detail

namespace kestrel {

std::optional<FormatRefs> scan_format_string(std::string_view literal) {
  using namespace format_string_detail;
  const std::optional<std::string> value = string_value(literal);
  if (!value) return std::nullopt;
  return Scanner(*value).scan();
}

}  // namespace kestrel
