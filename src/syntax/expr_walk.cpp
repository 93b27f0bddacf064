// Walks of the expression nodes: each visits the node's children in source
// order through the visitor's hooks.
#include "syntax/tree.hpp"

namespace kestrel::syntax {

namespace {

// Breaks an expression node into its direct children and hands them to the visitor's hooks. A walk
// goes one level deep: it calls hooks such as visit_expr or visit_block, not the child's own walk,
// so any further descent is up to the hook. A node's leading attributes come first, then the
// children as written, and absent optional children cause no call. The helpers in the unnamed
// namespace hold the steps that several nodes share. Walked<V, T> lets one template body serve
// both the mutable and the read-only walker.
template <class V>
void walk_attrs(V& v, Walked<V, List<Attribute>>& attrs) {
  for (auto& a : attrs) v.visit_attribute(a);
}

template <class V>
void walk_exprs(V& v, Walked<V, Punctuated<P<Expr>>>& list) {
  for (auto& e : list) v.visit_expr(e);
}

template <class V>
void walk_opt_label(V& v, Walked<V, std::optional<Label>>& label) {
  if (label) v.visit_label(*label);
}

// In `<T as Trait>::Item` the self type is written before the rest of the path, so it is visited
// first. A plain path has no qself and goes straight to visit_path.
template <class V>
void walk_qpath(V& v, Walked<V, std::optional<QSelf>>& qself, Walked<V, Path>& path) {
  if (qself) v.visit_qself(*qself);
  v.visit_path(path);
}

}  // namespace

template <class V>
void walk_expr_array(V& v, Walked<V, ExprArray>& node) {
  walk_attrs(v, node.attrs);
  walk_exprs(v, node.elems);
}

template <class V>
void walk_expr_assign(V& v, Walked<V, ExprAssign>& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.left);
  v.visit_expr(node.right);
}

template <class V>
void walk_expr_async(V& v, Walked<V, ExprAsync>& node) {
  walk_attrs(v, node.attrs);
  v.visit_block(node.block);
}

template <class V>
void walk_expr_await(V& v, Walked<V, ExprAwait>& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.base);
}

template <class V>
void walk_expr_binary(V& v, Walked<V, ExprBinary>& node) {
  // No hook is called for the operator. A visitor that needs it has to look at the ExprBinary node
  // itself.
  walk_attrs(v, node.attrs);
  v.visit_expr(node.left);
  v.visit_expr(node.right);
}

template <class V>
void walk_expr_block(V& v, Walked<V, ExprBlock>& node) {
  walk_attrs(v, node.attrs);
  walk_opt_label(v, node.label);
  v.visit_block(node.block);
}

template <class V>
void walk_expr_break(V& v, Walked<V, ExprBreak>& node) {
  walk_attrs(v, node.attrs);
  // The target of a `break` is a bare lifetime, so it goes to visit_lifetime and not to
  // visit_label. In `'a: loop { break 'a }` visit_label gets the label on the loop only.
  if (node.label) v.visit_lifetime(*node.label);
  if (node.expr) v.visit_expr(node.expr);
}

template <class V>
void walk_expr_call(V& v, Walked<V, ExprCall>& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.func);
  walk_exprs(v, node.args);
}

template <class V>
void walk_expr_cast(V& v, Walked<V, ExprCast>& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.expr);
  v.visit_type(node.ty);
}

template <class V>
void walk_expr_closure(V& v, Walked<V, ExprClosure>& node) {
  walk_attrs(v, node.attrs);
  for (auto& input : node.inputs) v.visit_pat(input);
  // Called with no test for a written return type, so the hook must cope with a closure such as
  // `|x| x`.
  v.visit_return_type(node.output);
  v.visit_expr(node.body);
}

template <class V>
void walk_expr_const(V& v, Walked<V, ExprConst>& node) {
  walk_attrs(v, node.attrs);
  v.visit_block(node.block);
}

template <class V>
void walk_expr_continue(V& v, Walked<V, ExprContinue>& node) {
  walk_attrs(v, node.attrs);
  if (node.label) v.visit_lifetime(*node.label);
}

template <class V>
void walk_expr_field(V& v, Walked<V, ExprField>& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.base);
  v.visit_member(node.member);
}

template <class V>
void walk_expr_for_loop(V& v, Walked<V, ExprForLoop>& node) {
  walk_attrs(v, node.attrs);
  walk_opt_label(v, node.label);
  // The pattern comes before the iterated expression because it is written first. Its bindings are
  // not in scope in that expression, so a visitor that tracks scopes cannot take visiting order
  // for scope order.
  v.visit_pat(node.pat);
  v.visit_expr(node.expr);
  v.visit_block(node.body);
}

template <class V>
void walk_expr_group(V& v, Walked<V, ExprGroup>& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.expr);
}

template <class V>
void walk_expr_if(V& v, Walked<V, ExprIf>& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.cond);
  v.visit_block(node.then_branch);
  // The else branch is an expression, not a block. For `if a {} else if b {}` the second `if`
  // arrives whole through visit_expr, and its condition is not visited from here.
  if (node.else_branch) v.visit_expr(node.else_branch);
}

template <class V>
void walk_expr_index(V& v, Walked<V, ExprIndex>& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.expr);
  v.visit_expr(node.index);
}

template <class V>
void walk_expr_infer(V& v, Walked<V, ExprInfer>& node) {
  walk_attrs(v, node.attrs);
}

