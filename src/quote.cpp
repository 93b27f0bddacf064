// The quasi-quoter: template text to tokens, with placeholders filled in.
#include "quote.hpp"

#include <string>

#include "error.hpp"
#include "token/lexer.hpp"
#include "token/source_map.hpp"

namespace kestrel {
namespace {

using tok::Span;
using tok::TokenStream;
using tok::TokenTree;

// Rebuilds a lexed template at one span, splicing in the arguments. The
// template is lexed with a span table only to learn where each token stood,
// which tells `#name` (a placeholder) from `# name` (two literal tokens).
class QuoteFiller {
 public:
  QuoteFiller(std::string_view tmpl, const tok::SpanTable& table,
              std::initializer_list<QuoteArg> args, Span span)
      : tmpl_(tmpl), table_(table), args_(args), span_(span) {}

  void fill(const TokenStream& in, TokenStream& out) const {
    out.reserve(out.size() + in.size());
    for (size_t i = 0; i < in.size(); ++i) {
      const TokenTree& t = in[i];
      if (is_placeholder(in, i)) {
        out.append(arg(in[i + 1].text));
        ++i;
        continue;
      }
      if (t.is_group()) {
        TokenStream inner;
        fill(*t.stream, inner);
        out.push(TokenTree::group(t.delim, std::move(inner), span_));
        continue;
      }
      TokenTree copy = t;
      copy.span = span_;
      // The lexer made `&` in `&#ty` joint to the `#`; the argument that
      // replaces the `#` must not glue to it (`&` and `&str` are not `&&`).
      if (copy.is_punct() && i + 1 < in.size() && is_placeholder(in, i + 1)) {
        copy.spacing = tok::Spacing::Alone;
      }
      out.push(std::move(copy));
    }
  }

 private:
  // `#` with an identifier right after it, nothing in between.
  bool is_placeholder(const TokenStream& in, size_t i) const {
    if (!in[i].is_punct('#') || i + 1 >= in.size()) return false;
    const TokenTree& name = in[i + 1];
    if (!name.is_ident() || name.raw) return false;
    return table_.range(in[i].span).end == table_.range(name.span).start;
  }

  const TokenStream& arg(const std::string& name) const {
    for (const QuoteArg& a : args_) {
      if (a.name == name) return a.tokens;
    }
    throw InternalError{"template names no argument `" + name + "`: `" + std::string(tmpl_) + "`"};
  }

  std::string_view tmpl_;
  const tok::SpanTable& table_;
  std::initializer_list<QuoteArg> args_;
  Span span_;
};

}  // namespace

tok::TokenStream quote(std::string_view tmpl, std::initializer_list<QuoteArg> args,
                       tok::Span span) {
  // Without a `#` there is nothing to fill in and no position is needed:
  // lexing straight at the span costs about half of the general path.
  if (tmpl.find('#') == std::string_view::npos) return tok::lex_at(tmpl, span);
  // The lexer skips a `#!` line at the very start of a file (a shebang); a
  // template is never a file, so keep its first `#!` out of that rule.
  std::string padded;
  if (tmpl.substr(0, 2) == "#!") {
    padded = " ";
    padded += tmpl;
    tmpl = padded;
  }
  tok::SpanTable table;
  TokenStream lexed;
  tok::LexError err;
  if (!tok::lex(tmpl, table, lexed, err)) {
    throw InternalError{"template does not lex: " + err.message + " at " +
                        std::to_string(err.loc.line) + ":" + std::to_string(err.loc.column) +
                        " in `" + std::string(tmpl) + "`"};
  }
  TokenStream out;
  QuoteFiller(tmpl, table, args, span).fill(lexed, out);
  return out;
}

}  // namespace kestrel
