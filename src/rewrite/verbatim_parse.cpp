// Impl functions written with `;` in place of a body, re-parsed from a
// member's raw tokens alone. The impl parser reads the parts itself, so
// only the tests call this: the macro's library leaves the file out.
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

}  // namespace kestrel
