// Printing of the expression nodes. Left-nested chains (`a + b + c`,
// `x.f().g()?`) print iteratively, so a long chain does not recurse once
// per link.
#include <string>
#include <vector>

#include "syntax/tree.hpp"

namespace kestrel::syntax {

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

// --- Invisible groups in operand positions ----------------------------------
//
// The compiler reads the tokens of a macro's output without their invisible
// groups, so the content of a `$e:expr` fragment joins the tokens around it:
// `$e * 10` with `$e` = `1 + 2` would read as `1 + 2 * 10`. Where the
// content binds more loosely than its position needs, the group prints as a
// parenthesized group with the group's spans; elsewhere (a `let`
// initializer, a call argument, a block's tail) it prints as it is.

// The expression inside invisible groups.
const Expr& ungrouped(const Expr& e) {
  const Expr* cur = &e;
  while (const auto* g = node_as<ExprGroup>(*cur)) cur = g->expr.get();
  return *cur;
}

int binding(const Expr& e) {
  switch (e.kind) {
    case ExprKind::Group: return binding(ungrouped(e));
    case ExprKind::Closure:
    case ExprKind::Return:
    case ExprKind::Become:
    case ExprKind::Break:
    case ExprKind::Continue:
    case ExprKind::Let: return kPrecJump;
    case ExprKind::Assign: return kPrecAssign;
    case ExprKind::Range: return kPrecRange;
    case ExprKind::Binary: return binop_precedence(static_cast<const ExprBinary&>(e).op);
    case ExprKind::Cast: return kPrecCast;
    case ExprKind::Unary:
    case ExprKind::Reference:
    case ExprKind::RawAddr: return kPrecPrefix;
    case ExprKind::Array:
    case ExprKind::Async:
    case ExprKind::Await:
    case ExprKind::Block:
    case ExprKind::Call:
    case ExprKind::Const:
    case ExprKind::Field:
    case ExprKind::ForLoop:
    case ExprKind::If:
    case ExprKind::Index:
    case ExprKind::Infer:
    case ExprKind::Lit:
    case ExprKind::Loop:
    case ExprKind::Macro:
    case ExprKind::Match:
    case ExprKind::MethodCall:
    case ExprKind::Paren:
    case ExprKind::Path:
    case ExprKind::Repeat:
    case ExprKind::Struct:
    case ExprKind::Try:
    case ExprKind::Tuple:
    case ExprKind::Unsafe:
    case ExprKind::While: return kPrecPostfix;
  }
  return kPrecPostfix;
}

// True when the last tokens of `e` are a cast's type, which a following
// `<` or `<<` would extend with generic arguments (`x as u8 < y`).
bool ends_with_cast(const Expr& e) {
  const Expr* cur = &e;
  for (;;) {
    switch (cur->kind) {
      case ExprKind::Cast: return true;
      case ExprKind::Group: cur = static_cast<const ExprGroup*>(cur)->expr.get(); continue;
      case ExprKind::Binary: cur = static_cast<const ExprBinary*>(cur)->right.get(); continue;
      case ExprKind::Assign: cur = static_cast<const ExprAssign*>(cur)->right.get(); continue;
      case ExprKind::Unary: cur = static_cast<const ExprUnary*>(cur)->expr.get(); continue;
      case ExprKind::Reference: cur = static_cast<const ExprReference*>(cur)->expr.get(); continue;
      case ExprKind::RawAddr: cur = static_cast<const ExprRawAddr*>(cur)->expr.get(); continue;
      case ExprKind::Array:
      case ExprKind::Async:
      case ExprKind::Await:
      case ExprKind::Become:
      case ExprKind::Block:
      case ExprKind::Break:
      case ExprKind::Call:
      case ExprKind::Closure:
      case ExprKind::Const:
      case ExprKind::Continue:
      case ExprKind::Field:
      case ExprKind::ForLoop:
      case ExprKind::If:
      case ExprKind::Index:
      case ExprKind::Infer:
      case ExprKind::Let:
      case ExprKind::Lit:
      case ExprKind::Loop:
      case ExprKind::Macro:
      case ExprKind::Match:
      case ExprKind::MethodCall:
      case ExprKind::Paren:
      case ExprKind::Path:
      case ExprKind::Range:
      case ExprKind::Repeat:
      case ExprKind::Return:
      case ExprKind::Struct:
      case ExprKind::Try:
      case ExprKind::Tuple:
      case ExprKind::Unsafe:
      case ExprKind::While: return false;
    }
  }
}

// True when a struct literal in `e` stands outside of any delimiters, where
// the head of `if`, `while`, `match` or `for` would take its `{` for the
// body (`if S { x: 1 } == s {}`). The left operands of a chain are followed
// in a loop, so a long chain does not recurse once per link.
bool exposes_struct_literal(const Expr& e) {
  const Expr* cur = &e;
  for (;;) {
    switch (cur->kind) {
      case ExprKind::Struct: return true;
      case ExprKind::Group: cur = static_cast<const ExprGroup*>(cur)->expr.get(); continue;
      case ExprKind::Binary: {
        const auto* n = static_cast<const ExprBinary*>(cur);
        if (exposes_struct_literal(*n->right)) return true;
        cur = n->left.get();
        continue;
      }
      case ExprKind::Assign: {
        const auto* n = static_cast<const ExprAssign*>(cur);
        if (exposes_struct_literal(*n->right)) return true;
        cur = n->left.get();
        continue;
      }
      case ExprKind::Range: {
        const auto* n = static_cast<const ExprRange*>(cur);
        if (n->end && exposes_struct_literal(*n->end)) return true;
        if (!n->start) return false;
        cur = n->start.get();
        continue;
      }
      case ExprKind::Unary: cur = static_cast<const ExprUnary*>(cur)->expr.get(); continue;
      case ExprKind::Reference: cur = static_cast<const ExprReference*>(cur)->expr.get(); continue;
      case ExprKind::RawAddr: cur = static_cast<const ExprRawAddr*>(cur)->expr.get(); continue;
      case ExprKind::Cast: cur = static_cast<const ExprCast*>(cur)->expr.get(); continue;
      case ExprKind::Let: cur = static_cast<const ExprLet*>(cur)->expr.get(); continue;
      case ExprKind::Become: cur = static_cast<const ExprBecome*>(cur)->expr.get(); continue;
      case ExprKind::Return: {
        const auto* n = static_cast<const ExprReturn*>(cur);
        if (!n->expr) return false;
        cur = n->expr.get();
        continue;
      }
      case ExprKind::Break: {
        const auto* n = static_cast<const ExprBreak*>(cur);
        if (!n->expr) return false;
        cur = n->expr.get();
        continue;
      }
      // A postfix chain starts with its receiver: `S {}.f()`.
      case ExprKind::MethodCall:
        cur = static_cast<const ExprMethodCall*>(cur)->receiver.get();
        continue;
      case ExprKind::Field: cur = static_cast<const ExprField*>(cur)->base.get(); continue;
      case ExprKind::Index: cur = static_cast<const ExprIndex*>(cur)->expr.get(); continue;
      case ExprKind::Try: cur = static_cast<const ExprTry*>(cur)->expr.get(); continue;
      case ExprKind::Await: cur = static_cast<const ExprAwait*>(cur)->base.get(); continue;
      case ExprKind::Call: cur = static_cast<const ExprCall*>(cur)->func.get(); continue;
      case ExprKind::Array:
      case ExprKind::Async:
      case ExprKind::Block:
      case ExprKind::Closure:
      case ExprKind::Const:
      case ExprKind::Continue:
      case ExprKind::ForLoop:
      case ExprKind::If:
      case ExprKind::Infer:
      case ExprKind::Lit:
      case ExprKind::Loop:
      case ExprKind::Macro:
      case ExprKind::Match:
      case ExprKind::Paren:
      case ExprKind::Path:
      case ExprKind::Repeat:
      case ExprKind::Tuple:
      case ExprKind::Unsafe:
      case ExprKind::While: return false;
    }
  }
}

// What an operand position needs of an invisible group's content so that
// the tokens read the same without the group.
struct Operand {
  int min = kPrecJump;     // the loosest binding that may stand here
  bool callee = false;     // `f(...)`: a field access would become a method call
  bool before_lt = false;  // a `<` may follow: a trailing cast would take it
  bool no_struct = false;  // the head of `if`, `while`, `match`, `for`
};

bool needs_parens(const ExprGroup& g, const Operand& at) {
  const Expr& content = ungrouped(*g.expr);
  if (binding(content) < at.min) return true;
  if (at.callee && content.kind == ExprKind::Field) return true;
  if (at.before_lt && ends_with_cast(content)) return true;
  return at.no_struct && exposes_struct_literal(content);
}

// Prints `e` standing at `at`: a group that needs them in parentheses.
void print_operand(Printer& p, const Expr& e, const Operand& at) {
  const auto* g = node_as<ExprGroup>(e);
  if (!g || !needs_parens(*g, at)) return print(p, e);
  print_attrs(p, g->attrs);
  p.group(Delim::Paren, g->group, [&](Printer& q) { print(q, *g->expr); });
}

Operand at_least(int min) {
  Operand at;
  at.min = min;
  return at;
}

// The position of the left operand of `link` (a binary operator, cast or
// postfix form).
Operand left_position(const Expr& link) {
  switch (link.kind) {
    case ExprKind::Binary: {
      const auto& n = static_cast<const ExprBinary&>(link);
      int prec = binop_precedence(n.op);
      Operand at;
      if (prec == kPrecAssign) {
        at.min = kPrecOr;  // `a..b += c` does not parse
      } else {
        // Comparisons do not chain; the others associate to the left.
        at.min = is_comparison(n.op) ? prec + 1 : prec;
      }
      at.before_lt = n.op == BinOp::Lt || n.op == BinOp::Shl;
      return at;
    }
    case ExprKind::Cast: return at_least(kPrecCast);
    case ExprKind::Call: {
      Operand at = at_least(kPrecPostfix);
      at.callee = true;
      return at;
    }
    default: return at_least(kPrecPostfix);
  }
}

// The position of a binary operator's right operand.
Operand right_position(BinOp op) {
  int prec = binop_precedence(op);
  // A compound assignment takes any expression on its right.
  Operand at = at_least(prec == kPrecAssign ? kPrecJump : prec + 1);
  // What follows the operator expression may be a `<`.
  at.before_lt = true;
  return at;
}

Operand head_position() {
  Operand at;
  at.no_struct = true;
  return at;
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
      print_operand(p, *n.right, right_position(n.op));
      return;
    }
    case ExprKind::Cast: {
      const auto& n = static_cast<const ExprCast&>(e);
      p.keyword("as", n.as_token);
      print_type_no_plus(p, *n.ty);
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

// The invisible group around the type of `cast` when `link`, the operator
// right after the cast, is `<` or `<<` and the type is a path ending in a
// plain identifier (`x as $t < y` with $t = `u8`), or null. Without the
// group the compiler would take the operator for the type's generic
// arguments.
const Delimited* cast_group_before_lt(const Expr& link, const Expr& cast) {
  const auto* bin = node_as<ExprBinary>(link);
  const auto* c = node_as<ExprCast>(cast);
  if (!bin || !c || (bin->op != BinOp::Lt && bin->op != BinOp::Shl)) return nullptr;
  const auto* g = node_as<TypeGroup>(*c->ty);
  if (!g) return nullptr;
  const Type* content = g->elem.get();
  while (const auto* inner = node_as<TypeGroup>(*content)) content = inner->elem.get();
  const auto* path = node_as<TypePath>(*content);
  if (!path || path->path.segments.empty()) return nullptr;
  return path->path.segments.items.back().arguments.empty() ? &g->group : nullptr;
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
  bool cast_before_lt = false;
  for (size_t i = 0; i + 1 < links.size(); ++i) {
    cast_before_lt = cast_before_lt || cast_group_before_lt(*links[i], *links[i + 1]);
  }
  if (!cast_before_lt) {
    print_operand(p, *leaf, left_position(*links.back()));
    for (size_t i = links.size(); i-- > 0;) print_suffix(p, *links[i]);
    return;
  }
  // The chain up to such a cast goes in parentheses at the spans of the
  // type's group: `(x as u8) < y`.
  TokenStream acc;
  Printer q(acc, p);
  print_operand(q, *leaf, left_position(*links.back()));
  for (size_t i = links.size(); i-- > 0;) {
    if (i + 1 < links.size()) {
      if (const Delimited* spans = cast_group_before_lt(*links[i], *links[i + 1])) {
        TokenStream wrapped;
        Printer(wrapped).push_group(Delim::Paren, *spans, std::move(acc));
        acc = std::move(wrapped);
      }
    }
    print_suffix(q, *links[i]);
  }
  p.tokens(acc);
}

}  // namespace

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
  print_operand(p, *node.left, at_least(kPrecOr));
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
    FixedToken bars = node.or1_token;
    bars.spans[1] = node.or2_token.span();
    p.punct("||", bars);
  } else {
    p.punct("|", node.or1_token);
    for (size_t i = 0; i < node.inputs.size(); ++i) {
      print_pat_at(p, *node.inputs[i], PatPosition::NoTopAlt);
      if (i < node.inputs.seps.size()) p.punct(",", node.inputs.seps[i]);
    }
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
  print_operand(p, *node.expr, head_position());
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
    print_operand(p, *link->cond, head_position());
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
  // The scrutinee ends before `&&` and `||`, which chain conditions.
  Operand at = head_position();
  at.min = kPrecCompare;
  print_operand(p, *node.expr, at);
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
  print_operand(p, *node.expr, head_position());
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
  // Ranges do not chain: a bound binds more tightly than `..`.
  if (node.start) print_operand(p, *node.start, at_least(kPrecOr));
  p.punct(node.limits == RangeLimits::Closed ? "..=" : "..", node.limits_token);
  if (node.end) print_operand(p, *node.end, at_least(kPrecOr));
}

void print(Printer& p, const ExprRawAddr& node) {
  print_attrs(p, node.attrs);
  p.punct("&", node.and_token);
  p.ident(Ident("raw", node.raw_token.span()));
  p.keyword(node.is_mut ? "mut" : "const", node.mutability);
  print_operand(p, *node.expr, at_least(kPrecPrefix));
}

void print(Printer& p, const ExprReference& node) {
  print_attrs(p, node.attrs);
  p.punct("&", node.and_token);
  if (node.mutability) p.keyword("mut", *node.mutability);
  print_operand(p, *node.expr, at_least(kPrecPrefix));
}

void print(Printer& p, const ExprRepeat& node) {
  print_attrs(p, node.attrs);
  p.group(Delim::Bracket, node.bracket, [&](Printer& q) {
    print(q, *node.expr);
    q.punct(";", node.semi_token);
    print(q, *node.len);
  });
}

void print(Printer& p, const ExprBecome& node) {
  print_attrs(p, node.attrs);
  p.keyword("become", node.become_token);
  print(p, *node.expr);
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
  print_operand(p, *node.expr, at_least(kPrecPrefix));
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
  print_operand(p, *node.cond, head_position());
  print(p, node.body);
}

}  // namespace kestrel::syntax
