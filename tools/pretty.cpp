// A small layout pass for kestrel-expand: token streams printed as readable
// Rust, one statement or item per line, brace bodies indented.
//
// It works on tokens only, so it guesses where it must: a `<` opens generic
// arguments after `::`, `impl`, `for`, a capitalised name, or the name an
// item keyword introduces; every other `<` is a comparison. The output
// always lexes back to the same tokens; only the whitespace is invented.
#include "pretty.hpp"

#include <cctype>
#include <string_view>
#include <vector>

namespace kestrel::tools {

namespace {

using tok::Delim;
using tok::Kind;
using tok::Spacing;
using tok::TokenStream;
using tok::TokenTree;

bool is_item_keyword(const TokenTree& t) {
  static const char* const kw[] = {"fn", "trait", "struct", "enum", "type", "union", "impl"};
  for (const char* k : kw)
    if (t.is_keyword(k)) return true;
  return false;
}

// Keywords after which a parenthesis or bracket is not a call or index.
bool spaces_before_group(const TokenTree& t) {
  static const char* const kw[] = {"if",    "while", "match", "in",     "return", "let",  "else",
                                   "for",   "move",  "as",    "mut",    "dyn",    "impl", "where",
                                   "break", "yield", "async", "unsafe", "loop"};
  for (const char* k : kw)
    if (t.is_keyword(k)) return true;
  return false;
}

bool is_rust_keyword(const std::string& s) {
  static const char* const kw[] = {
      "as",    "async",  "await", "break",  "const", "continue", "crate",  "dyn",    "else",
      "enum",  "extern", "fn",    "for",    "if",    "impl",     "in",     "let",    "loop",
      "match", "mod",    "move",  "mut",    "pub",   "ref",      "return", "static", "struct",
      "super", "trait",  "type",  "unsafe", "use",   "where",    "while",  "yield"};
  for (const char* k : kw)
    if (s == k) return true;
  return false;
}

class Layout {
 public:
  std::string finish() {
    if (!out_.empty() && out_.back() != '\n') out_ += '\n';
    return std::move(out_);
  }

  // Prints the trees of one stream; `brace_level` when they sit directly in
  // braces (or at the top), where statements and items go on their own lines.
  void stream(const TokenStream& ts, bool brace_level) {
    std::vector<bool> angle_stack;  // one entry per open `<`: generic or not
    const TokenTree* prev = nullptr;
    const TokenTree* prev2 = nullptr;
    for (size_t i = 0; i < ts.size(); ++i) {
      const TokenTree& t = ts[i];
      const TokenTree* next = i + 1 < ts.size() ? &ts[i + 1] : nullptr;
      bool generic_open = false;
      bool generic_close = false;
      if (t.is_punct('<') && !(next && next->is_punct('=')) && !(prev && prev->is_punct('<'))) {
        generic_open =
            prev && (prev->is_punct(':') || prev->is_keyword("impl") || prev->is_keyword("for") ||
                     (prev->is_ident() && !prev->text.empty() &&
                      std::isupper(static_cast<unsigned char>(prev->text[0]))) ||
                     (prev->is_ident() && prev2 && is_item_keyword(*prev2)));
        angle_stack.push_back(generic_open);
      } else if (t.is_punct('>') && !(prev && prev->is_punct('-')) &&
                 !(prev && prev->is_punct('=')) && !angle_stack.empty()) {
        generic_close = angle_stack.back();
        angle_stack.pop_back();
      }

      if (prev) separate(*prev, t, generic_open, generic_close);
      tree(t);
      if (generic_open) no_space_ = true;
      angle_depth_ = angle_stack.size();
      if (brace_level) after_at_brace_level(t, next, prev);
      prev2 = prev;
      prev = &t;
    }
  }

 private:
  void newline() {
    while (!out_.empty() && out_.back() == ' ') out_.pop_back();
    out_ += '\n';
    at_line_start_ = true;
  }

  void write(std::string_view s) {
    if (at_line_start_) {
      out_.append(static_cast<size_t>(indent_) * 4, ' ');
      at_line_start_ = false;
    }
    out_ += s;
  }

  void space() {
    if (!at_line_start_ && !no_space_) out_ += ' ';
  }

