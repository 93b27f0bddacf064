// The quasi-quoter: template text to tokens, with placeholders filled in.
#include "rewrite/quote.hpp"

#include <string>
#include <utility>
#include <vector>

#include "base/error.hpp"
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
// A lexed template. Each placeholder `#name` is kept as its two tokens, the
// `#` marked by the span id kPlaceholder; every other token is restamped
// with the requested span when the template is filled.
constexpr uint32_t kPlaceholder = tok::Span::kMaxId;

TokenStream prepare(const TokenStream& lexed, const tok::SpanTable& table) {
  TokenStream out;
  out.reserve(lexed.size());
  for (size_t i = 0; i < lexed.size(); ++i) {
    TokenTree t = lexed[i];
    if (t.is_group()) {
      t.set_stream(make_stream(prepare(*t.stream(), table)));
    } else if (t.is_punct('#') && i + 1 < lexed.size()) {
      // `#` with an identifier right after it, nothing in between.
      const TokenTree& name = lexed[i + 1];
      if (name.is_ident() && !name.raw && table.range(t.span).end == table.range(name.span).start) {
        t.span = Span{kPlaceholder, false};
      }
    }
    out.push(std::move(t));
  }
  return out;
}

bool is_placeholder(const TokenStream& in, size_t i) {
  return in[i].is_punct('#') && in[i].span.id == kPlaceholder && i + 1 < in.size();
}

class QuoteFiller {
 public:
  QuoteFiller(std::string_view tmpl, std::initializer_list<QuoteArg> args, Span span)
      : tmpl_(tmpl), args_(args), span_(span) {}

  void fill(const TokenStream& in, TokenStream& out) const {
    out.reserve(out.size() + in.size());
    for (size_t i = 0; i < in.size(); ++i) {
      const TokenTree& t = in[i];
      if (is_placeholder(in, i)) {
        out.append(arg(in[i + 1].text()));
        ++i;
        continue;
      }
      if (t.is_group()) {
        TokenStream inner;
        fill(*t.stream(), inner);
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
  const TokenStream& arg(std::string_view name) const {
    for (const QuoteArg& a : args_) {
      if (a.name == name) return a.tokens;
    }
    throw InternalError{"template names no argument `" + std::string(name) + "`: `" +
                        std::string(tmpl_) + "`"};
  }

  std::string_view tmpl_;
  std::initializer_list<QuoteArg> args_;
  Span span_;
};

TokenStream lex_template(std::string_view tmpl) {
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
  return prepare(lexed, table);
}

thread_local QuoteCallScope::Templates* active_templates = nullptr;

}  // namespace

// Template texts already lexed during the current call, looked up by text.
struct QuoteCallScope::Templates {
  std::vector<std::pair<std::string, TokenStream>> lexed;

  const TokenStream& get(std::string_view tmpl) {
    for (const auto& entry : lexed) {
      if (entry.first == tmpl) return entry.second;
    }
    lexed.emplace_back(std::string(tmpl), lex_template(tmpl));
    return lexed.back().second;
  }
};

QuoteCallScope::QuoteCallScope()
    : templates_(std::make_unique<Templates>()), outer_(active_templates) {
  active_templates = templates_.get();
}

QuoteCallScope::~QuoteCallScope() { active_templates = outer_; }

tok::TokenStream quote(std::string_view tmpl, std::initializer_list<QuoteArg> args,
                       tok::Span span) {
  TokenStream out;
  if (active_templates) {
    QuoteFiller(tmpl, args, span).fill(active_templates->get(tmpl), out);
    return out;
  }
  // Without a `#` there is nothing to fill in and no position is needed:
  // lexing straight at the span costs about half of the general path.
  if (tmpl.find('#') == std::string_view::npos) return tok::lex_at(tmpl, span);
  QuoteFiller(tmpl, args, span).fill(lex_template(tmpl), out);
  return out;
}

}  // namespace kestrel
