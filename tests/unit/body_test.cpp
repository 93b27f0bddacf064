// The body rewrite: the future's block for each kind of input and return
// type, the spans of the tokens it creates, and the two type walkers.
#include "rewrite/body.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rewrite/annotated_item.hpp"
#include "rewrite/context.hpp"
#include "rewrite/expand.hpp"
#include "support/source_testing.hpp"
#include "support/token_testing.hpp"
#include "syntax/tree.hpp"
#include "token/lexer.hpp"
#include "token/print.hpp"
#include "token/source_map.hpp"

namespace kestrel {
namespace {

using namespace syntax;
using tok::TokenStream;
using tok::TokenTree;

using tok::Source;

// The annotated item, its context as the expansion makes it, and its first
// `async fn` with a body.
struct Parsed {
  AnnotatedItem item;
  std::vector<std::string> assoc;
  Context cx{Context::Kind::Trait};
  Signature* sig = nullptr;
  Block* body = nullptr;

  explicit Parsed(const TokenStream& tokens) : item(parse_annotated_item(tokens)) {
    if (item.trait_def) {
      cx = Context::of_trait(*item.trait_def, false);
      for (auto& m : item.trait_def->items) {
        auto* fn = node_as<TraitItemFn>(*m);
        if (fn && fn->default_body) {
          sig = &fn->sig;
          body = fn->default_body.get();
          break;
        }
      }
    } else {
      assoc = impl_trait_assoc_types(*item.impl_block);
      cx = Context::of_impl(*item.impl_block, assoc, false);
      for (auto& m : item.impl_block->items) {
        if (auto* fn = node_as<ImplItemFn>(*m)) {
          sig = &fn->sig;
          body = fn->block.get();
          break;
        }
      }
    }
  }

  TokenStream rewrite() {
    transform_block(cx, *sig, *body);
    return to_tokens(*body);
  }
};

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
}

// The whole rewritten body around the future's block `inner`, in which
// `PRELUDE(T)` stands for the statement that fixes the output type, `RET`
// for the final `#[allow(unreachable_code)] __ret` and `REALLOW` for the
// clippy lints allowed again on a `let x = x;` under the user's levels.
std::string whole_body(std::string inner) {
  for (size_t at; (at = inner.find("PRELUDE(")) != std::string::npos;) {
    const size_t open = at + 8;
    size_t close = open;
    for (int depth = 1; close < inner.size(); ++close) {
      if (inner[close] == '(') ++depth;
      if (inner[close] == ')' && --depth == 0) break;
    }
    const std::string ty = inner.substr(open, close - open);
    inner.replace(at, close + 1 - at,
                  "if let ::core::option::Option::Some(__ret) = "
                  "::core::option::Option::None::<" +
                      ty + "> { #[allow(unreachable_code)] return __ret; }");
  }
  replace_all(inner, "RET", "#[allow(unreachable_code)] __ret");
  replace_all(inner, "REALLOW",
              "#[allow(clippy::no_effect_underscore_binding, clippy::shadow_same, "
              "clippy::used_underscore_binding)]");
  return "{ Box::pin(async move { " + inner + " }) }";
}

struct BodyCase {
  const char* name;
  const char* item;      // holds one `async fn` with a body
  const char* expected;  // the future's block (see whole_body)
};

void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.item; }

class BodyTable : public ::testing::TestWithParam<BodyCase> {};

TEST_P(BodyTable, BuildsTheFuturesBlock) {
  const BodyCase& c = GetParam();
  Parsed p(tok::lex_text(c.item));
  ASSERT_NE(p.body, nullptr);
  const TokenStream sig_before = to_tokens(*p.sig);
  EXPECT_TOKENS(p.rewrite(), whole_body(c.expected));
  // The signature is read, never changed.
  EXPECT_TRUE(tok::same_tokens(to_tokens(*p.sig), sig_before));
}

