// Impl functions written with `;` in place of a body, re-parsed from the raw
// tokens the impl parser kept for them.
#include "rewrite/verbatim.hpp"

namespace kestrel {
namespace {

// verbatim_fn_body: outer_attr* visibility? 'default'? signature ';'
VerbatimFn parse_verbatim_fn_parts(syntax::Cursor& c) {
  VerbatimFn f;
  syntax::parse_outer_attrs(c, f.attrs);
  f.vis = syntax::parse_visibility(c);
  f.defaultness = c.eat_keyword("default");
  f.sig = syntax::parse_signature(c);
  f.semi = c.expect_punct(";");
  return f;
}

}  // namespace

// verbatim_fn: verbatim_fn_body EOF
VerbatimFn parse_verbatim_fn(const tok::TokenStream& tokens) {
  return syntax::parse_all(tokens, tok::Span::call_site(), parse_verbatim_fn_parts);
}

void print(syntax::Printer& p, const VerbatimFn& f) {
  syntax::print_attrs(p, f.attrs);
  syntax::print(p, f.vis);
  if (f.defaultness) p.keyword("default", *f.defaultness);
  syntax::print(p, f.sig);
  p.punct(";", f.semi);
}

}  // namespace kestrel
