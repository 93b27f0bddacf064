// The body rewrite: statements that move the receiver and the owned
// arguments into the future, the result binding with its type, and the
// `Box::pin(async move { ... })` around them.
#include "rewrite/body.hpp"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "rewrite/context.hpp"
#include "rewrite/inputs.hpp"
#include "rewrite/lint_attrs.hpp"
#include "rewrite/replace_self.hpp"
#include "rewrite/signature.hpp"
#include "syntax/tree.hpp"

// File-local helpers live in their own namespace: the crate's build script
// may compile several source files as one unit.
namespace kestrel::body_detail {
namespace {

using namespace kestrel::syntax;
using tok::Spacing;

constexpr Span kCallSite = Span::call_site();

void push_ident(TokenStream& out, const char* text, Span span) {
  out.push(TokenTree::ident(text, span));
}
void push_ident(TokenStream& out, const Ident& id) {
  out.push(TokenTree::ident(id.text, id.span, id.raw));
}
void push_punct(TokenStream& out, char ch, Span span = kCallSite) {
  out.push(TokenTree::punct(ch, Spacing::Alone, span));
}

// `a::b::c`, or `::a::b::c` with `leading`, every token at `at`: each `::`
// a joint `:` and an alone one.
void push_path(TokenStream& out, std::initializer_list<const char*> segments, bool leading,
               Span at) {
  bool first = true;
  for (const char* segment : segments) {
    if (!first || leading) {
      out.push(TokenTree::punct(':', Spacing::Joint, at));
      out.push(TokenTree::punct(':', Spacing::Alone, at));
    }
    push_ident(out, segment, at);
    first = false;
  }
}

// `(a, tool::b, ...)`, every token at the call site: `::` as a joint `:`
// and an alone one, each `,` alone, no trailing comma.
TokenStream lint_list(std::initializer_list<const char*> lints) {
  TokenStream list;
  for (const char* lint : lints) {
    if (!list.empty()) push_punct(list, ',');
    const std::string_view name = lint;
    const size_t colons = name.find("::");
    if (colons == std::string_view::npos) {
      push_ident(list, lint, kCallSite);
    } else {
      list.push(TokenTree::ident(tok::Text::copy(name.substr(0, colons)), kCallSite));
      list.push(TokenTree::punct(':', Spacing::Joint, kCallSite));
      list.push(TokenTree::punct(':', Spacing::Alone, kCallSite));
      list.push(TokenTree::ident(tok::Text::copy(name.substr(colons + 2)), kCallSite));
    }
  }
  TokenStream out;
  out.push(TokenTree::group(Delim::Paren, std::move(list), kCallSite));
  return out;
}

// `#[allow(lints)]` as tokens, every one at the call site.
void push_allow(TokenStream& out, std::initializer_list<const char*> lints) {
  TokenStream meta;
  push_ident(meta, "allow", kCallSite);
  meta.append(lint_list(lints));
  push_punct(out, '#');
  out.push(TokenTree::group(Delim::Bracket, std::move(meta), kCallSite));
}

// The same attribute as a node.
Attribute allow_attr(const char* lint) {
  Attribute allow;
  allow.style = AttrStyle::Outer;
  allow.pound = FixedToken::at(kCallSite);
  allow.bracket = Delimited::at(kCallSite);
  allow.path = Path(Ident("allow", kCallSite));
  allow.tokens = lint_list({lint});
  return allow;
}

// `let mut? NAME = self;`, NAME the receiver's name in the future. The
// `mut` is the receiver's own (`mut self`, `&mut self`), not one inside an
// explicit type (`self: &mut Self`). NAME carries the span of the
// receiver's `self`, its resolution included: the renamed uses in the
// body, which carry the spans of the user's `self` tokens, reach it
// exactly where they would reach the receiver (not from a `self` that a
// macro's caller wrote, for one), wherever the attribute itself is
// written.
void rebind_receiver(const Receiver& r, tok::Text name, TokenStream& out) {
  const Span self_span = r.self_token.span();
  push_ident(out, "let", kCallSite);
  if (r.mutability) push_ident(out, "mut", r.mutability->span());
  out.push(TokenTree::ident(name, self_span));
  push_punct(out, '=');
  push_ident(out, "self", self_span);
  push_punct(out, ';');
}

// The argument's attributes that go with a rebinding, in the order written:
// `#[cfg(...)]`, so that the rebinding exists exactly when the argument
// does, and with `lints` the lint attributes (also behind `cfg_attr`),
// which belong to the binding the body uses: the parameter itself is always
// used by the future. The signature rewrite turns an `#[expect]` left on
// the parameter into an `#[allow]`, so the expectation is fulfilled or not
// here alone. Other attributes stay on the parameter only.
void binding_attrs(const FnArg& arg, bool lints, TokenStream& out) {
  Printer p(out);
  for (const Attribute& attr : arg.attrs) {
    if (attr.style != AttrStyle::Outer) continue;
    if (attr.path.is_ident("cfg") || (lints && lint_attr(attr).levels)) print(p, attr);
  }
}

// Whether the generated `let x = x;` for `arg` needs the lints that the
// method's own attribute silences because of it allowed again: a lint
// level on the argument would otherwise switch them back on there. Not
// after a `forbid`, which no later `allow` may relax; a forbidden clippy
// lint of this kind then reports the generated binding.
bool reallow_rebinding_lints(const FnArg& arg) {
  bool any = false;
  for (const Attribute& attr : arg.attrs) {
    const LintAttr lint = lint_attr(attr);
    if (lint.forbids) return false;
    any = any || lint.levels;
  }
  return any;
}

// `let mut? name = name;`.
void let_same(const std::optional<FixedToken>& mutability, const Ident& name, TokenStream& out) {
  push_ident(out, "let", kCallSite);
  if (mutability) push_ident(out, "mut", mutability->span());
  push_ident(out, name);
  push_punct(out, '=');
  push_ident(out, name);
  push_punct(out, ';');
}

// The statements that move typed argument `index` into the future, or
// nothing for an argument of reference type, which the future borrows
// through and which keeps its pattern in the signature.
//
// As in an `async fn`, the whole argument becomes a local of the future
// before any pattern takes it apart: the parts that the pattern leaves
// unbound (`_`, `..`) and the value that `ref` bindings borrow from stay
// alive until the future completes or is dropped, and all of it drops in
// reverse order of the arguments, each argument's bindings before its
// remaining parts, after the body's own locals.
void rebind_typed(const InputPlan& plan, const FnArgTyped& arg, TokenStream& out) {
  if (plan.kind == InputPlan::Kind::Borrowed) return;
  const auto* id = node_as<PatIdent>(*arg.pat);
  if (plan.kind == InputPlan::Kind::Kept) {
    // The signature keeps the plain name; its `mut` moves in here.
    binding_attrs(arg, true, out);
    if (reallow_rebinding_lints(arg)) {
      push_allow(out, {"clippy::no_effect_underscore_binding", "clippy::shadow_same",
                       "clippy::used_underscore_binding"});
    }
    let_same(id->mutability, id->ident, out);
    return;
  }
  const Ident& positional = plan.positional;
  if (arg.pat->kind == PatKind::Wild) {
    binding_attrs(arg, true, out);
    let_same(std::nullopt, positional, out);
    return;
  }
  // `let mut __argN = PARAM; let PAT = __argN;`, where PARAM is the
  // parameter's name in the signature: the identifier of `ref x` or
  // `x @ SUBPAT`, the positional name for any other pattern. The local is
  // `mut` because `ref mut` bindings in the pattern borrow it mutably.
  binding_attrs(arg, false, out);
  push_ident(out, "let", kCallSite);
  push_ident(out, "mut", kCallSite);
  push_ident(out, positional);
  push_punct(out, '=');
  push_ident(out, id ? id->ident : positional);
  push_punct(out, ';');
  binding_attrs(arg, true, out);
  push_ident(out, "let", kCallSite);
  out.append(to_tokens(*arg.pat));
  push_punct(out, '=');
  push_ident(out, positional);
  push_punct(out, ';');
}

// Whether the receiver is a shared reference bound once: `&self`,
// `&'a self`, `self: &Self`. A copy of it is the same reference, so the
// future uses the receiver itself: the body keeps its `self`, which then
// means, reads and is reported exactly as in the method the user wrote.
bool is_shared_reference(const Receiver& r) {
  if (r.mutability) return false;
  if (!r.ty) return r.reference.has_value();
  const auto* ref = node_as<TypeReference>(*r.ty);
  return ref && !ref->mutability;
}

// The rebinding statements of all inputs, in order. `moved_receiver` is
// set when the receiver is moved in under `receiver_name`.
TokenStream rebindings(const Signature& sig, const std::vector<InputPlan>& plan,
                       tok::Text receiver_name, bool& moved_receiver) {
  TokenStream out;
  for (size_t i = 0; i < sig.inputs.size(); ++i) {
    const FnArg& arg = *sig.inputs[i];
    if (const auto* r = node_as<Receiver>(arg)) {
      if (is_shared_reference(*r)) continue;
      moved_receiver = true;
      rebind_receiver(*r, receiver_name, out);
    } else if (const auto* typed = node_as<FnArgTyped>(arg)) {
      rebind_typed(plan[i], *typed, out);
    } else {
      throw InternalError{"transform_block: unknown argument kind"};
    }
  }
  return out;
}

// The tokens of `ty` with every `impl Trait` in it (`ty` itself included)
// printed as `_` at its `impl` keyword. `ty` is only read.
TokenStream print_with_impl_trait_inferred(const P<Type>& ty) {
  TokenStream out;
  Printer p(out);
  p.set_impl_trait_as_infer(true);
  print(p, *ty);
  return out;
}

// The first and last tokens of `ts`, both resolving at the call site: a
// generated expression placed from one to the other covers the user's text
// in a diagnostic.
struct Ends {
  Span first, last;
};
Ends ends(const TokenStream& ts) {
  if (ts.empty()) return {kCallSite, kCallSite};
  return {ts[0].span.call_site_at(), ts.back().span.call_site_at()};
}

P<Expr> path_expr(std::initializer_list<const char*> segments, Span at) {
  auto e = make_node<ExprPath>();
  e->path.segments.reserve(segments.size());
  for (const char* segment : segments) e->path.segments.push(PathSegment(Ident(segment, at)), at);
  return e;
}

// A statement holding generated tokens; null when there are none.
P<Stmt> tokens_stmt(TokenStream tokens) {
  if (tokens.empty()) return nullptr;
  auto stmt = make_node<StmtTokens>();
  stmt->tokens = std::move(tokens);
  return stmt;
}

// `{ user statements }` as an expression. Its braces carry the whole span
// of the user's body braces, so a block of the wrong type (`-> u8 {}`, or
// a body ending in a statement) is reported at the user's braces, as
// without the attribute. The body's inner attributes and any invisible
// group stay with the function's own block.
P<Expr> user_block(List<P<Stmt>> stmts, Span body_span) {
  auto e = make_node<ExprBlock>();
  e->block.brace = Delimited::at(body_span);
  e->block.stmts = std::move(stmts);
  return e;
}

// `let __ret: TY = { user statements };`, the keyword and punctuation at
// `at`, the name at the call site, where the final `__ret` is.
P<Stmt> let_ret(P<Type> ty, List<P<Stmt>> stmts, Span body_span, Span at) {
  auto pat = make_node<PatType>();
  auto name = make_node<PatIdent>();
  name->ident = Ident("__ret", kCallSite);
  pat->pat = std::move(name);
  pat->colon = FixedToken::at(at);
  pat->ty = std::move(ty);
  auto local = make_node<StmtLocal>();
  local->let_token = FixedToken::at(at);
  local->pat = std::move(pat);
  local->init.emplace();
  local->init->eq_token = FixedToken::at(at);
  local->init->expr = user_block(std::move(stmts), body_span);
  local->semi_token = FixedToken::at(at);
  return local;
}

// Where the future's final `__ret` stands: at the first token of the
// expression the user's statements end in, resolving at the call site as
// its binding does, so that an error about the value the future returns
// (a reference to a local, a lifetime too short) points at the user's tail
// rather than at the attribute. At the call site when they end in a
// statement.
Span user_tail_span(const List<P<Stmt>>& stmts) {
  if (stmts.empty()) return kCallSite;
  const auto* tail = node_as<StmtExpr>(*stmts.back());
  if (!tail || tail->semi) return kCallSite;
  return token_ends(*tail->expr).first.call_site_at();
}

// The future's statements: rebindings, then the user's statements,
// evaluated as the declared return type where one can be written out. The
// generated parts are tokens and nodes built here, never parsed; the
// user's statements move in as parsed.
List<P<Stmt>> future_stmts(const Context& cx, const Signature& sig, TokenStream binds,
                           List<P<Stmt>> stmts, Span body_span) {
  List<P<Stmt>> out;
  if (!sig.output.is_default() && contains_associated_type_impl_trait(cx, sig.output.ty)) {
    // `Self::Out` for `type Out = impl Trait;` cannot be named as the
    // type of a binding: the statements give the future its output alone.
    if (sig.inputs.empty()) return stmts;
    if (P<Stmt> b = tokens_stmt(std::move(binds))) out.push_back(std::move(b));
    auto tail = make_node<StmtExpr>();
    tail->expr = user_block(std::move(stmts), body_span);
    out.push_back(std::move(tail));
    return out;
  }
  // if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<TY> {
  //     #[allow(unreachable_code)] return __ret;
  // }
  // BINDS
  // let __ret: TY = { STATEMENTS };
  // #[allow(unreachable_code)] __ret
  //
  // The prelude's `return` fixes the async block's output type before any
  // user statement is checked, so `return` and `?` in the statements are
  // inferred against the declared type. It never runs. Its `return __ret`
  // stands at the user's return type, where the compiler then says the
  // return type was inferred. A method without a return type has the type
  // `()` at the body's braces: a `return 1;` in it is then reported at the
  // `1`, as without the attribute, and a tail that is not `()` at the tail.
  TokenStream ty;
  if (sig.output.is_default()) {
    ty.push(TokenTree::group(Delim::Paren, TokenStream(), body_span));
  } else {
    ty = print_with_impl_trait_inferred(sig.output.ty);
  }
  const Ends at = ends(ty);
  TokenStream prelude;
  // `if let` 2, the two paths 12 each, `(__ret)` 1, `=` 1, `::<` 3, `>`
  // 1, the braces 1: 33 tokens besides the type and the bindings.
  prelude.reserve(33 + ty.size() + binds.size());
  push_ident(prelude, "if", kCallSite);
  push_ident(prelude, "let", kCallSite);
  push_path(prelude, {"core", "option", "Option", "Some"}, true, kCallSite);
  {
    TokenStream name;
    push_ident(name, "__ret", kCallSite);
    prelude.push(TokenTree::group(Delim::Paren, std::move(name), kCallSite));
  }
  push_punct(prelude, '=');
  push_path(prelude, {"core", "option", "Option", "None"}, true, kCallSite);
  // The turbofish as the printer spells it: `::` (a joint `:`, an alone
  // one), then an alone `<`.
  prelude.push(TokenTree::punct(':', Spacing::Joint, kCallSite));
  prelude.push(TokenTree::punct(':', Spacing::Alone, kCallSite));
  push_punct(prelude, '<');
  prelude.append(ty);
  push_punct(prelude, '>');
  {
    TokenStream then;
    push_allow(then, {"unreachable_code"});
    then.push(TokenTree::ident("return", at.first));
    then.push(TokenTree::ident("__ret", at.last));
    push_punct(then, ';');
    prelude.push(TokenTree::group(Delim::Brace, std::move(then), kCallSite));
  }
  prelude.append(std::move(binds));
  out.push_back(tokens_stmt(std::move(prelude)));

  auto ret_ty = make_node<TypeTokens>();
  ret_ty->tokens = std::move(ty);
  // Without a return type the binding is at the body's braces, where the
  // compiler reports a tail that is not `()`.
  const Span let_at = sig.output.is_default() ? body_span : kCallSite;
  const Span tail_at = user_tail_span(stmts);
  out.push_back(let_ret(std::move(ret_ty), std::move(stmts), body_span, let_at));

  auto tail = make_node<StmtExpr>();
  tail->expr = path_expr({"__ret"}, tail_at);
  tail->expr->attrs.push_back(allow_attr("unreachable_code"));
  out.push_back(std::move(tail));
  return out;
}

// Sets `found` at a type path `Self::Name` (no qualified self, exactly two
// segments, generic arguments ignored) whose `Name` is one of the impl
// block's `impl Trait` associated types.
class AssociatedTypeImplTraits : public Visit {
 public:
  explicit AssociatedTypeImplTraits(const Context& cx) : cx_(cx) {}
  bool found = false;

