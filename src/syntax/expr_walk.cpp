// Walks of the expression nodes: each visits the node's children in source
// order through the visitor's hooks.
#include "syntax/tree.hpp"

namespace kestrel::syntax {

namespace {

void walk_attrs(VisitMut& v, List<Attribute>& attrs) {
  for (Attribute& a : attrs) v.visit_attribute(a);
}

void walk_exprs(VisitMut& v, Punctuated<P<Expr>>& list) {
  for (P<Expr>& e : list) v.visit_expr(e);
}

void walk_opt_label(VisitMut& v, std::optional<Label>& label) {
  if (label) v.visit_label(*label);
}

void walk_qpath(VisitMut& v, std::optional<QSelf>& qself, Path& path) {
  if (qself) v.visit_qself(*qself);
  v.visit_path(path);
}

}  // namespace

void walk_expr_array(VisitMut& v, ExprArray& node) {
  walk_attrs(v, node.attrs);
  walk_exprs(v, node.elems);
}

void walk_expr_assign(VisitMut& v, ExprAssign& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.left);
  v.visit_expr(node.right);
}

void walk_expr_async(VisitMut& v, ExprAsync& node) {
  walk_attrs(v, node.attrs);
  v.visit_block(node.block);
}

void walk_expr_await(VisitMut& v, ExprAwait& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.base);
}

void walk_expr_binary(VisitMut& v, ExprBinary& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.left);
  v.visit_expr(node.right);
}

void walk_expr_block(VisitMut& v, ExprBlock& node) {
  walk_attrs(v, node.attrs);
  walk_opt_label(v, node.label);
  v.visit_block(node.block);
}

void walk_expr_break(VisitMut& v, ExprBreak& node) {
  walk_attrs(v, node.attrs);
  if (node.label) v.visit_lifetime(*node.label);
  if (node.expr) v.visit_expr(node.expr);
}

void walk_expr_call(VisitMut& v, ExprCall& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.func);
  walk_exprs(v, node.args);
}

void walk_expr_cast(VisitMut& v, ExprCast& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.expr);
  v.visit_type(node.ty);
}

void walk_expr_closure(VisitMut& v, ExprClosure& node) {
  walk_attrs(v, node.attrs);
  for (P<Pat>& input : node.inputs) v.visit_pat(input);
  v.visit_return_type(node.output);
  v.visit_expr(node.body);
}

void walk_expr_const(VisitMut& v, ExprConst& node) {
  walk_attrs(v, node.attrs);
  v.visit_block(node.block);
}

void walk_expr_continue(VisitMut& v, ExprContinue& node) {
  walk_attrs(v, node.attrs);
  if (node.label) v.visit_lifetime(*node.label);
}

void walk_expr_field(VisitMut& v, ExprField& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.base);
  v.visit_member(node.member);
}

void walk_expr_for_loop(VisitMut& v, ExprForLoop& node) {
  walk_attrs(v, node.attrs);
  walk_opt_label(v, node.label);
  v.visit_pat(node.pat);
  v.visit_expr(node.expr);
  v.visit_block(node.body);
}

void walk_expr_group(VisitMut& v, ExprGroup& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.expr);
}

void walk_expr_if(VisitMut& v, ExprIf& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.cond);
  v.visit_block(node.then_branch);
  if (node.else_branch) v.visit_expr(node.else_branch);
}

void walk_expr_index(VisitMut& v, ExprIndex& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.expr);
  v.visit_expr(node.index);
}

void walk_expr_infer(VisitMut& v, ExprInfer& node) { walk_attrs(v, node.attrs); }

void walk_expr_let(VisitMut& v, ExprLet& node) {
  walk_attrs(v, node.attrs);
  v.visit_pat(node.pat);
  v.visit_expr(node.expr);
}

void walk_expr_lit(VisitMut& v, ExprLit& node) {
  walk_attrs(v, node.attrs);
  v.visit_lit(node.lit);
}

void walk_expr_loop(VisitMut& v, ExprLoop& node) {
  walk_attrs(v, node.attrs);
  walk_opt_label(v, node.label);
  v.visit_block(node.body);
}

void walk_expr_macro(VisitMut& v, ExprMacro& node) {
  walk_attrs(v, node.attrs);
  v.visit_macro(node.mac);
}

void walk_expr_match(VisitMut& v, ExprMatch& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.expr);
  walk_attrs(v, node.inner_attrs);
  for (Arm& arm : node.arms) v.visit_arm(arm);
}

void walk_expr_method_call(VisitMut& v, ExprMethodCall& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.receiver);
  v.visit_ident(node.method);
  if (node.turbofish) v.visit_angle_bracketed_generic_arguments(*node.turbofish);
  walk_exprs(v, node.args);
}

void walk_expr_paren(VisitMut& v, ExprParen& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.expr);
}

void walk_expr_path(VisitMut& v, ExprPath& node) {
  walk_attrs(v, node.attrs);
  walk_qpath(v, node.qself, node.path);
}

void walk_expr_range(VisitMut& v, ExprRange& node) {
  walk_attrs(v, node.attrs);
  if (node.start) v.visit_expr(node.start);
  if (node.end) v.visit_expr(node.end);
}

void walk_expr_raw_addr(VisitMut& v, ExprRawAddr& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.expr);
}

void walk_expr_reference(VisitMut& v, ExprReference& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.expr);
}

void walk_expr_repeat(VisitMut& v, ExprRepeat& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.expr);
  v.visit_expr(node.len);
}

void walk_expr_return(VisitMut& v, ExprReturn& node) {
  walk_attrs(v, node.attrs);
  if (node.expr) v.visit_expr(node.expr);
}

void walk_expr_struct(VisitMut& v, ExprStruct& node) {
  walk_attrs(v, node.attrs);
  walk_qpath(v, node.qself, node.path);
  for (FieldValue& f : node.fields) v.visit_field_value(f);
  if (node.rest) v.visit_expr(node.rest);
}

void walk_expr_try(VisitMut& v, ExprTry& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.expr);
}

void walk_expr_tuple(VisitMut& v, ExprTuple& node) {
  walk_attrs(v, node.attrs);
  walk_exprs(v, node.elems);
}

void walk_expr_unary(VisitMut& v, ExprUnary& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.expr);
}

void walk_expr_unsafe(VisitMut& v, ExprUnsafe& node) {
  walk_attrs(v, node.attrs);
  v.visit_block(node.block);
}

void walk_expr_while(VisitMut& v, ExprWhile& node) {
  walk_attrs(v, node.attrs);
  walk_opt_label(v, node.label);
  v.visit_expr(node.cond);
  v.visit_block(node.body);
}

void walk_arm(VisitMut& v, Arm& node) {
  walk_attrs(v, node.attrs);
  v.visit_pat(node.pat);
  if (node.guard) v.visit_expr(node.guard);
  v.visit_expr(node.body);
}

// A shorthand field's `expr` is the same token as its member and is not
// visited a second time.
void walk_field_value(VisitMut& v, FieldValue& node) {
  walk_attrs(v, node.attrs);
  v.visit_member(node.member);
  if (!node.shorthand()) v.visit_expr(node.expr);
}

void walk_label(VisitMut& v, Label& node) { v.visit_lifetime(node.name); }

void walk_member(VisitMut& v, Member& node) {
  if (node.named) {
    v.visit_ident(node.ident);
  } else {
    v.visit_lit(node.index);
  }
}

}  // namespace kestrel::syntax
