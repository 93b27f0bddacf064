// Parsing of expressions.
#include "syntax/tree.hpp"

namespace kestrel::syntax {

P<Expr> parse_expr(Cursor& c) {
  (void)c;
  throw InternalError{"not implemented: parse_expr"};
}

P<Expr> parse_expr_no_struct(Cursor& c) {
  (void)c;
  throw InternalError{"not implemented: parse_expr_no_struct"};
}

bool peek_expr_start(const Cursor& c) {
  (void)c;
  return false;
}

bool expr_is_block_like(const Expr& e) {
  (void)e;
  return false;
}

}  // namespace kestrel::syntax