template <class V>
void walk_expr_let(V& v, Walked<V, ExprLet>& node) {
  walk_attrs(v, node.attrs);
  v.visit_pat(node.pat);
  v.visit_expr(node.expr);
}

template <class V>
void walk_expr_lit(V& v, Walked<V, ExprLit>& node) {
  walk_attrs(v, node.attrs);
  v.visit_lit(node.lit);
}

template <class V>
void walk_expr_loop(V& v, Walked<V, ExprLoop>& node) {
  walk_attrs(v, node.attrs);
  walk_opt_label(v, node.label);
  v.visit_block(node.body);
}

template <class V>
void walk_expr_macro(V& v, Walked<V, ExprMacro>& node) {
  walk_attrs(v, node.attrs);
  v.visit_macro(node.mac);
}

template <class V>
void walk_expr_match(V& v, Walked<V, ExprMatch>& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.expr);
  // Inner attributes stand inside the braces, as in `match x { #![attr] ... }`, so they follow the
  // matched expression. They reach the same visit_attribute hook as the outer ones.
  walk_attrs(v, node.inner_attrs);
  for (auto& arm : node.arms) v.visit_arm(arm);
}

template <class V>
void walk_expr_method_call(V& v, Walked<V, ExprMethodCall>& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.receiver);
  v.visit_ident(node.method);
  // The generic arguments in `x.f::<T>(a)` stand between the name and the call's arguments, so
  // this step must stay between those two.
  visit_ptr(v, node.turbofish, &V::visit_angle_bracketed_generic_arguments);
  walk_exprs(v, node.args);
}

template <class V>
void walk_expr_paren(V& v, Walked<V, ExprParen>& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.expr);
}

template <class V>
void walk_expr_path(V& v, Walked<V, ExprPath>& node) {
  walk_attrs(v, node.attrs);
  walk_qpath(v, node.qself, node.path);
}

template <class V>
void walk_expr_range(V& v, Walked<V, ExprRange>& node) {
  walk_attrs(v, node.attrs);
  // Either end may be null: `a..` visits only the start, `..b` only the end, and `..` neither.
  if (node.start) v.visit_expr(node.start);
  if (node.end) v.visit_expr(node.end);
}

template <class V>
void walk_expr_raw_addr(V& v, Walked<V, ExprRawAddr>& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.expr);
}

template <class V>
void walk_expr_reference(V& v, Walked<V, ExprReference>& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.expr);
}

template <class V>
void walk_expr_repeat(V& v, Walked<V, ExprRepeat>& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.expr);
  v.visit_expr(node.len);
}

template <class V>
void walk_expr_become(V& v, Walked<V, ExprBecome>& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.expr);
}

template <class V>
void walk_expr_return(V& v, Walked<V, ExprReturn>& node) {
  walk_attrs(v, node.attrs);
  if (node.expr) v.visit_expr(node.expr);
}

template <class V>
void walk_expr_struct(V& v, Walked<V, ExprStruct>& node) {
  walk_attrs(v, node.attrs);
  // For `S { a: 1, ..b }` the order is the path `S`, the field `a`, then the base expression `b`.
  // Without a `..b` part, rest is null and is skipped.
  walk_qpath(v, node.qself, node.path);
  for (auto& f : node.fields) v.visit_field_value(f);
  if (node.rest) v.visit_expr(node.rest);
}

template <class V>
void walk_expr_try(V& v, Walked<V, ExprTry>& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.expr);
}

template <class V>
void walk_expr_tuple(V& v, Walked<V, ExprTuple>& node) {
  walk_attrs(v, node.attrs);
  walk_exprs(v, node.elems);
}

template <class V>
void walk_expr_unary(V& v, Walked<V, ExprUnary>& node) {
  walk_attrs(v, node.attrs);
  v.visit_expr(node.expr);
}

template <class V>
void walk_expr_unsafe(V& v, Walked<V, ExprUnsafe>& node) {
  walk_attrs(v, node.attrs);
  v.visit_block(node.block);
}

template <class V>
void walk_expr_while(V& v, Walked<V, ExprWhile>& node) {
  walk_attrs(v, node.attrs);
  walk_opt_label(v, node.label);
  v.visit_expr(node.cond);
  v.visit_block(node.body);
}

template <class V>
void walk_arm(V& v, Walked<V, Arm>& node) {
  walk_attrs(v, node.attrs);
  v.visit_pat(node.pat);
  if (node.guard) v.visit_expr(node.guard);
  v.visit_expr(node.body);
}

// A shorthand field's `expr` is the same token as its member and is not
// visited a second time.
template <class V>
void walk_field_value(V& v, Walked<V, FieldValue>& node) {
  walk_attrs(v, node.attrs);
  v.visit_member(node.member);
  // For `S { x }` the visitor gets visit_member for `x` but no visit_expr. One that collects
  // variable uses in visit_expr must therefore handle shorthand fields itself.
  if (!node.shorthand()) v.visit_expr(node.expr);
}

template <class V>
void walk_label(V& v, Walked<V, Label>& node) {
  v.visit_lifetime(node.name);
}

template <class V>
void walk_member(V& v, Walked<V, Member>& node) {
  // A member is either a name, as in `p.x`, or a position, as in `t.0`. The position goes to
  // visit_lit, so that hook also receives tuple indices and not just literal expressions.
  if (node.named) {
    v.visit_ident(node.ident);
  } else {
    v.visit_lit(node.index);
  }
}

// This area's walks, for the mutable and the read-only walker.
#define KESTREL_ONLY_AREA_expr
#include "syntax/area_walks.inc"

}  // namespace kestrel::syntax
