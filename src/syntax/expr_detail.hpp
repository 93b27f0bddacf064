// Expression parsing pieces that the statement parser needs, and those the
// expression parser's two files (expr_parse.cpp: operators and atoms;
// expr_block.cpp: block-like forms and closures) share; not part of the
// syntax layer's interface.
#pragma once

#include <optional>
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

// Where an expression stands changes what it may contain.
enum Restriction : unsigned {
  kNone = 0,
  kNoStruct = 1u << 0,  // `x {` starts a body, not a struct literal
  kStmt = 1u << 1,      // statement start: a block-like expression ends it
  kAllowLet = 1u << 2,  // `let` may stand here, chained with `&&` (a condition)
};

// assoc: an expression of binary operators binding at least `min_prec`
// (precedence.hpp), under the restrictions `r`.
P<Expr> parse_assoc(Cursor& c, int min_prec, unsigned r);

// The forms of expr_block.cpp; each expects the cursor at its first token
// (`if`, `match`, `|` or `move`; a loop keyword or a block after the label).
P<Expr> parse_cond(Cursor& c, bool no_struct);
Block parse_body(Cursor& c);
P<Expr> parse_if(Cursor& c);
P<Expr> parse_match(Cursor& c);
P<Expr> parse_labelled(Cursor& c, std::optional<Label> label);
P<Expr> parse_closure(Cursor& c, unsigned r);

}  // namespace kestrel::syntax::detail
