// Building token streams from template text.
//
//   quote("fn #name() -> u8 { #body }", {{"name", name_tokens}, quote_node("body", block)})
//
// The template is lexed by kestrel's own lexer and every token it spells
// gets one span. `#name`, a `#` directly followed by an identifier, is
// replaced by the tokens of the argument called `name`, which keep their own
// spans. `#[...]`, `#!` and a `#` followed by anything else stay literal.
// Multi-character punctuation comes out joint as the template spells it
// (`::`, `->`, `=>`), and a lifetime as a joint `'` and an identifier.
#pragma once

#include <initializer_list>
#include <memory>
#include <string_view>

#include "syntax/printer.hpp"
#include "token/token.hpp"

namespace kestrel {

struct QuoteArg {
  std::string_view name;
  tok::TokenStream tokens;
};

// An argument holding the printed tokens of a syntax node.
template <class Node>
QuoteArg quote_node(std::string_view name, const Node& n) {
  return QuoteArg{name, syntax::to_tokens(n)};
}

// The tokens of `tmpl`, every template token at `span`. Throws
// InternalError when the template does not lex or names an argument that
// was not given: templates are kestrel's own text, so either is a bug.
tok::TokenStream quote(std::string_view tmpl, std::initializer_list<QuoteArg> args = {},
                       tok::Span span = tok::Span::call_site());

// While one of these lives on a thread, `quote` lexes each template text once
// and reuses it for that text's later uses on the thread; nothing survives
// the scope. The expansion itself builds its generated code from nodes and
// constant tokens and quotes no template.
class QuoteCallScope {
 public:
  QuoteCallScope();
  ~QuoteCallScope();
  QuoteCallScope(const QuoteCallScope&) = delete;
  QuoteCallScope& operator=(const QuoteCallScope&) = delete;

  struct Templates;

 private:
  std::unique_ptr<Templates> templates_;
  Templates* outer_;
};

}  // namespace kestrel
