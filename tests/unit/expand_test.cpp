// The expansion driver: which members are rewritten, the attributes they
// receive and in which order, the impl-Trait associated type set, raw-token
// impl functions, and the exact form of the lint attributes.
#include "rewrite/expand.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rewrite/annotated_item.hpp"
#include "rewrite/lint_attrs.hpp"
#include "support/rewrite_testing.hpp"
#include "support/token_testing.hpp"
#include "syntax/tree.hpp"
#include "token/lexer.hpp"
#include "token/print.hpp"

namespace kestrel {
namespace {

using syntax::node_as;
using tok::Span;
using tok::TokenStream;
using tok::TokenTree;

// A function member's attributes and signature, with its body (if any)
// shown as `{ .. }`: the body is the body rewrite's business, so these
// tests see only what the driver and the signature rewrite decide.
template <class Fn>
void print_fn_head(syntax::Printer& p, const Fn& fn, bool has_body) {
  // Only the attributes and the signature are printed, attributes first, so an expected string
  // also fixes the order in which the attributes stand in `fn.attrs`.
  syntax::print_attrs(p, fn.attrs);
  print(p, fn.sig);
  if (has_body) {
    // Whatever statements the body rewrite put into the block, the output here is the same two
    // dots in braces that an expected string spells as `{ .. }`.
    p.token(TokenTree::group(tok::Delim::Brace, tok::lex_at(".."), Span::call_site()));
  } else {
    // Without a body the member must still end in `;`, or its tokens would run into those of the
    // next member in the same stream.
    p.token(TokenTree::punct(';', tok::Spacing::Alone, Span::call_site()));
  }
}

// Every member of the expanded item, in order.
TokenStream members(const AnnotatedItem& item) {
  TokenStream out;
  syntax::Printer p(out);
  // An item holds either a trait or an impl block. A null `trait_def` is what selects the impl
  // branch, which then dereferences `impl_block` without a further check.
  if (item.trait_def) {
    for (const auto& m : item.trait_def->items) {
      // `node_as` gives null for a member of another kind, so types, constants, macros and
      // raw-token members fall through to the general printer with their full text.
      if (const auto* fn = node_as<syntax::TraitItemFn>(*m)) {
        print_fn_head(p, *fn, fn->default_body != nullptr);
      } else {
        print(p, *m);
      }
    }
  } else {
    for (const auto& m : item.impl_block->items) {
      if (const auto* fn = node_as<syntax::ImplItemFn>(*m)) {
        // The flag can be a constant: an impl function written with `;` instead of a body is held
        // as a raw-token member and so reaches the other branch.
        print_fn_head(p, *fn, true);
      } else {
        print(p, *m);
      }
    }
  }
  return out;
}

// Parses one trait or impl, expands it and returns its members without the item's header. With
// `local` set, the expected strings use `LBOX` where they otherwise use `BOX`.
TokenStream expand_members(const std::string& src, bool local = false) {
  AnnotatedItem item = parse_annotated_item(tok::lex_text(src));
  // The expansion changes `item` in place, so the members must be read after this call.
  expand(item, local);
  return members(item);
}

// One row of the table: the source of a whole item, the mode to expand it in, and the members that
// must come out.
struct ExpandCase {
  const char* name;
  const char* item;
  bool local;
  const char* expected;  // the members after expansion (support/rewrite_testing.hpp)
};

// GoogleTest finds this overload through the namespace of `ExpandCase` and calls it to describe a
// parameter. A failing row then shows its source item instead of the raw bytes of the struct.
void PrintTo(const ExpandCase& c, std::ostream* os) { *os << c.item; }

class ExpandTable : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandTable, RewritesMembers) {
  const ExpandCase& c = GetParam();
  // Both sides are compared as tokens, so the spaces and line splits in the table do not matter.
  // The short names such as `LINTS3` and `BOX` are replaced in the expected string first.
  EXPECT_TOKENS(expand_members(c.item, c.local), expand_shorthands(c.expected));
}

// The rows share a few rules. A trait function gets `#[must_use]` after the user's attributes and
// an impl function does not. `LINTS3` belongs to a trait function without a body and `LINTS10` to
// the other rewritten ones, including a raw impl member ending in `;`. A default body can also add
// a bound: `async fn g(&self);` asks for `Self: 'kestrel`, while `async fn g(&self) {}` asks for
// `Sync` as well, unless the trait already has `Sync` as a supertrait or the expansion is local.
const ExpandCase kExpandCases[] = {
    {"trait_selects_only_async", "trait T { fn f(&self); async fn g(&self); }", false,
     "fn f(&self); #[must_use] LINTS3 fn g<'life0, 'kestrel>(&'life0 self) -> BOX(()) "
     "where 'life0: 'kestrel, Self: 'kestrel;"},
    {"trait_default_body", "trait T { async fn g(&self) {} }", false,
     "#[must_use] LINTS10 fn g<'life0, 'kestrel>(&'life0 self) -> BOX(()) "
     "where 'life0: 'kestrel, Self: ::core::marker::Sync + 'kestrel { .. }"},
    // Without a receiver, `Self` in the default body alone asks for the bound.
    {"trait_default_body_uses_self", "trait T { const N: u8; async fn n() -> u8 { Self::N } }",
     false,
     "const N: u8; #[must_use] LINTS10 fn n<'kestrel>() -> BOX(u8) "
     "where Self: ::core::marker::Send + 'kestrel { .. }"},
    {"trait_default_body_without_self", "trait T { async fn n() -> u8 { 1 } }", false,
     "#[must_use] LINTS10 fn n<'kestrel>() -> BOX(u8) { .. }"},
    {"trait_supertraits_reach_the_rewrite", "trait T: Sync { async fn g(&self) {} }", false,
     "#[must_use] LINTS10 fn g<'life0, 'kestrel>(&'life0 self) -> BOX(()) "
     "where 'life0: 'kestrel, Self: 'kestrel { .. }"},
    {"trait_generics_reach_the_rewrite", "trait T<'a> { async fn g(x: &'a u8); }", false,
     "#[must_use] LINTS3 fn g<'kestrel>(x: &'a u8) -> BOX(()) where 'a: 'kestrel;"},
    {"trait_local", "trait T { async fn g(&self) {} }", true,
     "#[must_use] LINTS10 fn g<'life0, 'kestrel>(&'life0 self) -> LBOX(()) "
     "where 'life0: 'kestrel, Self: 'kestrel { .. }"},
    {"user_attributes_first", "trait T { #[doc = \"x\"] async fn g(&self); }", false,
     "#[doc = \"x\"] #[must_use] LINTS3 fn g<'life0, 'kestrel>(&'life0 self) -> BOX(()) "
     "where 'life0: 'kestrel, Self: 'kestrel;"},
    {"must_use_twice", "trait T { #[must_use] #[allow(unused)] async fn g(&self); }", false,
     "#[must_use] #[allow(unused)] #[must_use] LINTS3 fn g<'life0, 'kestrel>(&'life0 self) -> "
     "BOX(()) where 'life0: 'kestrel, Self: 'kestrel;"},
    {"impl_no_must_use", "impl T for S { async fn g(&self) {} }", false,
     "LINTS10 fn g<'life0, 'kestrel>(&'life0 self) -> BOX(()) "
     "where 'life0: 'kestrel, Self: 'kestrel { .. }"},
    {"impl_generics_reach_the_rewrite",
     "impl<'a, X> T<'a> for S<X> { fn h() {} async fn g(&self, x: &'a u8) {} }", false,
     "fn h() { .. } LINTS10 fn g<'life0, 'kestrel>(&'life0 self, x: &'a u8) -> BOX(()) "
     "where 'a: 'kestrel, 'life0: 'kestrel, Self: 'kestrel { .. }"},
    {"impl_local", "impl T for S { async fn g(self) {} }", true,
     "LINTS10 fn g<'kestrel>(self) -> LBOX(()) where Self: 'kestrel { .. }"},

    // Raw-token impl members.
    {"raw_async_fn_without_body", "impl T for S { async fn f(&self); }", false,
     "LINTS10 fn f<'life0, 'kestrel>(&'life0 self) -> BOX(()) "
     "where 'life0: 'kestrel, Self: 'kestrel;"},
    {"raw_local", "impl T for S { async fn f(&self); }", true,
     "LINTS10 fn f<'life0, 'kestrel>(&'life0 self) -> LBOX(()) "
     "where 'life0: 'kestrel, Self: 'kestrel;"},
    {"raw_fn_all_fields", "impl T for S { #[doc = \"x\"] pub default async fn f(&self) -> u8; }",
     false,
     "#[doc = \"x\"] LINTS10 pub default fn f<'life0, 'kestrel>(&'life0 self) -> BOX(u8) "
     "where 'life0: 'kestrel, Self: 'kestrel;"},
    {"raw_members_not_async_pass", "impl T for S { fn f(&self); const X: u8; type T; }", false,
     "fn f(&self); const X: u8; type T;"},

    // Members that are never rewritten.
    {"trait_macro_member", "trait T { m! { async fn f(&self); } }", false,
     "m! { async fn f(&self); }"},
    {"impl_macro_member", "impl T for S { m!(async fn f(&self) {}); }", false,
     "m!(async fn f(&self) {});"},
    {"trait_raw_member_untouched", "trait T { pub async fn f(&self); }", false,
     "pub async fn f(&self);"},
    {"trait_other_members", "trait T { type A; const B: u8 = 1; fn c(&self) -> u8 { 0 } }", false,
     "type A; const B: u8 = 1; fn c(&self) -> u8 { .. }"},
};

// The last argument names each instance after its row, as in
// `Members/ExpandTable.RewritesMembers/trait_local`, where GoogleTest would otherwise use the
// row's index.
INSTANTIATE_TEST_SUITE_P(Members, ExpandTable, ::testing::ValuesIn(kExpandCases),
                         [](const ::testing::TestParamInfo<ExpandCase>& info) {
                           // GoogleTest requires these names to be unique within the suite and
                           // made of letters, digits and underscores, so a new row needs a `name`
                           // of that form.
                           return std::string(info.param.name);
                         });

// --- Whole functions -------------------------------------------------------------------

TokenStream expand_whole(const std::string& src, bool local = false) {
  // Unlike `expand_members`, this path prints the item with its header and its real function
  // bodies, so the result of the body rewrite becomes visible.
  AnnotatedItem item = parse_annotated_item(tok::lex_text(src));
  expand(item, local);
  TokenStream out;
  print_item(item, out);
  return out;
}

// The two elided references are numbered from left to right: `&self` gets `'life0` and `&str` gets
// `'life1`, and each of them must outlive `'kestrel`. The declared return type `u8` turns up three
// times in the result: inside the box, in the `None::<u8>` that is never taken, and on `__ret`.
TEST(Expand, OverviewImplExampleInFull) {
  EXPECT_TOKENS(
      expand_whole(
          "impl Store for Mem { async fn get(&self, name: &str) -> u8 { self.lookup(name) } }"),
      expand_shorthands(
          "impl Store for Mem { LINTS10 fn get<'life0, 'life1, 'kestrel>(&'life0 self, "
          "name: &'life1 str) -> BOX(u8) where 'life0: 'kestrel, 'life1: 'kestrel, Self: 'kestrel "
          "{ Box::pin(async move { if let ::core::option::Option::Some(__ret) = "
          "::core::option::Option::None::<u8> { #[allow(unreachable_code)] return __ret; } "
          "let __ret: u8 = { self.lookup(name) }; "
          "#[allow(unreachable_code)] __ret }) } }"));
}

// The body is rewritten first, from the signature as written: it still sees
// the `mut` of `mut x` and the tuple pattern that the signature rewrite then
// replaces by `__arg2`.
TEST(Expand, BodyIsRewrittenFromTheSignatureAsWritten) {
  // The 2 in `__arg2` is the parameter's position with the receiver counted as 0: `self` is 0, `x`
  // is 1 and the tuple is 2. No `'life1` appears, since `u8` and `(u8, u8)` hold no reference.
  EXPECT_TOKENS(
      expand_whole(
          "impl T for S { async fn f(&mut self, mut x: u8, (a, b): (u8, u8)) { x += a + b; } }"),
      expand_shorthands(
          "impl T for S { LINTS10 fn f<'life0, 'kestrel>(&'life0 mut self, x: u8, __arg2: (u8, "
          "u8)) "
          "-> BOX(()) where 'life0: 'kestrel, Self: 'kestrel { Box::pin(async move { "
          "if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<()> "
          "{ #[allow(unreachable_code)] return __ret; } "
          "let mut __self = self; let mut x = x; let mut __arg2 = __arg2; let (a, b) = __arg2; "
          "let __ret: () = { x += a + b; }; #[allow(unreachable_code)] __ret }) } }"));
}

// --- Items left alone ---------------------------------------------------------------

// Every token with its spans, so "unchanged" covers spans as well.
void dump(const TokenStream& ts, std::string& out) {
  for (const TokenTree& t : ts) {
    // The span's id and its `m` mark come before the token's text, so two dumps differ when a
    // token kept its spelling but changed its span.
    out += std::to_string(t.span.id) + (t.span.mixed ? "m " : " ");
    if (t.is_group()) {
      // A group has a span of its own and one for each delimiter. The three ids are written
      // separately so that a change in just one of them shows.
      out += "group" + std::to_string(int(t.delim)) + "/" + std::to_string(t.open().id) + "/" +
             std::to_string(t.close().id) + " [ ";
      dump(*t.stream(), out);
      out += "] ";
    } else {
      // A punctuation token is written as its single character. Its spacing is not part of the
      // dump.
      out += (t.is_punct() ? std::string(1, t.ch) : t.text().str()) + " ";
    }
  }
}

// The result is a string independent of the item, so a copy taken before the expansion can be
// compared with one taken after it.
std::string printed(const AnnotatedItem& item) {
  TokenStream ts;
  print_item(item, ts);
  std::string out;
  dump(ts, out);
  return out;
}

TEST(Expand, ItemsWithoutAsyncFnComeBackUnchanged) {
  // The sources mix the member kinds the driver has to pass over, among them a raw `fn g(&self);`
  // in an impl and an associated type defined as `impl Iterator`. Neither of them causes a rewrite
  // without an `async fn` in the block.
  for (const char* src : {
           "trait T: Send { fn f(&self); fn g(&self) -> u8 { 1 } type A; const C: u8; m!(); }",
           "impl<X> T for S<X> where X: Clone { fn f(&self) {} fn g(&self); const C: u8; "
           "type A = impl Iterator<Item = u8>; m! {} }",
           "trait Empty {}",
       }) {
    // The trace adds the source to a failure message, which would otherwise not say which round of
    // the loop it came from.
    SCOPED_TRACE(src);
    AnnotatedItem item = parse_annotated_item(tok::lex_text(src));
    const std::string before = printed(item);
    expand(item, false);
    EXPECT_EQ(printed(item), before);
  }
}

TEST(Expand, RawMembersThatAreNotAsyncFnsKeepEveryTokenAndSpan) {
  AnnotatedItem item = parse_annotated_item(
      tok::lex_text("impl T for S { fn f(&self); const X: u8; async fn g(&self); }"));
  // The lambda looks the member up again on each call, so after the expansion it returns the node
  // that stands in the slot then, or null if that node is no longer a raw one.
  auto raw = [&](size_t i) { return node_as<syntax::ImplItemRaw>(*item.impl_block->items[i]); };
  // These are assertions because the lines below dereference the pointers.
  ASSERT_NE(raw(0), nullptr);
  ASSERT_NE(raw(1), nullptr);
  ASSERT_NE(raw(2), nullptr);
  std::string f_before, x_before, f_after, x_after;
  dump(raw(0)->tokens, f_before);
  dump(raw(1)->tokens, x_before);
  expand(item, false);
  dump(raw(0)->tokens, f_after);
  dump(raw(1)->tokens, x_after);
  EXPECT_EQ(f_after, f_before);
  EXPECT_EQ(x_after, x_before);
  // The rewritten one stays a raw-token member.
  ASSERT_NE(raw(2), nullptr);
  EXPECT_TOKENS(raw(2)->tokens,
                expand_shorthands("LINTS10 fn g<'life0, 'kestrel>(&'life0 self) -> BOX(()) "
                                  "where 'life0: 'kestrel, Self: 'kestrel;"));
}

// Tokens are recognised by text and span together, so the input is lexed with a span table of its
// own instead of with one span for everything.
TEST(Expand, RewrittenRawMemberKeepsTheSpansOfItsInputTokens) {
  tok::SpanTable table;
  TokenStream in;
  tok::LexError err;
  ASSERT_TRUE(
      tok::lex("impl T for S { #[doc = \"x\"] async fn g(&self, v: u8); }", table, in, err));
  AnnotatedItem item = parse_annotated_item(in);
  expand(item, false);
  const auto* raw = node_as<syntax::ImplItemRaw>(*item.impl_block->items[0]);
  ASSERT_NE(raw, nullptr);
  // Names of the user's tokens that survive, each with the span it was lexed with.
  std::vector<std::pair<std::string, Span>> want;
  std::vector<std::pair<std::string, Span>> got;
  // The lambda takes itself as its last parameter because a lambda has no name to call itself by.
  // It goes into groups but collects just identifiers and literals, so the spans of punctuation
  // and delimiters are not covered.
  auto collect = [](const TokenStream& ts, auto& out, auto& self) -> void {
    for (const TokenTree& t : ts) {
      if (t.is_group()) {
        self(*t.stream(), out, self);
      } else if (t.is_ident() || t.is_literal()) {
        out.emplace_back(t.text(), t.span);
      }
    }
  };
  // The input's top level is `impl`, `T`, `for`, `S` and the brace group, which puts the body at
  // index 4. From it come `doc`, `"x"`, `async`, `fn`, `g`, `self`, `v` and `u8`.
  collect(*in[4].stream(), want, collect);  // the impl body
  collect(raw->tokens, got, collect);
  Span async_span;
  // The span of `async` has to be known before the main loop, which looks for it on the surviving
  // `fn`.
  for (const auto& [text, span] : want) {
    if (text == "async") async_span = span;
  }
  for (const auto& [text, span] : want) {
    if (text == "async") continue;  // removed
    if (text == "fn") {             // stands where `async` was
      bool moved = false;
      for (const auto& [t, s] : got) moved = moved || (t == "fn" && s == async_span);
      EXPECT_TRUE(moved) << "`fn` does not carry the span of `async`";
      continue;
    }
    // A search is needed because the rewrite adds tokens of its own, so positions in `want` and
    // `got` do not correspond.
    bool found = false;
    for (const auto& [t, s] : got) found = found || (t == text && s == span);
    EXPECT_TRUE(found) << "`" << text << "` lost its span";
  }
}

// --- Associated types defined as impl Trait ----------------------------------------

TEST(ImplTraitAssocTypes, TopLevelImplTraitOnlyAnywhereInTheBlock) {
  // `Boxed` has its `impl` inside a generic argument and `Paren` inside parentheses, so neither
  // counts as top level. `Out` counts although it has two bounds. The names come back in source
  // order, and a function standing before the types does not hide them.
  AnnotatedItem item = parse_annotated_item(tok::lex_text(
      "impl T for S { async fn f(&self) -> Self::Fut { todo!() } "
      "type Fut = impl Future<Output = ()>; type Boxed = Box<impl Future<Output = ()>>; "
      "type Paren = (impl Send); type Plain = u8; type Out = impl Display + Send; }"));
  EXPECT_EQ(impl_trait_assoc_types(*item.impl_block), (std::vector<std::string>{"Fut", "Out"}));
}

TEST(ImplTraitAssocTypes, EmptyWithoutAssociatedTypes) {
  AnnotatedItem item = parse_annotated_item(tok::lex_text("impl T for S { fn f() {} }"));
  EXPECT_TRUE(impl_trait_assoc_types(*item.impl_block).empty());
}

// --- The attributes themselves --------------------------------------------------------

bool all_call_site(const TokenStream& ts) {
  for (const TokenTree& t : ts) {
    // A single token with another span settles the answer. An empty stream passes.
    if (!t.span.is_call_site()) return false;
    // The group's own span was tested above. Its two delimiters carry separate spans, and its
    // content needs the same test again.
    if (t.is_group() &&
        (!t.open().is_call_site() || !t.close().is_call_site() || !all_call_site(*t.stream()))) {
      return false;
    }
  }
  return true;
}

TEST(LintAttributes, ExactTokensSpacingAndSpans) {
  const TokenStream with_body = syntax::to_tokens(lint_suppress_with_body());
  // Each attribute is printed on its own, without a function around it, so the comparison covers
  // exactly its tokens.
  const TokenStream without_body = syntax::to_tokens(lint_suppress_without_body());
  // Spacing compared too: `::` is a joint `:` then an alone one, `,` alone.
  EXPECT_TOKENS_SPACING(with_body, expand_shorthands("LINTS10"));
  EXPECT_TOKENS_SPACING(without_body, expand_shorthands("LINTS3"));
  EXPECT_TRUE(all_call_site(with_body));
  EXPECT_TRUE(all_call_site(without_body));
  EXPECT_EQ(lint_suppress_with_body().style, syntax::AttrStyle::Outer);

  // No trailing comma, and every comma alone.
  const TokenStream printed = syntax::to_tokens(lint_suppress_with_body());
  // An attribute prints as `#` and a bracket group, so index 1 is the group. Inside it, index 0 is
  // the attribute's name and index 1 its parenthesized list.
  const TokenTree& list = (*printed[1].stream())[1];
  ASSERT_TRUE(list.is_group(tok::Delim::Paren));
  EXPECT_FALSE(list.stream()->back().is_punct(','));
  for (const TokenTree& t : *list.stream()) {
    if (t.is_punct(',')) {
      EXPECT_EQ(t.spacing, tok::Spacing::Alone);
    }
  }
}

TEST(LintAttributes, MustUseIsAtTheCallSite) {
  AnnotatedItem item = parse_annotated_item(tok::lex_text("trait T { async fn g(&self); }"));
  expand(item, false);
  const auto* fn = node_as<syntax::TraitItemFn>(*item.trait_def->items[0]);
  // One attribute is `#[must_use]`, the other the lint attribute. The assertion guards the access
  // to `attrs[0]` below.
  ASSERT_EQ(fn->attrs.size(), 2u);
  const TokenStream must_use = syntax::to_tokens(fn->attrs[0]);
  EXPECT_TOKENS_SPACING(must_use, "#[must_use]");
  EXPECT_TRUE(all_call_site(must_use));
}

}  // namespace
}  // namespace kestrel
