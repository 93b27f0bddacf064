// Printing of the expression nodes. Left-nested chains (`a + b + c`,
// `x.f().g()?`) print iteratively, so a long chain does not recurse once
// per link.
#include <string>
#include <vector>

#include "syntax/tree.hpp"

namespace kestrel::syntax {

const char* binop_text(BinOp op) {
  switch (op) {
    case BinOp::Add: return "+";
    case BinOp::Sub: return "-";
    case BinOp::Mul: return "*";
    case BinOp::Div: return "/";
    case BinOp::Rem: return "%";
    case BinOp::And: return "&&";
    case BinOp::Or: return "||";
    case BinOp::BitXor: return "^";
    case BinOp::BitAnd: return "&";
    case BinOp::BitOr: return "|";
    case BinOp::Shl: return "<<";
    case BinOp::Shr: return ">>";
    case BinOp::Eq: return "==";
    case BinOp::Lt: return "<";
    case BinOp::Le: return "<=";
    case BinOp::Ne: return "!=";
    case BinOp::Ge: return ">=";
    case BinOp::Gt: return ">";
    case BinOp::AddAssign: return "+=";
    case BinOp::SubAssign: return "-=";
    case BinOp::MulAssign: return "*=";
    case BinOp::DivAssign: return "/=";
    case BinOp::RemAssign: return "%=";
    case BinOp::BitXorAssign: return "^=";
    case BinOp::BitAndAssign: return "&=";
    case BinOp::BitOrAssign: return "|=";
    case BinOp::ShlAssign: return "<<=";
    case BinOp::ShrAssign: return ">>=";
  }
  return "?";
}

namespace {

void print_exprs(Printer& p, const Punctuated<P<Expr>>& list) { print_punctuated(p, list, ","); }

void print_opt_label(Printer& p, const std::optional<Label>& label) {
  if (label) print(p, *label);
}

// A label's lifetime, inside the invisible group it came in, if any.
void print_label_name(Printer& p, const std::optional<Delimited>& group, const Lifetime& name) {
  if (group) {
    p.group(Delim::None, *group, [&](Printer& q) { q.lifetime(name); });
  } else {
    p.lifetime(name);
  }
}

// The inner access of a pair split from one float literal (`x.0.1`), when
// `node` is the untouched outer access of such a pair.
const ExprField* float_pair_inner(const ExprField& node) {
  if (!node.from_float || node.member.named) return nullptr;
  const auto* inner = node_as<ExprField>(*node.base);
  if (!inner || inner->member.named || !inner->attrs.empty()) return nullptr;
  return inner;
}

// The left operand of an expression that prints as `left suffix`, or null.
const Expr* left_operand(const Expr& e) {
  switch (e.kind) {
    case ExprKind::Binary: return static_cast<const ExprBinary&>(e).left.get();
    case ExprKind::Cast: return static_cast<const ExprCast&>(e).expr.get();
    case ExprKind::Await: return static_cast<const ExprAwait&>(e).base.get();
    case ExprKind::Try: return static_cast<const ExprTry&>(e).expr.get();
    case ExprKind::Call: return static_cast<const ExprCall&>(e).func.get();
    case ExprKind::Index: return static_cast<const ExprIndex&>(e).expr.get();
    case ExprKind::MethodCall: return static_cast<const ExprMethodCall&>(e).receiver.get();
    case ExprKind::Field: {
      const auto& f = static_cast<const ExprField&>(e);
      if (const ExprField* inner = float_pair_inner(f)) return inner->base.get();
      return f.base.get();
    }
    default: return nullptr;
  }
}

// Everything of `e` after its left operand.
void print_suffix(Printer& p, const Expr& e) {
  switch (e.kind) {
    case ExprKind::Binary: {
      const auto& n = static_cast<const ExprBinary&>(e);
      p.punct(binop_text(n.op), n.op_token);
      print(p, *n.right);
      return;
    }
    case ExprKind::Cast: {
      const auto& n = static_cast<const ExprCast&>(e);
      p.keyword("as", n.as_token);
      print(p, *n.ty);
      return;
    }
    case ExprKind::Await: {
      const auto& n = static_cast<const ExprAwait&>(e);
      p.punct(".", n.dot_token);
      p.keyword("await", n.await_token);
      return;
    }
    case ExprKind::Try: p.punct("?", static_cast<const ExprTry&>(e).question_token); return;
    case ExprKind::Call: {
      const auto& n = static_cast<const ExprCall&>(e);
      p.group(Delim::Paren, n.paren, [&](Printer& q) { print_exprs(q, n.args); });
      return;
    }
    case ExprKind::Index: {
      const auto& n = static_cast<const ExprIndex&>(e);
      p.group(Delim::Bracket, n.bracket, [&](Printer& q) { print(q, *n.index); });
      return;
    }
    case ExprKind::MethodCall: {
      const auto& n = static_cast<const ExprMethodCall&>(e);
      p.punct(".", n.dot_token);
      p.ident(n.method);
      if (n.turbofish) print(p, *n.turbofish);
      p.group(Delim::Paren, n.paren, [&](Printer& q) { print_exprs(q, n.args); });
      return;
    }
    case ExprKind::Field: {
      const auto& n = static_cast<const ExprField&>(e);
      if (const ExprField* inner = float_pair_inner(n)) {
        p.punct(".", inner->dot_token);
        p.literal(Lit{inner->member.index.text + "." + n.member.index.text, n.member.index.span});
        return;
      }
      p.punct(".", n.dot_token);
      print(p, n.member);
      return;
    }
    default: return;
  }
}

// Prints a left-nested chain: the innermost operand, then each link's
// suffix from the inside out. Links with attributes of their own end the
// chain (they print with them, recursively).
void print_chain(Printer& p, const Expr& top) {
  print_attrs(p, top.attrs);
  std::vector<const Expr*> links{&top};
  const Expr* leaf = left_operand(top);
  while (leaf && leaf->attrs.empty() && left_operand(*leaf)) {
    links.push_back(leaf);
    leaf = left_operand(*leaf);
  }
  print(p, *leaf);
  for (size_t i = links.size(); i-- > 0;) print_suffix(p, *links[i]);
}

}  // namespace

void print(Printer& p, const Expr& node) {
  switch (node.kind) {
#define KESTREL_EXPR_CASE(Kind, Type) \
  case ExprKind::Kind: print(p, static_cast<const Type&>(node)); return;
    KESTREL_EXPR_CASE(Array, ExprArray)
    KESTREL_EXPR_CASE(Assign, ExprAssign)
    KESTREL_EXPR_CASE(Async, ExprAsync)
    KESTREL_EXPR_CASE(Await, ExprAwait)
    KESTREL_EXPR_CASE(Binary, ExprBinary)
    KESTREL_EXPR_CASE(Block, ExprBlock)
    KESTREL_EXPR_CASE(Break, ExprBreak)
    KESTREL_EXPR_CASE(Call, ExprCall)
    KESTREL_EXPR_CASE(Cast, ExprCast)
    KESTREL_EXPR_CASE(Closure, ExprClosure)
    KESTREL_EXPR_CASE(Const, ExprConst)
    KESTREL_EXPR_CASE(Continue, ExprContinue)
    KESTREL_EXPR_CASE(Field, ExprField)
    KESTREL_EXPR_CASE(ForLoop, ExprForLoop)
    KESTREL_EXPR_CASE(Group, ExprGroup)
    KESTREL_EXPR_CASE(If, ExprIf)
    KESTREL_EXPR_CASE(Index, ExprIndex)
    KESTREL_EXPR_CASE(Infer, ExprInfer)
    KESTREL_EXPR_CASE(Let, ExprLet)
    KESTREL_EXPR_CASE(Lit, ExprLit)
    KESTREL_EXPR_CASE(Loop, ExprLoop)
    KESTREL_EXPR_CASE(Macro, ExprMacro)
    KESTREL_EXPR_CASE(Match, ExprMatch)
    KESTREL_EXPR_CASE(MethodCall, ExprMethodCall)
    KESTREL_EXPR_CASE(Paren, ExprParen)
    KESTREL_EXPR_CASE(Path, ExprPath)
    KESTREL_EXPR_CASE(Range, ExprRange)
    KESTREL_EXPR_CASE(RawAddr, ExprRawAddr)
    KESTREL_EXPR_CASE(Reference, ExprReference)
    KESTREL_EXPR_CASE(Repeat, ExprRepeat)
    KESTREL_EXPR_CASE(Return, ExprReturn)
    KESTREL_EXPR_CASE(Struct, ExprStruct)
    KESTREL_EXPR_CASE(Try, ExprTry)
    KESTREL_EXPR_CASE(Tuple, ExprTuple)
    KESTREL_EXPR_CASE(Unary, ExprUnary)
    KESTREL_EXPR_CASE(Unsafe, ExprUnsafe)
    KESTREL_EXPR_CASE(While, ExprWhile)
#undef KESTREL_EXPR_CASE
  }
}

void print(Printer& p, const Label& node) {
  print_label_name(p, node.group, node.name);
  p.punct(":", node.colon);
}

void print(Printer& p, const Member& node) {
  if (node.named) {
    p.ident(node.ident);
  } else {
    p.literal(node.index);
  }
}

void print(Printer& p, const Arm& node) {
  print_attrs(p, node.attrs);
  print(p, *node.pat);
  if (node.guard) {
    p.keyword("if", *node.if_token);
    print(p, *node.guard);
  }
  p.punct("=>", node.fat_arrow_token);
  print(p, *node.body);
  if (node.comma) p.punct(",", *node.comma);
}

void print(Printer& p, const FieldValue& node) {
  print_attrs(p, node.attrs);
  print(p, node.member);
  if (!node.shorthand()) {
    p.punct(":", *node.colon);
    print(p, *node.expr);
  }
}

void print(Printer& p, const ExprArray& node) {
  print_attrs(p, node.attrs);
  p.group(Delim::Bracket, node.bracket, [&](Printer& q) { print_exprs(q, node.elems); });
}

void print(Printer& p, const ExprAssign& node) {
  print_attrs(p, node.attrs);
  print(p, *node.left);
  p.punct("=", node.eq_token);
  print(p, *node.right);
}

void print(Printer& p, const ExprAsync& node) {
  print_attrs(p, node.attrs);
  p.keyword("async", node.async_token);
  if (node.capture) p.keyword("move", *node.capture);
  print(p, node.block);
}

void print(Printer& p, const ExprAwait& node) { print_chain(p, node); }
void print(Printer& p, const ExprBinary& node) { print_chain(p, node); }

void print(Printer& p, const ExprBlock& node) {
  print_attrs(p, node.attrs);
  print_opt_label(p, node.label);
  print(p, node.block);
}

void print(Printer& p, const ExprBreak& node) {
  print_attrs(p, node.attrs);
  p.keyword("break", node.break_token);
  if (node.label) print_label_name(p, node.label_group, *node.label);
  if (node.expr) print(p, *node.expr);
}

void print(Printer& p, const ExprCall& node) { print_chain(p, node); }
void print(Printer& p, const ExprCast& node) { print_chain(p, node); }

void print(Printer& p, const ExprClosure& node) {
  print_attrs(p, node.attrs);
  if (node.asyncness) p.keyword("async", *node.asyncness);
  if (node.capture) p.keyword("move", *node.capture);
  if (node.inputs.empty()) {
    // `||` as the lexer reads it: the first bar joint to the second.
    Tok bars = node.or1_token;
    bars.spans[1] = node.or2_token.span();
    p.punct("||", bars);
  } else {
    p.punct("|", node.or1_token);
    print_punctuated(p, node.inputs, ",");
    p.punct("|", node.or2_token);
  }
  print(p, node.output);
  print(p, *node.body);
}

void print(Printer& p, const ExprConst& node) {
  print_attrs(p, node.attrs);
  p.keyword("const", node.const_token);
  print(p, node.block);
}

void print(Printer& p, const ExprContinue& node) {
  print_attrs(p, node.attrs);
  p.keyword("continue", node.continue_token);
  if (node.label) print_label_name(p, node.label_group, *node.label);
}

void print(Printer& p, const ExprField& node) { print_chain(p, node); }

void print(Printer& p, const ExprForLoop& node) {
  print_attrs(p, node.attrs);
  print_opt_label(p, node.label);
  p.keyword("for", node.for_token);
  print(p, *node.pat);
  p.keyword("in", node.in_token);
  print(p, *node.expr);
  print(p, node.body);
}

void print(Printer& p, const ExprGroup& node) {
  print_attrs(p, node.attrs);
  p.group(Delim::None, node.group, [&](Printer& q) { print(q, *node.expr); });
}

// An `else if` chain prints in a loop.
void print(Printer& p, const ExprIf& node) {
  print_attrs(p, node.attrs);
  const ExprIf* link = &node;
  for (;;) {
    p.keyword("if", link->if_token);
    print(p, *link->cond);
    print(p, link->then_branch);
    if (!link->else_branch) return;
    p.keyword("else", *link->else_token);
    const auto* next = node_as<ExprIf>(*link->else_branch);
    if (!next || !next->attrs.empty()) {
      print(p, *link->else_branch);
      return;
    }
    link = next;
  }
}

void print(Printer& p, const ExprIndex& node) { print_chain(p, node); }

void print(Printer& p, const ExprInfer& node) {
  print_attrs(p, node.attrs);
  p.ident(Ident("_", node.underscore.span()));
}

void print(Printer& p, const ExprLet& node) {
  print_attrs(p, node.attrs);
  p.keyword("let", node.let_token);
  print(p, *node.pat);
  p.punct("=", node.eq_token);
  print(p, *node.expr);
}

void print(Printer& p, const ExprLit& node) {
  print_attrs(p, node.attrs);
  if (node.is_bool()) {
    p.ident(Ident(node.lit.text, node.lit.span));
  } else {
    p.literal(node.lit);
  }
}

void print(Printer& p, const ExprLoop& node) {
  print_attrs(p, node.attrs);
  print_opt_label(p, node.label);
  p.keyword("loop", node.loop_token);
  print(p, node.body);
}

void print(Printer& p, const ExprMacro& node) {
  print_attrs(p, node.attrs);
  print(p, node.mac);
}

void print(Printer& p, const ExprMatch& node) {
  print_attrs(p, node.attrs);
  p.keyword("match", node.match_token);
  print(p, *node.expr);
  p.group(Delim::Brace, node.brace, [&](Printer& q) {
    print_attrs(q, node.inner_attrs);
    for (const Arm& arm : node.arms) print(q, arm);
  });
}

void print(Printer& p, const ExprMethodCall& node) { print_chain(p, node); }

void print(Printer& p, const ExprParen& node) {
  print_attrs(p, node.attrs);
  p.group(Delim::Paren, node.paren, [&](Printer& q) { print(q, *node.expr); });
}

void print(Printer& p, const ExprPath& node) {
  print_attrs(p, node.attrs);
  print_qpath(p, node.qself, node.path);
}

void print(Printer& p, const ExprRange& node) {
  print_attrs(p, node.attrs);
  if (node.start) print(p, *node.start);
  p.punct(node.limits == RangeLimits::Closed ? "..=" : "..", node.limits_token);
  if (node.end) print(p, *node.end);
}

void print(Printer& p, const ExprRawAddr& node) {
  print_attrs(p, node.attrs);
  p.punct("&", node.and_token);
  p.ident(Ident("raw", node.raw_token.span()));
  p.keyword(node.is_mut ? "mut" : "const", node.mutability);
  print(p, *node.expr);
}

void print(Printer& p, const ExprReference& node) {
  print_attrs(p, node.attrs);
  p.punct("&", node.and_token);
  if (node.mutability) p.keyword("mut", *node.mutability);
  print(p, *node.expr);
}

void print(Printer& p, const ExprRepeat& node) {
  print_attrs(p, node.attrs);
  p.group(Delim::Bracket, node.bracket, [&](Printer& q) {
    print(q, *node.expr);
    q.punct(";", node.semi_token);
    print(q, *node.len);
  });
}

void print(Printer& p, const ExprReturn& node) {
  print_attrs(p, node.attrs);
  p.keyword("return", node.return_token);
  if (node.expr) print(p, *node.expr);
}

void print(Printer& p, const ExprStruct& node) {
  print_attrs(p, node.attrs);
  print_qpath(p, node.qself, node.path);
  p.group(Delim::Brace, node.brace, [&](Printer& q) {
    print_punctuated(q, node.fields, ",");
    if (node.dot2_token) q.punct("..", *node.dot2_token);
    if (node.rest) print(q, *node.rest);
  });
}

void print(Printer& p, const ExprTry& node) { print_chain(p, node); }

void print(Printer& p, const ExprTuple& node) {
  print_attrs(p, node.attrs);
  p.group(Delim::Paren, node.paren, [&](Printer& q) { print_exprs(q, node.elems); });
}

void print(Printer& p, const ExprUnary& node) {
  print_attrs(p, node.attrs);
  const char* op = node.op == UnOp::Deref ? "*" : node.op == UnOp::Not ? "!" : "-";
  p.punct(op, node.op_token);
  print(p, *node.expr);
}

void print(Printer& p, const ExprUnsafe& node) {
  print_attrs(p, node.attrs);
  p.keyword("unsafe", node.unsafe_token);
  print(p, node.block);
}

void print(Printer& p, const ExprWhile& node) {
  print_attrs(p, node.attrs);
  print_opt_label(p, node.label);
  p.keyword("while", node.while_token);
  print(p, *node.cond);
  print(p, node.body);
}

}  // namespace kestrel::syntax
