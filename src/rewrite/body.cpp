// The body rewrite: statements that move the receiver and the owned
// arguments into the future, the result binding with its type, and the
// `Box::pin(async move { ... })` around them.
#include "rewrite/body.hpp"

#include <optional>
#include <string>
#include <utility>

#include "rewrite/lint_attrs.hpp"
#include "rewrite/context.hpp"
#include "base/error.hpp"
#include "rewrite/quote.hpp"
#include "rewrite/self_rename.hpp"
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

// `let mut? __self = self;`. The `mut` is the receiver's own (`mut self`,
// `&mut self`), not one inside an explicit type (`self: &mut Self`). Both
// names are located at the receiver's `self`; `__self` resolves at the
// mixed site, like every renamed use in the body, so those uses reach this
// binding and no `__self` the user writes does.
void rebind_receiver(const Receiver& r, TokenStream& out) {
  const Span self_span = r.self_token.span();
  push_ident(out, "let", kCallSite);
  if (r.mutability) push_ident(out, "mut", r.mutability->span());
  push_ident(out, "__self", self_span.mixed_site_at());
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
void let_same(const std::optional<Tok>& mutability, const Ident& name, TokenStream& out) {
  push_ident(out, "let", kCallSite);
  if (mutability) push_ident(out, "mut", mutability->span());
  push_ident(out, name);
  push_punct(out, '=');
  push_ident(out, name);
  push_punct(out, ';');
}

// True for `x` and `mut x`: a pattern that binds the whole argument by
// value, so that one `let` both moves it into the future and names it.
bool binds_whole_by_value(const PatIdent& id) { return !id.by_ref && !id.subpat; }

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
void rebind_typed(size_t index, const FnArgTyped& arg, TokenStream& out) {
  if (arg.ty->kind == TypeKind::Reference) return;
  const auto* id = node_as<PatIdent>(*arg.pat);
  if (id && binds_whole_by_value(*id)) {
    // The signature keeps the plain name; its `mut` moves in here.
    binding_attrs(arg, true, out);
    if (reallow_rebinding_lints(arg)) {
      out.append(
          quote("#[allow(clippy::no_effect_underscore_binding, clippy::shadow_same, "
                "clippy::used_underscore_binding)]"));
    }
    let_same(id->mutability, id->ident, out);
    return;
  }
  const Ident positional = positional_arg(index, *arg.pat);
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

// The rebinding statements of all inputs, in order.
TokenStream rebindings(const Signature& sig, bool& has_receiver) {
  TokenStream out;
  for (size_t i = 0; i < sig.inputs.size(); ++i) {
    const FnArg& arg = *sig.inputs[i];
    if (const auto* r = node_as<Receiver>(arg)) {
      has_receiver = true;
      rebind_receiver(*r, out);
    } else if (const auto* typed = node_as<FnArgTyped>(arg)) {
      rebind_typed(i, *typed, out);
    } else {
      throw InternalError{"transform_block: unknown argument kind"};
    }
  }
  return out;
}

// A separate copy of the declared return type, to be changed without
// touching the signature.
P<Type> copy_type(const Type& ty) {
  try {
    return parse_all(to_tokens(ty), kCallSite, parse_type);
  } catch (const Error& err) {
    throw InternalError{"transform_block: the return type does not parse back: " + err.message};
  }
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

// The future's block: rebindings, then the statements, evaluated as the
// declared return type where one can be written out. `stmts` stands for the
// user's statements: transform_block puts them in its place after parsing.
// The group that holds them carries the span of the user's body braces, so
// a block of the wrong type (`-> u8 {}`, or a body ending in a statement) is
// reported at the user's braces, as without the attribute.
TokenStream future_body(const Context& cx, const Signature& sig, const TokenStream& binds,
                        TokenStream stmts, Span body_span) {
  TokenTree block = TokenTree::group(Delim::Brace, std::move(stmts), body_span);
  if (sig.output.is_default()) {
    // The statements must evaluate to `()`. Binding them with that type,
    // rather than matching them against the pattern `()`, makes the
    // compiler check the tail against `()` and report a wrongly typed tail
    // at the tail itself.
    TokenStream out = binds;
    out.append(
        quote("let __ret: () = #block;", {{"block", TokenStream({std::move(block)})}}, body_span));
    return out;
  }
  P<Type> ret = copy_type(*sig.output.ty);
  if (contains_associated_type_impl_trait(cx, ret)) {
    // `Self::Out` for `type Out = impl Trait;` cannot be named as the
    // type of a binding: the statements give the future its output alone.
    if (sig.inputs.empty()) return std::move(*block.stream);
    TokenStream out = binds;
    out.push(std::move(block));
    return out;
  }
  // The prelude's `return` fixes the async block's output type before any
  // user statement is checked, so `return` and `?` in the statements are
  // inferred against the declared type. It never runs. Its `return __ret`
  // stands at the user's return type, where the compiler then says the
  // return type was inferred.
  replace_impl_trait_with_infer(ret);
  const TokenStream ty = to_tokens(*ret);
  const Ends at = ends(ty);
  TokenStream ret_expr;
  ret_expr.push(TokenTree::ident("return", at.first));
  ret_expr.push(TokenTree::ident("__ret", at.last));
  return quote(
      "if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<#ty> {\n"
      "    #[allow(unreachable_code)] #ret_expr;\n"
      "}\n"
      "#binds\n"
      "let __ret: #ty = #block;\n"
      "#[allow(unreachable_code)] __ret",
      {{"ty", ty},
       {"ret_expr", std::move(ret_expr)},
       {"binds", binds},
       {"block", TokenStream({std::move(block)})}});
}

// The identifier that holds the place of the user's statements in the
// generated body. Generated code only: no user token reaches the parse that
// looks for it.
constexpr const char* kStatementsMark = "__kestrel_statements";

// Finds the block whose only statement is the mark.
class FindStatementsMark : public VisitMut {
 public:
  Block* found = nullptr;

  void visit_block(Block& block) override {
    if (found) return;
    if (block.stmts.size() == 1) {
      if (const auto* stmt = node_as<StmtExpr>(*block.stmts[0])) {
        const auto* path = stmt->expr ? node_as<ExprPath>(*stmt->expr) : nullptr;
        if (path && !stmt->semi && !path->qself && path->path.is_ident(kStatementsMark)) {
          found = &block;
          return;
        }
      }
    }
    walk_block(*this, block);
  }
};

// Sets `found` at a type path `Self::Name` (no qualified self, exactly two
// segments, generic arguments ignored) whose `Name` is one of the impl
// block's `impl Trait` associated types.
class AssociatedTypeImplTraits : public VisitMut {
 public:
  explicit AssociatedTypeImplTraits(const Context& cx) : cx_(cx) {}
  bool found = false;

  void visit_type_path(TypePath& node) override {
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
      auto infer = std::make_unique<TypeInfer>();
      infer->underscore_token = Tok::at(impl->impl_token.span());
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
  using namespace body_detail;
  bool has_receiver = false;
  const TokenStream binds = rebindings(sig, has_receiver);
  if (has_receiver) {
    ReplaceSelf rename;
    rename.visit_block(block);
  }

  // The generated body is parsed with a mark in place of the statements,
  // which then move into it as parsed: they are neither printed nor parsed
  // a second time.
  TokenStream mark;
  mark.push(TokenTree::ident(kStatementsMark, kCallSite));
  const Span body_span = block.brace.span;
  TokenStream body = future_body(cx, sig, binds, std::move(mark), body_span);
  TokenStream wrapped =
      quote("Box::pin(async move { #body })", {{"body", std::move(body)}}, body_span);

  std::vector<P<Stmt>> generated;
  try {
    generated = parse_all(wrapped, kCallSite, parse_block_stmts);
  } catch (const Error& err) {
    throw InternalError{"transform_block: the generated body does not parse: " + err.message};
  }
  FindStatementsMark finder;
  for (P<Stmt>& stmt : generated) finder.visit_stmt(stmt);
  if (!finder.found) throw InternalError{"transform_block: the statements' place is lost"};
  finder.found->stmts = std::move(block.stmts);
  block.stmts = std::move(generated);
}

bool contains_associated_type_impl_trait(const Context& cx, syntax::P<syntax::Type>& ty) {
  if (cx.kind != Context::Kind::Impl) return false;
  body_detail::AssociatedTypeImplTraits visitor(cx);
  visitor.visit_type(ty);
  return visitor.found;
}

void replace_impl_trait_with_infer(syntax::P<syntax::Type>& ty) {
  body_detail::ReplaceImplTraitWithInfer visitor;
  visitor.visit_type(ty);
}

}  // namespace kestrel
