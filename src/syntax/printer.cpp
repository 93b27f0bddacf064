#include "syntax/printer.hpp"

namespace kestrel::syntax {

void Printer::keyword(std::string_view kw, const Tok& t) {
  out_->push(TokenTree::ident(std::string(kw), t.span()));
}

void Printer::punct(std::string_view p, const Tok& t) {
  for (size_t i = 0; i < p.size(); ++i) {
    bool last = i + 1 == p.size();
    Span s = t.spans[i < t.spans.size() ? i : t.spans.size() - 1];
    out_->push(TokenTree::punct(p[i], last ? tok::Spacing::Alone : tok::Spacing::Joint, s));
  }
}

void Printer::ident(const Ident& id) { out_->push(TokenTree::ident(id.text, id.span, id.raw)); }

void Printer::lifetime(const Lifetime& lt) {
  out_->push(TokenTree::punct('\'', tok::Spacing::Joint, lt.apostrophe));
  ident(lt.ident);
}

void Printer::literal(const Lit& lit) { out_->push(TokenTree::literal(lit.text, lit.span)); }

void Printer::push_group(Delim d, const Delimited& spans, TokenStream inner) {
  out_->push(
      TokenTree::group(d, make_stream(std::move(inner)), spans.span, spans.open, spans.close));
}

}  // namespace kestrel::syntax
