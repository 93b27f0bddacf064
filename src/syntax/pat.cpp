// Patterns: parsing and printing.
#include "syntax/tree.hpp"

namespace kestrel::syntax {

P<Pat> parse_pat(Cursor&) { throw InternalError{"not implemented: parse_pat"}; }
P<Pat> parse_pat_no_top_alt(Cursor&) { throw InternalError{"not implemented: parse_pat_no_top_alt"}; }
bool peek_underscore(const Cursor& c, size_t n) {
  const TokenTree* t = c.peek(n);
  return t && t->is_keyword("_");
}

}  // namespace kestrel::syntax
