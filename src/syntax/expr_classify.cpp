// Questions about an expression's form that the parsers ask: whether a
// token can start one, whether it is block-like, whether it ends in `}`.
#include "syntax/expr_detail.hpp"
#include "syntax/tree.hpp"

namespace kestrel::syntax {

// Looks ahead without consuming, so true means only that an expression may begin here, not that it
// will parse. The parsers of `break`, `return` and ranges use it to decide whether an optional
// operand follows. A `{` counts as a start, so callers where a body may follow must rule that out
// first.
bool peek_expr_start(const Cursor& c) {
  const TokenTree* t = c.peek();
  if (!t) return false;
  switch (t->kind) {
    case tok::Kind::Literal:
    case tok::Kind::Group: return true;
    case tok::Kind::Ident: {
      if (t->raw || !is_keyword(t->text())) return true;
      // Keep in step with the keywords parse_keyword_atom accepts. `let` passes even where it is
      // not allowed; the parser then reports the error.
      static constexpr const char* kExprKeywords[] = {
          "async", "break", "const", "continue", "false",  "for",  "if",
          "let",   "loop",  "match", "move",     "return", "true", "unsafe",
          "while", "self",  "Self",  "super",    "crate",
      };
      for (const char* kw : kExprKeywords) {
        if (t->text() == kw) return true;
      }
      return false;
    }
    case tok::Kind::Punct:
      switch (t->ch) {
        case '!':
        case '-':
        case '*':
        case '&':
        case '|':
        case '<':
        // `#` opens an outer attribute, which parse_assoc reads before the operand.
        case '#': return true;
        case ':': return c.peek_punct("::");
        // `..` can begin a range with no start, while a single `.` only continues an earlier
        // expression.
        case '.': return c.peek_punct("..");
        case '\'': return c.peek_lifetime();
        default: return false;
      }
  }
  return false;
}

bool expr_is_block_like(const Expr& e) {
  switch (e.kind) {
    case ExprKind::If:
    case ExprKind::Match:
    case ExprKind::Block:
    case ExprKind::While:
    case ExprKind::Loop:
    case ExprKind::ForLoop:
    case ExprKind::Unsafe:
    case ExprKind::Const: return true;
    // Looks through invisible groups, so a macro fragment holding an `if` also ends a statement.
    case ExprKind::Group: return expr_is_block_like(*static_cast<const ExprGroup&>(e).expr);
    default: return false;
  }
}

namespace detail {

// Follows the rightmost child in a loop, so a long `a = b = c` chain needs no recursion. For `x =
// 1 + S {}` it steps from Assign to Binary to Struct and returns true.
bool expr_ends_with_brace(const Expr& e) {
  const Expr* cur = &e;
  for (;;) {
    switch (cur->kind) {
      case ExprKind::If:
      case ExprKind::Match:
      case ExprKind::Block:
      case ExprKind::While:
      case ExprKind::Loop:
      case ExprKind::ForLoop:
      case ExprKind::Unsafe:
      case ExprKind::Const:
      case ExprKind::Async:
      case ExprKind::Struct: return true;
      // `m! {}` ends with a brace, `m!()` does not.
      case ExprKind::Macro: return static_cast<const ExprMacro*>(cur)->mac.delim == Delim::Brace;
      case ExprKind::Closure: cur = static_cast<const ExprClosure*>(cur)->body.get(); continue;
      case ExprKind::Unary: cur = static_cast<const ExprUnary*>(cur)->expr.get(); continue;
      case ExprKind::Reference: cur = static_cast<const ExprReference*>(cur)->expr.get(); continue;
      case ExprKind::RawAddr: cur = static_cast<const ExprRawAddr*>(cur)->expr.get(); continue;
      case ExprKind::Binary: cur = static_cast<const ExprBinary*>(cur)->right.get(); continue;
      case ExprKind::Assign: cur = static_cast<const ExprAssign*>(cur)->right.get(); continue;
      case ExprKind::Let: cur = static_cast<const ExprLet*>(cur)->expr.get(); continue;
      case ExprKind::Range: {
        const auto* range = static_cast<const ExprRange*>(cur);
        // An open range such as `a..` ends in its dots.
        if (!range->end) return false;
        cur = range->end.get();
        continue;
      }
      case ExprKind::Return: {
        const auto* ret = static_cast<const ExprReturn*>(cur);
        if (!ret->expr) return false;
        cur = ret->expr.get();
        continue;
      }
      case ExprKind::Break: {
        const auto* brk = static_cast<const ExprBreak*>(cur);
        if (!brk->expr) return false;
        cur = brk->expr.get();
        continue;
      }
      // Calls and indexing end in their own closer, so `f(S {})` gives false.
      default: return false;
    }
  }
}

}  // namespace detail

}  // namespace kestrel::syntax
