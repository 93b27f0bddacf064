// Helpers for the syntax-layer tests of attributes, paths, generics and
// types: lex a one-line source with positions, run a parse entry point over
// all of it, print the result back, and describe errors by message and
// column.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "syntax/tree.hpp"
#include "token/lexer.hpp"
#include "token/print.hpp"
#include "token/source_map.hpp"

namespace kestrel::syntax::testing {

struct Lexed {
  tok::SpanTable table;
  TokenStream tokens;
};

inline Lexed lex_source(std::string_view src) {
  Lexed out;
  tok::LexError err;
  if (!tok::lex(src, out.table, out.tokens, err)) {
    ADD_FAILURE() << "lexing `" << src << "` failed: " << err.message;
  }
  return out;
}

// Whether `a` and `b` carry the same spans token for token (groups: whole,
// open and close), assuming they hold the same tokens.
inline bool same_spans(const TokenStream& a, const TokenStream& b, std::string* where) {
  if (a.size() != b.size()) {
    *where = "stream lengths differ";
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    const TokenTree& x = a[i];
    const TokenTree& y = b[i];
    bool same = x.span == y.span;
    if (x.is_group() && y.is_group()) {
      same = same && x.open() == y.open() && x.close() == y.close();
    }
    if (!same) {
      *where = "token " + std::to_string(i) + " (" + tok::to_string(TokenStream({x})) + ")";
      return false;
    }
    if (x.is_group() && y.is_group() && !same_spans(*x.stream(), *y.stream(), where)) return false;
  }
  return true;
}

// The text of a stream with every punctuation character printed alone, so
// that texts compare equal whatever the spacing (the printer writes `>>` of
// nested generics as two lone `>`).
inline void clear_spacing(TokenStream& ts) {
  for (TokenTree& t : ts) {
    if (t.is_punct()) t.spacing = tok::Spacing::Alone;
    if (t.is_group()) {
      TokenStream inner = *t.stream();
      clear_spacing(inner);
      t.set_stream(make_stream(std::move(inner)));
    }
  }
}

inline std::string text(TokenStream ts) {
  clear_spacing(ts);
  return tok::to_string(ts);
}

// The text of a stream (as tok::to_string writes it) with the content of every
// invisible group between `«` and `»`, so that a test sees where the
// groups stand: `«a + b» * c`, `(a + b) * c`.
inline std::string text_with_groups(const TokenStream& ts) {
  std::string out;
  TokenStream run;  // tokens since the last group
  auto append = [&out](const std::string& piece) {
    if (!out.empty() && !piece.empty()) out += ' ';
    out += piece;
  };
  for (const TokenTree& t : ts) {
    if (!t.is_group()) {
      run.push(t);
      continue;
    }
    append(tok::to_string(run));
    run = TokenStream();
    const char* open = "«";
    const char* close = "»";
    switch (t.delim) {
      case Delim::Paren: open = "(", close = ")"; break;
      case Delim::Bracket: open = "[", close = "]"; break;
      case Delim::Brace: open = "{", close = "}"; break;
      case Delim::None: break;
    }
    append(open + text_with_groups(*t.stream()) + close);
  }
  append(tok::to_string(run));
  return out;
}

// `outer` lexed, with every `$` (at any depth) replaced by an invisible
// group holding `inner` lexed, as a `macro_rules!` fragment reaches a
// macro. The group's spans are Span{9}; its tokens' spans are Span{7}.
inline TokenStream fragment_in(std::string_view outer, std::string_view inner) {
  const TokenTree group = TokenTree::group(Delim::None, tok::lex_at(inner, Span{7}), Span{9});
  struct Substitute {
    const TokenTree& group;
    TokenStream operator()(const TokenStream& ts) const {
      TokenStream out;
      for (const TokenTree& t : ts) {
        if (t.is_punct('$')) {
          out.push(group);
        } else if (t.is_group()) {
          TokenTree copy = t;
          copy.set_stream(make_stream((*this)(*t.stream())));
          out.push(std::move(copy));
        } else {
          out.push(t);
        }
      }
      return out;
    }
  };
  return Substitute{group}(tok::lex_at(outer, Span{3}));
}

// `s` without its spaces, to compare printed forms whatever their spacing.
inline std::string without_spaces(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

// Result of parsing a whole source with one entry point.
struct Outcome {
  std::string printed;  // the printed form, when parsing succeeded
  std::string error;    // "message @ column", when it failed
  bool spans_kept = false;
};

// Parses all of `src` with `parse` (Cursor& -> node), prints the node and
// compares it with the input. The printed form is returned as text; the
// spans must match the input's when the printed tokens equal it.
template <class F>
Outcome parse_and_print(std::string_view src, F&& parse) {
  Lexed lexed = lex_source(src);
  Outcome out;
  try {
    auto node = parse_all(lexed.tokens, Span::call_site(), parse);
    TokenStream printed = to_tokens(node);
    out.printed = text(printed);
    std::string where;
    out.spans_kept = same_spans(printed, lexed.tokens, &where);
  } catch (const Error& err) {
    tok::SourceRange r = lexed.table.range(err.start);
    out.error = err.message + " @ " + std::to_string(r.start.column);
  } catch (const InternalError& err) {
    out.error = "internal error: " + err.message;
  }
  return out;
}

// The error of parsing `src` with `parse`, as "message @ column" (column 0
// for the call site), or "" when it parsed.
template <class F>
std::string parse_error(std::string_view src, F&& parse) {
  return parse_and_print(src, std::forward<F>(parse)).error;
}

// Parses `src`, expecting success, and returns the node.
template <class F>
auto parse_ok(const Lexed& lexed, F&& parse) {
  return parse_all(lexed.tokens, Span::call_site(), parse);
}

// The text form of a stream, normalised through the lexer so that expected
// strings can be written with any spacing.
inline std::string normalized(std::string_view src) { return text(lex_source(src).tokens); }

}  // namespace kestrel::syntax::testing
