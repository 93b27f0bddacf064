// Expression parsing pieces that the statement parser needs; not part of
// the syntax layer's interface.
#pragma once

#include <vector>

#include "syntax/tree.hpp"

namespace kestrel::syntax::detail {

// The expression of an expression statement, whose outer attributes were
// already parsed. A block-like expression at the start (`if`, `match`,
// `{}`, ...) ends the statement: only `.` and `?` may continue it, so
// `if c {} -1` is two statements.
P<Expr> parse_stmt_expr(Cursor& c, List<Attribute> attrs);

// Continues an expression statement whose first operand (a macro
// invocation) is already parsed: method calls, fields, `?`, calls,
// indexing, then binary operators.
P<Expr> continue_stmt_expr(Cursor& c, P<Expr> lhs);

// True when the expression's last token is a `}` (`S {}`, `if a {} else {}`,
// `x + { y }`, `|| {}`), which cannot stand before the `else` of
// `let ... else`.
bool expr_ends_with_brace(const Expr& e);

}  // namespace kestrel::syntax::detail
