// Questions about an expression's form that the parsers ask: whether a
// token can start one, whether it is block-like, whether it ends in `}`.
#include "syntax/expr_detail.hpp"
#include "syntax/tree.hpp"

namespace kestrel::syntax {

namespace {

// The keywords an expression of a kind may start with (after its outer
// attributes and label). Every kind answers, so a kind the node list gains
// fails to build until it says whether a keyword starts it.
struct StartKeywords {
  // Unused slots stay null, and the table-building loops skip nulls. Path already fills all four,
  // so a kind with a fifth keyword needs a larger array.
  const char* words[4] = {};
};

constexpr StartKeywords start_keywords(ExprKind kind) {
  switch (kind) {
    case ExprKind::Async: return {{"async"}};
    case ExprKind::Become: return {{"become"}};
    case ExprKind::Break: return {{"break"}};
    // `async` is listed here and under Async, because both `async {}` and `async || x` start with
    // it. The flattened table keeps both entries, which is harmless as the lookup stops at the
    // first match.
    case ExprKind::Closure: return {{"move", "async"}};
    case ExprKind::Const: return {{"const"}};
    case ExprKind::Continue: return {{"continue"}};
    case ExprKind::ForLoop: return {{"for"}};
    case ExprKind::If: return {{"if"}};
    case ExprKind::Let: return {{"let"}};
    case ExprKind::Lit: return {{"false", "true"}};
    case ExprKind::Loop: return {{"loop"}};
    case ExprKind::Match: return {{"match"}};
    case ExprKind::Path: return {{"self", "Self", "super", "crate"}};
    case ExprKind::Return: return {{"return"}};
    case ExprKind::Unsafe: return {{"unsafe"}};
    case ExprKind::While: return {{"while"}};
    // These forms have no leading keyword of their own. Where the first operand or path supplies
    // one, that kind's entry covers it: `crate::m!()` is found through Path.
    case ExprKind::Array:
    case ExprKind::Assign:
    case ExprKind::Await:
    case ExprKind::Binary:
    case ExprKind::Block:
    case ExprKind::Call:
    case ExprKind::Cast:
    case ExprKind::Field:
    case ExprKind::Group:
    case ExprKind::Index:
    case ExprKind::Infer:
    case ExprKind::Macro:
    case ExprKind::MethodCall:
    case ExprKind::Paren:
    case ExprKind::Range:
    case ExprKind::RawAddr:
    case ExprKind::Reference:
    case ExprKind::Repeat:
    case ExprKind::Struct:
    case ExprKind::Try:
    case ExprKind::Tuple:
    case ExprKind::Unary: return {};
  }
  return {};
}

#define KESTREL_ONLY_Expr ~, 1
#define KESTREL_VARIANT(Sum, Kind, Type, name) KESTREL_IF_ONLY(Sum, ExprKind::Kind, )
constexpr ExprKind kExprKinds[] = {
#include "syntax/nodes.def"
};
#undef KESTREL_ONLY_Expr

// First of two passes: the count becomes the array bound in KeywordTable, so it must skip exactly
// what collect_start_keywords skips. Too high a count would leave trailing nulls for
// peek_expr_start to compare as strings; too low a count would write past the array.
constexpr size_t count_start_keywords() {
  size_t n = 0;
  for (ExprKind kind : kExprKinds) {
    for (const char* word : start_keywords(kind).words) n += word != nullptr;
  }
  return n;
}

// Every keyword that starts an expression of some kind, flattened.
struct KeywordTable {
  const char* words[count_start_keywords()] = {};
};

constexpr KeywordTable collect_start_keywords() {
  KeywordTable table;
  size_t n = 0;
  for (ExprKind kind : kExprKinds) {
    for (const char* word : start_keywords(kind).words) {
      if (word) table.words[n++] = word;
    }
  }
  return table;
}

constexpr KeywordTable kExprKeywords = collect_start_keywords();

}  // namespace

// Looks ahead without consuming anything. Callers use it to decide whether an optional operand
// follows: `return;` gives false, so the ExprReturn keeps a null `expr`. True is no promise that
// parsing will succeed.
bool peek_expr_start(const Cursor& c) {
  const TokenTree* t = c.peek();
  if (!t) return false;
  switch (t->kind) {
    case tok::Kind::Literal:
    // A `{` group counts too, so callers that must leave a body brace alone, such as parse_break
    // and peek_range_end, test for it separately.
    case tok::Kind::Group: return true;
    case tok::Kind::Ident: {
      // A raw identifier is a name whatever it spells, so it never reaches the keyword table.
      if (t->raw || !is_keyword(t->text())) return true;
      for (const char* kw : kExprKeywords.words) {
        if (t->text() == kw) return true;
      }
      return false;
    }
    case tok::Kind::Punct:
      // Matching the first character also admits longer operators: `&&x` enters through `&`, `||
      // x` through `|`. `#` opens an outer attribute.
      switch (t->ch) {
        case '!':
        case '-':
        case '*':
        case '&':
        case '|':
        case '<':
        case '#': return true;
        // A single `:` or `.` cannot start an expression, but `::a` is a path and `..b` a range
        // without a start.
        case ':': return c.peek_punct("::");
        case '.': return c.peek_punct("..");
        // Only the lifetime is checked, not the `:` of a label; parse_atom rejects a lifetime that
        // labels nothing.
        case '\'': return c.peek_lifetime();
        default: return false;
      }
  }
  return false;
}

// Decides where a statement ends, so it is narrower than expr_ends_with_brace: `async {}` and `S
// {}` end in a brace but are not block-like, and operators may still follow them.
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
    // An invisible group takes the answer of its contents, while Paren does not: `(match x {})` is
    // an ordinary operand.
    case ExprKind::Group: return expr_is_block_like(*static_cast<const ExprGroup&>(e).expr);
    case ExprKind::Array:
    case ExprKind::Assign:
    case ExprKind::Async:
    case ExprKind::Await:
    case ExprKind::Become:
    case ExprKind::Binary:
    case ExprKind::Break:
    case ExprKind::Call:
    case ExprKind::Cast:
    case ExprKind::Closure:
    case ExprKind::Continue:
    case ExprKind::Field:
    case ExprKind::Index:
    case ExprKind::Infer:
    case ExprKind::Let:
    case ExprKind::Lit:
    case ExprKind::Macro:
    case ExprKind::MethodCall:
    case ExprKind::Paren:
    case ExprKind::Path:
    case ExprKind::Range:
    case ExprKind::RawAddr:
    case ExprKind::Reference:
    case ExprKind::Repeat:
    case ExprKind::Return:
    case ExprKind::Struct:
    case ExprKind::Try:
    case ExprKind::Tuple:
    case ExprKind::Unary: return false;
  }
  return false;
}