  void visit_type_path(const TypePath& node) override {
    const Path& path = node.path;
    if (!node.qself && path.segments.size() == 2 && path.segments[0].ident.is("Self") &&
        cx_.has_impl_trait_assoc_type(path.segments[1].ident.text)) {
      found = true;
    }
    walk_type_path(*this, node);
  }

 private:
  const Context& cx_;
};

// Replaces each `impl Trait` type by `_` at its `impl` keyword, without
// looking into the replaced bounds.
class ReplaceImplTraitWithInfer : public VisitMut {
 public:
  void visit_type(P<Type>& slot) override {
    if (const auto* impl = node_as<TypeImplTrait>(*slot)) {
      auto infer = make_node<TypeInfer>();
      infer->underscore_token = FixedToken::at(impl->impl_token.span());
      slot = std::move(infer);
      return;
    }
    walk_type(*this, slot);
  }
};

}  // namespace
}  // namespace kestrel::body_detail

namespace kestrel {

void transform_block(const Context& cx, const syntax::Signature& sig, syntax::Block& block) {
  transform_block(cx, sig, plan_inputs(sig), block);
}

void transform_block(const Context& cx, const syntax::Signature& sig,
                     const std::vector<InputPlan>& plan, syntax::Block& block) {
  using namespace body_detail;
  if (plan.size() != sig.inputs.size()) {
    throw InternalError{"transform_block: the plan does not match the inputs"};
  }
  bool moved_receiver = false;
  ReplaceSelf rename;
  TokenStream binds = rebindings(sig, plan, rename.name().text(), moved_receiver);
  if (moved_receiver) {
    rename.note_signature(sig);
    rename.visit_block(block);
    rename.settle();
  }

  // Box::pin(async move { FUTURE STATEMENTS }), every generated token at the
  // span of the user's body braces.
  const Span body_span = block.brace.span;
  auto future = make_node<ExprAsync>();
  future->async_token = FixedToken::at(body_span);
  future->capture = FixedToken::at(body_span);
  future->block.brace = Delimited::at(body_span);
  future->block.stmts = future_stmts(cx, sig, std::move(binds), std::move(block.stmts), body_span);
  auto call = make_node<ExprCall>();
  call->func = path_expr({"Box", "pin"}, body_span);
  call->paren = Delimited::at(body_span);
  call->args.push(std::move(future));
  auto stmt = make_node<StmtExpr>();
  stmt->expr = std::move(call);
  block.stmts.clear();
  block.stmts.push_back(std::move(stmt));
}

bool contains_associated_type_impl_trait(const Context& cx, const syntax::P<syntax::Type>& ty) {
  if (cx.kind != Context::Kind::Impl) return false;
  body_detail::AssociatedTypeImplTraits visitor(cx);
  visitor.visit_type(*ty);
  return visitor.found;
}

void replace_impl_trait_with_infer(syntax::P<syntax::Type>& ty) {
  body_detail::ReplaceImplTraitWithInfer visitor;
  visitor.visit_type(ty);
}

}  // namespace kestrel