const BodyCase kBodyCases[] = {
    // The three shapes of the future's block.
    {"trait_default", "trait T { async fn f(&self, x: u8) -> u8 { x } }",
     "PRELUDE(u8) let x = x; let __ret: u8 = { x }; RET"},
    {"impl_method", "impl T for S { async fn f(&self, x: u8) -> u8 { x } }",
     "PRELUDE(u8) let x = x; let __ret: u8 = { x }; RET"},
    {"no_return_type", "trait T { async fn n(&self) { self.run().await; } }",
     "PRELUDE(()) let __ret: () = { self.run().await; }; RET"},
    {"no_inputs_no_return_type", "trait T { async fn n() {} }",
     "PRELUDE(()) let __ret: () = { }; RET"},
    {"explicit_unit_return", "trait T { async fn n() -> () {} }",
     "PRELUDE(()) let __ret: () = { }; RET"},
    {"impl_trait_assoc_type",
     "impl T for S { type Out = impl Display; async fn o(&self) -> Self::Out { 1 } }", "{ 1 }"},
    {"impl_trait_assoc_type_declared_after",
     "impl T for S { async fn o(&self) -> Self::Out { 1 } type Out = impl Display; }", "{ 1 }"},
    {"impl_trait_assoc_type_no_inputs",
     "impl T for S { type Out = impl Display; async fn p() -> Self::Out { let a = 1; a } }",
     "let a = 1; a"},
    {"impl_trait_assoc_type_reference_input_only",
     "impl T for S { type Out = impl Display; async fn p(x: &u8) -> Self::Out { *x } }", "{ *x }"},
    {"impl_trait_assoc_type_inside_result",
     "impl T for S { type Out = impl Display; async fn p(x: u8) -> Result<Self::Out, E> { Ok(x) } "
     "}",
     "let x = x; { Ok(x) }"},
    {"boxed_impl_assoc_type_is_nameable",
     "impl T for S { type Out = Box<impl Display>; async fn o(&self) -> Self::Out { x } }",
     "PRELUDE(Self::Out) let __ret: Self::Out = { x }; RET"},
    {"assoc_type_in_trait_is_nameable",
     "trait T { type Out; async fn o(&self) -> Self::Out { x } }",
     "PRELUDE(Self::Out) let __ret: Self::Out = { x }; RET"},

    // Return types with `impl Trait` in them.
    {"impl_return", "trait T { async fn d(&self) -> impl Display { 1 } }",
     "PRELUDE(_) let __ret: _ = { 1 }; RET"},
    {"impl_nested_in_return", "trait T { async fn d() -> Vec<impl Display> { v } }",
     "PRELUDE(Vec<_>) let __ret: Vec<_> = { v }; RET"},
    {"impl_in_tuple_return", "trait T { async fn d() -> (impl A, u8, impl B) { v } }",
     "PRELUDE((_, u8, _)) let __ret: (_, u8, _) = { v }; RET"},

    // The receiver in each form.
    {"mut_ref_self", "trait T { async fn f(&mut self) {} }",
     "PRELUDE(()) let mut __self = self; let __ret: () = { }; RET"},
    {"lifetime_mut_ref_self", "trait T { async fn f(&'a mut self) {} }",
     "PRELUDE(()) let mut __self = self; let __ret: () = { }; RET"},
    {"value_self", "trait T { async fn f(self) {} }",
     "PRELUDE(()) let __self = self; let __ret: () = { }; RET"},
    {"mut_value_self", "trait T { async fn f(mut self) {} }",
     "PRELUDE(()) let mut __self = self; let __ret: () = { }; RET"},
    {"box_self", "trait T { async fn f(self: Box<Self>) {} }",
     "PRELUDE(()) let __self = self; let __ret: () = { }; RET"},
    {"mut_box_self", "trait T { async fn f(mut self: Box<Self>) {} }",
     "PRELUDE(()) let mut __self = self; let __ret: () = { }; RET"},
    // The `mut` belongs to the type, not to the binding.
    {"typed_mut_ref_self", "trait T { async fn f(self: &mut Self) {} }",
     "PRELUDE(()) let __self = self; let __ret: () = { }; RET"},
    {"receiver_attrs_dropped", "trait T { async fn f(#[cfg(test)] &self) {} }",
     "PRELUDE(()) let __ret: () = { }; RET"},

    // Typed arguments by pattern.
    {"mut_ident", "trait T { async fn h(&self, mut x: u8) {} }",
     "PRELUDE(()) let mut x = x; let __ret: () = { }; RET"},
    // `ref` and `@` bind on a local that holds the whole argument, named
    // positionally; the signature keeps the plain name.
    {"ref_ident", "trait T { async fn h(ref x: String) {} }",
     "PRELUDE(()) let mut __arg0 = x; let ref x = __arg0; let __ret: () = { }; RET"},
    {"ref_mut_ident", "trait T { async fn h(&self, ref mut x: String) {} }",
     "PRELUDE(()) let mut __arg1 = x; let ref mut x = __arg1; let __ret: () = { }; RET"},
    {"ident_with_subpattern", "trait T { async fn h(mut x @ (a, b): (u8, u8)) {} }",
     "PRELUDE(()) let mut __arg0 = x; let mut x @ (a, b) = __arg0; let __ret: () = { }; RET"},
    {"ref_ident_with_subpattern", "trait T { async fn h(ref x @ P { ref y, .. }: P) {} }",
     "PRELUDE(()) let mut __arg0 = x; let ref x @ P { ref y, .. } = __arg0; let __ret: () = { }; "
     "RET"},
    {"wildcard_counts_receiver", "trait T { async fn w(&self, a: u8, _: u8) {} }",
     "PRELUDE(()) let a = a; let __arg2 = __arg2; let __ret: () = { }; RET"},
    {"wildcard_without_receiver", "trait T { async fn w(_: u8) {} }",
     "PRELUDE(()) let __arg0 = __arg0; let __ret: () = { }; RET"},
    {"tuple_pattern", "trait T { async fn t(&mut self, (a, b): (u8, u8)) -> u8 { a + b } }",
     "PRELUDE(u8) let mut __self = self; let mut __arg1 = __arg1; let (a, b) = __arg1; "
     "let __ret: u8 = { a + b }; RET"},
    // The whole argument is a local of the future before the pattern takes
    // it apart, so what the pattern leaves unbound lives as long as it.
    {"struct_pattern", "trait T { async fn t(P { x, y: mut z, .. }: P) {} }",
     "PRELUDE(()) let mut __arg0 = __arg0; let P { x, y: mut z, .. } = __arg0; let __ret: () = { "
     "}; RET"},
    {"nested_wildcards", "trait T { async fn t((a, (_, [_, ref mut b])): (G, (G, [G; 2]))) {} }",
     "PRELUDE(()) let mut __arg0 = __arg0; let (a, (_, [_, ref mut b])) = __arg0; let __ret: () = "
     "{ }; RET"},
    {"slice_pattern", "trait T { async fn t(a: u8, [b, c]: [u8; 2]) {} }",
     "PRELUDE(()) let a = a; let mut __arg1 = __arg1; let [b, c] = __arg1; let __ret: () = { }; "
     "RET"},
    {"tuple_struct_pattern", "trait T { async fn t(W(v): W) {} }",
     "PRELUDE(()) let mut __arg0 = __arg0; let W(v) = __arg0; let __ret: () = { }; RET"},
    {"several_patterns_in_order", "trait T { async fn t((a, _): (G, G), _: G, W(b): W) {} }",
     "PRELUDE(()) let mut __arg0 = __arg0; let (a, _) = __arg0; let __arg1 = __arg1; let mut "
     "__arg2 = __arg2; let W(b) = __arg2; let __ret: () = { }; RET"},

    // Which types are moved in: only a reference written as the type itself
    // is not.
    {"reference_args_not_rebound",
     "trait T { async fn r(&self, s: &str, v: &mut Vec<u8>, (a, b): &(u8, u8), &c: &u8) -> usize "
     "{ s.len() } }",
     "PRELUDE(usize) let __ret: usize = { s.len() }; RET"},
    {"reference_inside_type_rebound", "trait T { async fn r(x: Option<&u8>, y: (&u8)) {} }",
     "PRELUDE(()) let x = x; let y = y; let __ret: () = { }; RET"},

    // Attributes on arguments: `cfg` and the lint levels go with the binding
    // that the body uses, in the order written; lint levels are followed by
    // REALLOW on a `let x = x;`, except after a `forbid`.
    {"cfg_kept", "trait T { async fn c(#[cfg(feature = \"a\")] x: u8) {} }",
     "PRELUDE(()) #[cfg(feature = \"a\")] let x = x; let __ret: () = { }; RET"},
    {"lints_and_cfg_kept",
     "trait T { async fn c(#[allow(unused)] #[cfg(test)] "
     "#[expect(clippy::pedantic, reason = \"r\")] #[cfg(unix)] mut x: u8) {} }",
     "PRELUDE(()) #[allow(unused)] #[cfg(test)] #[expect(clippy::pedantic, reason = \"r\")] "
     "#[cfg(unix)] REALLOW let mut x = x; let __ret: () = { }; RET"},
    {"every_lint_level",
     "trait T { async fn c(#[warn(a)] #[deny(b)] x: u8, #[expect(c)] y: u8) {} }",
     "PRELUDE(()) #[warn(a)] #[deny(b)] REALLOW let x = x; #[expect(c)] REALLOW let y = y; let "
     "__ret: () = { }; RET"},
    {"no_reallow_after_forbid", "trait T { async fn c(#[forbid(unused)] #[allow(a)] x: u8) {} }",
     "PRELUDE(()) #[forbid(unused)] #[allow(a)] let x = x; let __ret: () = { }; RET"},
    {"cfg_attr_with_lints_kept",
     "trait T { async fn c(#[cfg_attr(test, allow(a), expect(b))] x: u8, "
     "#[cfg_attr(test, forbid(c))] y: u8) {} }",
     "PRELUDE(()) #[cfg_attr(test, allow(a), expect(b))] REALLOW let x = x; #[cfg_attr(test, "
     "forbid(c))] let y = y; let __ret: () = { }; RET"},
    {"other_attrs_not_kept",
     "trait T { async fn c(#[cfg_attr(test, allow(unused), helper)] #[helper] #[clippy::x] x: u8) "
     "{} }",
     "PRELUDE(()) let x = x; let __ret: () = { }; RET"},
    // The local that holds the whole argument takes only `cfg`.
    {"attrs_on_pattern_arg",
     "trait T { async fn c(#[cfg(test)] #[expect(unused_variables)] (a, b): (u8, u8)) {} }",
     "PRELUDE(()) #[cfg(test)] let mut __arg0 = __arg0; #[cfg(test)] #[expect(unused_variables)] "
     "let (a, b) = __arg0; let __ret: () = { }; RET"},
    {"attrs_on_ref_arg", "trait T { async fn c(#[deny(unused)] ref x: u8) {} }",
     "PRELUDE(()) let mut __arg0 = x; #[deny(unused)] let ref x = __arg0; let __ret: () = { }; "
     "RET"},
    {"attrs_on_wildcard", "trait T { async fn c(#[cfg(test)] #[allow(unused)] _: u8) {} }",
     "PRELUDE(()) #[cfg(test)] #[allow(unused)] let __arg0 = __arg0; let __ret: () = { }; RET"},
    {"attrs_on_reference_arg", "trait T { async fn c(#[cfg(test)] #[expect(unused)] x: &u8) {} }",
     "PRELUDE(()) let __ret: () = { }; RET"},

    // Renaming of the receiver in the statements.
    {"self_renamed", "trait T { async fn f(&mut self) -> u8 { let n = self.len(); m!(self); n } }",
     "PRELUDE(u8) let mut __self = self; let __ret: u8 = { let n = __self.len(); m!(__self); n }; "
     "RET"},
    // A shared reference is used as it is: `self` stays the user's token.
    {"shared_self_kept", "trait T { async fn f(&self) -> u8 { let n = self.len(); m!(self); n } }",
     "PRELUDE(u8) let __ret: u8 = { let n = self.len(); m!(self); n }; RET"},
    // The receiver's name is one the method does not use.
    {"receiver_name_skips_users",
     "trait T { async fn f(self, __self: u8) -> u8 { m!(__self1); self.g(__self) } }",
     "PRELUDE(u8) let __self2 = self; let __self = __self; let __ret: u8 = { m!(__self1); "
     "__self2.g(__self) }; RET"},
    {"no_receiver_no_renaming", "trait T { async fn g(x: u8) -> u8 { m!(self) } }",
     "PRELUDE(u8) let x = x; let __ret: u8 = { m!(self) }; RET"},

    // Diverging and early-returning bodies keep their statements as they are.
    {"diverging", "trait T { async fn l(&self) -> u8 { loop {} } }",
     "PRELUDE(u8) let __ret: u8 = { loop {} }; RET"},
    {"early_return", "trait T { async fn e(x: u8) -> u8 { if x > 1 { return 1; } x } }",
     "PRELUDE(u8) let x = x; let __ret: u8 = { if x > 1 { return 1; } x }; RET"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BodyTable, ::testing::ValuesIn(kBodyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The first token tree of `ts` (at any depth, depth first) that satisfies
// `pred`, or nullptr.
template <class Pred>
const TokenTree* find(const TokenStream& ts, Pred pred) {
  for (const TokenTree& t : ts) {
    if (pred(t)) return &t;
    if (t.is_group()) {
      if (const TokenTree* inner = find(*t.stream(), pred)) return inner;
    }
  }
  return nullptr;
}

// The `n`th identifier `text` of `ts` in source order (depth first).
const TokenTree* nth_ident(const TokenStream& ts, const std::string& text, int n) {
  int seen = 0;
  return find(ts,
              [&](const TokenTree& t) { return t.is_ident() && t.text() == text && seen++ == n; });
}

TEST(BodySpans, GeneratedTokensCarryTheirNamedSpans) {
  // Columns: `self` 22, `(a, b)` 28, `x` 46, `impl` 56, the body's `{` 69.
  Source src(
      "trait T { async fn f(self, (a, b): (u8, u8), x: u8) -> impl Display {\n"
      "    self.g()\n"
      "} }");
  Parsed p(src.tokens);
  const TokenStream body = p.rewrite();
  ASSERT_EQ(body.size(), 1u);
  ASSERT_TRUE(body[0].is_group(Delim::Brace));
  // The block keeps its own braces.
  EXPECT_EQ(src.where(body[0].span), "1:69");
  const TokenStream& stmts = *body[0].stream();

  // `Box::pin(async move { ... })` at the body's span.
  ASSERT_EQ(stmts.size(), 5u);
  for (size_t i = 0; i < stmts.size(); ++i) EXPECT_EQ(src.where(stmts[i].span), "1:69") << i;
  const TokenStream& call = *stmts[4].stream();
  ASSERT_EQ(call.size(), 3u);
  for (size_t i = 0; i < call.size(); ++i) EXPECT_EQ(src.where(call[i].span), "1:69") << i;
  const TokenStream& fut = *call[2].stream();

  // The prelude is at the call site; the `_` standing for `impl Display`
  // carries the span of its `impl`. Its `return __ret` stands at the return
  // type, from its first token to its last, resolving at the call site.
  EXPECT_EQ(src.where(fut[0].span), "call site");  // if
  const TokenTree* infer =
      find(fut, [](const TokenTree& t) { return t.is_ident() && t.text() == "_"; });
  ASSERT_NE(infer, nullptr);
  EXPECT_EQ(src.where(infer->span), "1:56");
  EXPECT_EQ(src.where(nth_ident(fut, "return", 0)->span), "1:56 call");
  EXPECT_EQ(src.where(nth_ident(fut, "__ret", 1)->span), "1:56 call");
  EXPECT_EQ(src.where(nth_ident(fut, "__ret", 0)->span), "call site");  // Some(__ret)

  // `let __ret: _ = { ... };`: the group holding the statements carries the
  // span of the user's body braces, the rest is at the call site.
  size_t let_ret = 0;
  while (let_ret + 5 < fut.size() &&
         !(fut[let_ret].is_keyword("let") && fut[let_ret + 1].is_keyword("__ret"))) {
    ++let_ret;
  }
  ASSERT_LT(let_ret + 5, fut.size());
  EXPECT_EQ(src.where(fut[let_ret + 1].span), "call site");
  ASSERT_TRUE(fut[let_ret + 5].is_group(Delim::Brace));  // __ret : _ = { ... }
  EXPECT_EQ(src.where(fut[let_ret + 5].span), "1:69");

  // `let __self = self;`: `let` and `=` at the call site, both names at the
  // receiver's `self` and resolving there, as the user's `self` does.
  const TokenTree* let_self = nth_ident(fut, "__self", 0);
  ASSERT_NE(let_self, nullptr);
  EXPECT_EQ(src.where(let_self->span), "1:22");
  EXPECT_EQ(src.where(nth_ident(fut, "self", 0)->span), "1:22");

  // The positional name points at the pattern's first token, mixed site,
  // in `let mut __arg1 = __arg1; let (a, b) = __arg1;`; that `mut` is
  // generated.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(src.where(nth_ident(fut, "__arg1", i)->span), "1:28 mixed");
  EXPECT_EQ(src.where(nth_ident(fut, "mut", 0)->span), "call site");
  // The pattern and the plain argument keep their own spans.
  EXPECT_EQ(src.where(nth_ident(fut, "a", 0)->span), "1:29");
  EXPECT_EQ(src.where(nth_ident(fut, "x", 0)->span), "1:46");
  EXPECT_EQ(src.where(nth_ident(fut, "x", 1)->span), "1:46");
  EXPECT_EQ(src.where(nth_ident(fut, "let", 1)->span), "call site");

  // The renamed use carries the span of the `self` it replaces.
  EXPECT_EQ(src.where(nth_ident(fut, "__self", 1)->span), "2:5");
  EXPECT_EQ(nth_ident(fut, "self", 1), nullptr);
}

TEST(BodySpans, UnitBindingCarriesTheBodySpan) {
  Source src("trait T { async fn n(x: u8) { f(x); } }");
  Parsed p(src.tokens);
  const TokenStream body = p.rewrite();
  const TokenStream& fut = *(*(*body[0].stream())[4].stream())[2].stream();
  // The prelude's `None::<()>` and `let __ret : ( ) = { ... } ;` but its
  // name carry the body's span, the rest of the prelude the call site.
  EXPECT_EQ(src.where(fut[0].span), "call site");
  const TokenTree* unit = find(
      fut, [](const TokenTree& t) { return t.is_group(tok::Delim::Paren) && t.stream()->empty(); });
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(src.where(unit->span), "1:29");
  size_t at = 0;
  while (at + 7 < fut.size() && !(fut[at].is_keyword("let") && fut[at + 1].text() == "__ret")) ++at;
  ASSERT_LT(at + 7, fut.size());
  for (size_t i = at; i < at + 7; ++i) {
    // The name is at the call site, as the final `__ret` that reads it.
    EXPECT_EQ(src.where(fut[i].span), i == at + 1 ? "call site" : "1:29") << i;
  }
  EXPECT_EQ(src.where(fut[at + 3].open()), "1:29");
  EXPECT_TRUE(fut[at + 5].is_group(Delim::Brace));
  EXPECT_EQ(src.where(fut[at + 5].close()), "1:29");
}

TEST(BodyRewrite, InnerAttributesStayOnTheOuterBlock) {
  Parsed p(tok::lex_text("trait T { async fn f(&self) { #![allow(unused)] let a = 1; } }"));
  EXPECT_TOKENS(
      p.rewrite(),
      "{ #![allow(unused)] Box::pin(async move { if let ::core::option::Option::Some(__ret) = "
      "::core::option::Option::None::<()> { #[allow(unreachable_code)] return __ret; } "
      "let __ret: () = { let a = 1; }; #[allow(unreachable_code)] __ret }) }");
}

TEST(BodyRewrite, RewrittenBodyIsOneTailExpression) {
  Parsed p(tok::lex_text("trait T { async fn f(&self) -> u8 { let a = 1; a } }"));
  transform_block(p.cx, *p.sig, *p.body);
  ASSERT_EQ(p.body->stmts.size(), 1u);
  const auto* tail = node_as<StmtExpr>(*p.body->stmts[0]);
  ASSERT_NE(tail, nullptr);
  EXPECT_FALSE(tail->semi);
  EXPECT_EQ(tail->expr->kind, ExprKind::Call);
}

// The user's statements move into the future as parsed (the same nodes, in
// order), and the signature, whose return type lends its `impl Trait` to
// `_` while the body is built, is as written afterwards.
TEST(BodyRewrite, StatementsMoveAsParsedAndTheSignatureIsUnchanged) {
  Parsed p(
      tok::lex_text("trait T { async fn f(&self, (a, b): (u8, u8)) -> (impl Sized, Vec<impl Send>) "
                    "{ let c = a; (c, vec![b]) } }"));
  const std::vector<const Stmt*> before = {p.body->stmts[0].get(), p.body->stmts[1].get()};
  const TokenStream sig_before = to_tokens(*p.sig);
  transform_block(p.cx, *p.sig, *p.body);
  std::string diff;
  EXPECT_TRUE(same_tokens(to_tokens(*p.sig), sig_before, &diff)) << diff;

  // Box::pin(async move { PRELUDE let __ret: TY = { STATEMENTS }; __ret })
  const auto& call = static_cast<const ExprCall&>(*node_as<StmtExpr>(*p.body->stmts[0])->expr);
  const auto& future = static_cast<const ExprAsync&>(*call.args[0]);
  ASSERT_EQ(future.block.stmts.size(), 3u);
  const auto* let = node_as<StmtLocal>(*future.block.stmts[1]);
  ASSERT_NE(let, nullptr);
  const auto& user = static_cast<const ExprBlock&>(*let->init->expr).block;
  ASSERT_EQ(user.stmts.size(), 2u);
  EXPECT_EQ(user.stmts[0].get(), before[0]);
  EXPECT_EQ(user.stmts[1].get(), before[1]);
}

// --- The two type walkers ----------------------------------------------------

P<Type> parse_type_text(const char* text) {
  return parse_all(tok::lex_text(text), Span::call_site(), parse_type);
}

struct AssocCase {
  const char* ty;
  bool in_impl;  // with `Out` among the impl block's `impl Trait` types
  bool expected;
};

class AssocTable : public ::testing::TestWithParam<AssocCase> {};

TEST_P(AssocTable, FindsSelfPathsToImplTraitTypes) {
  const AssocCase& c = GetParam();
  const std::vector<std::string> names = {"Fut", "Out"};
  Context cx{c.in_impl ? Context::Kind::Impl : Context::Kind::Trait};
  if (c.in_impl) cx.impl_trait_assoc_types = &names;
  P<Type> ty = parse_type_text(c.ty);
  const TokenStream before = to_tokens(*ty);
  EXPECT_EQ(contains_associated_type_impl_trait(cx, ty), c.expected) << c.ty;
  EXPECT_TRUE(tok::same_tokens(to_tokens(*ty), before));
}

const AssocCase kAssocCases[] = {
    {"Self::Out", true, true},
    {"Self::Out<u8>", true, true},
    {"Vec<Self::Out>", true, true},
    {"Result<u8, Self::Out>", true, true},
    {"&'a [(u8, Self::Fut)]", true, true},
    {"<Self::Out as Iterator>::Item", true, true},
    {"Box<dyn Fn() -> Self::Out>", true, true},
    {"Self::Other", true, false},
    {"Out", true, false},
    {"<Self as Tr>::Out", true, false},
    {"Self::Out::Inner", true, false},
    {"S::Out", true, false},
    {"Self::Out", false, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, AssocTable, ::testing::ValuesIn(kAssocCases));

struct InferCase {
  const char* ty;
  const char* expected;
};

class InferTable : public ::testing::TestWithParam<InferCase> {};

TEST_P(InferTable, ReplacesImplTraitTypes) {
  const InferCase& c = GetParam();
  P<Type> ty = parse_type_text(c.ty);
  replace_impl_trait_with_infer(ty);
  EXPECT_TOKENS(to_tokens(*ty), c.expected);
}

const InferCase kInferCases[] = {
    {"impl Display", "_"},
    {"impl Iterator<Item = impl Display> + Send", "_"},
    {"Box<impl Display>", "Box<_>"},
    {"(impl A, impl B)", "(_, _)"},
    {"Result<Vec<impl A>, &'a impl B>", "Result<Vec<_>, &'a _>"},
    {"[impl A; 3]", "[_; 3]"},
    {"dyn Fn(u8) -> u8", "dyn Fn(u8) -> u8"},
    {"u8", "u8"},
};

INSTANTIATE_TEST_SUITE_P(Cases, InferTable, ::testing::ValuesIn(kInferCases));

TEST(InferSpans, UnderscoreAtTheImplKeyword) {
  Source src("Vec<impl Display>");
  P<Type> ty = parse_all(src.tokens, Span::call_site(), parse_type);
  replace_impl_trait_with_infer(ty);
  const TokenStream out = to_tokens(*ty);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[2].text(), "_");
  EXPECT_EQ(src.where(out[2].span), "1:5");
}

}  // namespace
}  // namespace kestrel