  // Whitespace between two neighbouring trees of one stream.
  void separate(const TokenTree& prev, const TokenTree& t, bool generic_open, bool generic_close) {
    bool suppress = no_space_;
    no_space_ = false;
    if (at_line_start_) return;
    if (suppress) return;
    if (prev.is_punct() && prev.spacing == Spacing::Joint) {
      // `/` joint with `/` or `*` must stay apart or it starts a comment.
      bool comment = prev.ch == '/' && (t.is_punct('/') || t.is_punct('*'));
      if (!comment) return;
    }
    if (prev.is_punct('\'')) return;
    if (t.is_punct(',') || t.is_punct(';') || t.is_punct('.') || t.is_punct('?')) return;
    if (prev.is_punct('.')) return;
    if (t.is_punct(':') && !(prev.is_punct(':'))) {
      // `x: u8` and `a::b`: no space before a colon, except a leading `::`
      // after punctuation or a keyword (`-> ::core`, `= ::core`).
      bool path_start = t.spacing == Spacing::Joint;
      if (!path_start) return;
      if (prev.is_ident() && !spaces_before_group(prev) && !prev.is_keyword("dyn")) return;
      if ((prev.is_punct('>') && !prev_angle_was_arrow_) || prev.is_punct('<') ||
          prev.is_punct('&') || prev.is_punct('!'))
        return;
    }
    if (prev.is_punct(':') && prev_was_path_sep_) return;
    if (generic_open) return;
    if (generic_close) return;
    if (unary_pending_ && prev.is_punct() &&
        (prev.ch == '&' || prev.ch == '*' || prev.ch == '-' || prev.ch == '!'))
      return;
    if (prev.is_punct('!') && t.is_group()) return;
    if (prev.is_punct('#') && t.is_group(Delim::Bracket)) return;
    if (prev.is_punct('#') && t.is_punct('!')) return;
    if (t.is_group(Delim::Paren) || t.is_group(Delim::Bracket)) {
      if ((prev.is_ident() && !spaces_before_group(prev)) || prev.is_group(Delim::Paren) ||
          prev.is_group(Delim::Bracket) || prev.is_punct('>')) {
        if (!(prev.is_punct('>') && prev_angle_was_arrow_)) return;
      }
    }
    if (t.is_punct('!') && prev.is_ident() && !spaces_before_group(prev)) return;
    space();
  }

  void tree(const TokenTree& t) {
    prev_was_path_sep_ = false;
    // `&`, `*`, `-` and `!` are prefix operators where no operand precedes
    // them, and then stick to what follows.
    if (t.is_punct()) {
      bool continues_op = last_punct_joint_;
      if (!continues_op) unary_pending_ = !last_operand_;
      last_punct_joint_ = t.spacing == Spacing::Joint;
    } else {
      last_punct_joint_ = false;
      unary_pending_ = false;
    }
    last_operand_ = t.is_literal() || t.is_group() || t.is_punct('?') ||
                    (t.is_ident() &&
                     (t.raw || t.is_keyword("self") || t.is_keyword("Self") ||
                      t.is_keyword("true") || t.is_keyword("false") || !is_rust_keyword(t.text)));
    switch (t.kind) {
      case Kind::Ident: write(t.raw ? "r#" + t.text : t.text); break;
      case Kind::Literal: write(t.text); break;
      case Kind::Punct: {
        char c[2] = {t.ch, 0};
        // A `:` that is the second of `::`: nothing goes after it.
        if (t.ch == ':' && last_char() == ':') prev_was_path_sep_ = true;
        prev_angle_was_arrow_ = t.ch == '>' && last_char() == '-';
        write(c);
        break;
      }
      case Kind::Group:
        // Inside the group nothing precedes the first token; after it the
        // group is an operand.
        last_operand_ = false;
        group(t);
        last_operand_ = true;
        break;
    }
    no_space_ = false;
  }

  char last_char() const { return out_.empty() ? 0 : out_.back(); }

  void group(const TokenTree& t) {
    const TokenStream& inner = *t.stream;
    switch (t.delim) {
      case Delim::None: stream(inner, false); return;
      case Delim::Paren:
      case Delim::Bracket: {
        bool paren = t.delim == Delim::Paren;
        write(paren ? "(" : "[");
        no_space_ = true;
        stream(inner, false);
        no_space_ = false;
        write(paren ? ")" : "]");
        return;
      }
      case Delim::Brace: {
        if (inner.empty()) {
          write("{}");
          return;
        }
        write("{");
        ++indent_;
        newline();
        stream(inner, true);
        --indent_;
        if (!at_line_start_) newline();
        write("}");
        return;
      }
    }
  }

  void after_at_brace_level(const TokenTree& t, const TokenTree* next, const TokenTree* prev) {
    if (!next) return;
    if (t.is_keyword("where")) in_where_ = true;
    if (t.is_punct(';')) {
      in_where_ = false;
      newline();
      return;
    }
    // Commas between fields and match arms end a line; those of generic
    // argument lists and where clauses do not.
    if (t.is_punct(',') && angle_depth_ == 0 && !in_where_) {
      newline();
      return;
    }
    // An outer attribute goes on its own line.
    if (t.is_group(Delim::Bracket) && prev && (prev->is_punct('#') || prev->is_punct('!'))) {
      newline();
      return;
    }
    if (t.is_group(Delim::Brace)) {
      in_where_ = false;
      bool continues = (next->is_punct() && !next->is_punct('#')) || next->is_group() ||
                       next->is_keyword("else") || next->is_keyword("as");
      if (!continues) newline();
    }
  }

  std::string out_;
  int indent_ = 0;
  bool at_line_start_ = true;
  bool no_space_ = false;
  bool prev_was_path_sep_ = false;
  bool prev_angle_was_arrow_ = false;
  bool unary_pending_ = false;
  bool in_where_ = false;
  size_t angle_depth_ = 0;
  bool last_operand_ = false;
  bool last_punct_joint_ = false;
};

}  // namespace

std::string pretty(const tok::TokenStream& ts) {
  Layout layout;
  layout.stream(ts, true);
  return layout.finish();
}

}  // namespace kestrel::tools