namespace detail {

// Follows the last operand down in a loop, so deep right nesting uses no extra stack. For `return
// x + S {}` it goes from Return to Binary to its right side, a Struct, and gives true.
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
      case ExprKind::Macro: return static_cast<const ExprMacro*>(cur)->mac.delim == Delim::Brace;
      case ExprKind::Closure: cur = static_cast<const ExprClosure*>(cur)->body.get(); continue;
      case ExprKind::Unary: cur = static_cast<const ExprUnary*>(cur)->expr.get(); continue;
      case ExprKind::Reference: cur = static_cast<const ExprReference*>(cur)->expr.get(); continue;
      case ExprKind::RawAddr: cur = static_cast<const ExprRawAddr*>(cur)->expr.get(); continue;
      case ExprKind::Binary: cur = static_cast<const ExprBinary*>(cur)->right.get(); continue;
      case ExprKind::Assign: cur = static_cast<const ExprAssign*>(cur)->right.get(); continue;
      case ExprKind::Let: cur = static_cast<const ExprLet*>(cur)->expr.get(); continue;
      case ExprKind::Become: cur = static_cast<const ExprBecome*>(cur)->expr.get(); continue;
      case ExprKind::Range: {
        const auto* range = static_cast<const ExprRange*>(cur);
        // With no end bound, as in `a..`, the operator itself is the last token. Return and Break
        // likewise test their optional operand before following it.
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
      // The walk stops here without looking inside: `f(S {})` ends in `)`. Group stops it too,
      // even if its contents end in a brace.
      case ExprKind::Array:
      case ExprKind::Await:
      case ExprKind::Call:
      case ExprKind::Cast:
      case ExprKind::Continue:
      case ExprKind::Field:
      case ExprKind::Group:
      case ExprKind::Index:
      case ExprKind::Infer:
      case ExprKind::Lit:
      case ExprKind::MethodCall:
      case ExprKind::Paren:
      case ExprKind::Path:
      case ExprKind::Repeat:
      case ExprKind::Try:
      case ExprKind::Tuple: return false;
    }
  }
}

}  // namespace detail

}  // namespace kestrel::syntax
