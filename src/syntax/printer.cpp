/*
 * Builds token trees from keywords, punctuation, literals and finished groups and hands them to
 * token(), which picks the destination.
 */
#include "syntax/printer.hpp"

#include "syntax/keywords.hpp"

namespace kestrel::syntax {

void Printer::keyword(std::string_view kw, const FixedToken& t) {
  token(TokenTree::ident(keyword_text(kw), t.span()));
}

void Printer::punct(std::string_view p, const FixedToken& t) {
  for (size_t i = 0; i < p.size(); ++i) {
    bool last = i + 1 == p.size();
    // With fewer spans than characters, the last span repeats: `<<=` with one span puts all three
    // characters there.
    Span s = t.spans[i < t.spans.size() ? i : t.spans.size() - 1];
    token(TokenTree::punct(p[i], last ? tok::Spacing::Alone : tok::Spacing::Joint, s));
  }
}

void Printer::ident(const Ident& id) { token(TokenTree::ident(id.text, id.span, id.raw)); }

void Printer::lifetime(const Lifetime& lt) {
  token(TokenTree::punct('\'', tok::Spacing::Joint, lt.apostrophe));
  ident(lt.ident);
}

void Printer::literal(const Lit& lit) { token(TokenTree::literal(lit.text, lit.span)); }

Printer::ScratchMark::ScratchMark() {
  thread_local std::vector<TokenTree> buffer;
  scratch = &buffer;
  // A nested group starts where its parent's tokens end: after three parent tokens, start is 3.
  start = buffer.size();
}

// Copies only; the destructor drops the tokens from the buffer.
TokenStream Printer::ScratchMark::take() {
  TokenStream contents;
  contents.append(scratch->data() + start, scratch->size() - start);
  return contents;
}

void Printer::push_group(Delim d, const Delimited& spans, TokenStream inner) {
  if (ends_) return ends_->add(spans.span);
  token(TokenTree::group(d, make_stream(std::move(inner)), spans.span, spans.open, spans.close));
}

}  // namespace kestrel::syntax
