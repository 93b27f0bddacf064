// Impl functions written with `;` in place of a body, printed back into
// the member's tokens.
#include "rewrite/verbatim.hpp"

namespace kestrel {

void print(syntax::Printer& p, const VerbatimFn& f) {
  syntax::print_attrs(p, f.attrs);
  syntax::print(p, f.vis);
  if (f.defaultness) p.keyword("default", *f.defaultness);
  syntax::print(p, f.sig);
  p.punct(";", f.semi);
}

}  // namespace kestrel
