// The signature rewrite: the printed signature for each kind of input, the
// spans of the tokens it creates, and Context::lifetimes.
#include "rewrite/signature.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.hpp"
#include "rewrite/annotated_item.hpp"
#include "rewrite/context.hpp"
#include "rewrite/expand.hpp"
#include "rewrite/self_detect.hpp"
#include "support/rewrite_testing.hpp"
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
// `async fn`, whichever kind the item is.
struct Parsed {
  AnnotatedItem item;
  Signature* sig = nullptr;
  std::vector<std::string> assoc;
  Context cx{Context::Kind::Trait};

  explicit Parsed(const TokenStream& tokens) : item(parse_annotated_item(tokens)) {
    if (item.trait_def) {
      cx = Context::of_trait(*item.trait_def, false);
      for (auto& m : item.trait_def->items) {
        if (auto* fn = node_as<TraitItemFn>(*m)) {
          sig = &fn->sig;
          break;
        }
      }
    } else {
      assoc = impl_trait_assoc_types(*item.impl_block);
      cx = Context::of_impl(*item.impl_block, assoc, false);
      for (auto& m : item.impl_block->items) {
        if (auto* fn = node_as<ImplItemFn>(*m)) {
          sig = &fn->sig;
          break;
        }
      }
    }
  }

  // Rewrites the signature with `has_self` from the signature itself.
  TokenStream rewrite(bool has_default, bool local) {
    const bool has_self = has_self_in_sig(*sig);
    cx.local = local;
    transform_sig(cx, *sig, has_self, has_default);
    return to_tokens(*sig);
  }
};

struct SigCase {
  const char* name;
  const char* item;  // holds one `async fn`
  bool has_default;
  bool local;
  const char* expected;  // the rewritten signature (support/rewrite_testing.hpp)
};

void PrintTo(const SigCase& c, std::ostream* os) { *os << c.item; }

class SigTable : public ::testing::TestWithParam<SigCase> {};

TEST_P(SigTable, PrintsRewrittenSignature) {
  const SigCase& c = GetParam();
  Parsed p(tok::lex_text(c.item));
  ASSERT_NE(p.sig, nullptr);
  EXPECT_TOKENS(p.rewrite(c.has_default, c.local), expand_shorthands(c.expected));
}

const SigCase kSigCases[] = {
    // The trait method of the overview, written out in full.
    {"store_get", "trait Store { async fn get(&self, name: &str) -> u8; }", false, false,
     "fn get<'life0, 'life1, 'kestrel>(&'life0 self, name: &'life1 str) -> "
     "::core::pin::Pin<Box<dyn ::core::future::Future<Output = u8> + ::core::marker::Send + "
     "'kestrel>> where 'life0: 'kestrel, 'life1: 'kestrel, Self: 'kestrel"},
    {"store_get_local", "trait Store { async fn get(&self, name: &str) -> u8; }", false, true,
     "fn get<'life0, 'life1, 'kestrel>(&'life0 self, name: &'life1 str) -> "
     "::core::pin::Pin<Box<dyn ::core::future::Future<Output = u8> + 'kestrel>> "
     "where 'life0: 'kestrel, 'life1: 'kestrel, Self: 'kestrel"},

    // The bound on Self, by receiver, with and without a default body.
    {"default_ref_self", "trait T { async fn f(&self, x: &str) -> u8; }", true, false,
     "fn f<'life0, 'life1, 'kestrel>(&'life0 self, x: &'life1 str) -> BOX(u8) "
     "where 'life0: 'kestrel, 'life1: 'kestrel, Self: ::core::marker::Sync + 'kestrel"},
    {"default_mut_self", "trait T { async fn f(&mut self, x: &str) -> u8; }", true, false,
     "fn f<'life0, 'life1, 'kestrel>(&'life0 mut self, x: &'life1 str) -> BOX(u8) "
     "where 'life0: 'kestrel, 'life1: 'kestrel, Self: ::core::marker::Send + 'kestrel"},
    {"default_value_self", "trait T { async fn f(self, x: &str) -> u8; }", true, false,
     "fn f<'life0, 'kestrel>(self, x: &'life0 str) -> BOX(u8) "
     "where 'life0: 'kestrel, Self: ::core::marker::Send + 'kestrel"},
    {"default_local", "trait T { async fn f(&self, x: &str) -> u8; }", true, true,
     "fn f<'life0, 'life1, 'kestrel>(&'life0 self, x: &'life1 str) -> LBOX(u8) "
     "where 'life0: 'kestrel, 'life1: 'kestrel, Self: 'kestrel"},
    {"default_arc_self", "trait T { async fn f(self: Arc<Self>); }", true, false,
     "fn f<'kestrel>(self: Arc<Self>) -> BOX(()) "
     "where Self: ::core::marker::Sync + ::core::marker::Send + 'kestrel"},
    {"default_arc_self_full_path", "trait T { async fn f(self: std::sync::Arc<Self>); }", true,
     false,
     "fn f<'kestrel>(self: std::sync::Arc<Self>) -> BOX(()) "
     "where Self: ::core::marker::Sync + ::core::marker::Send + 'kestrel"},
    {"default_arc_box_self", "trait T { async fn f(self: Arc<Box<Self>>); }", true, false,
     "fn f<'kestrel>(self: Arc<Box<Self>>) -> BOX(()) "
     "where Self: ::core::marker::Send + 'kestrel"},
    {"default_box_self", "trait T { async fn f(self: Box<Self>); }", true, false,
     "fn f<'kestrel>(self: Box<Self>) -> BOX(()) where Self: ::core::marker::Send + 'kestrel"},
    {"default_pin_self", "trait T { async fn f(self: Pin<&mut Self>); }", true, false,
     "fn f<'life0, 'kestrel>(self: Pin<&'life0 mut Self>) -> BOX(()) "
     "where 'life0: 'kestrel, Self: ::core::marker::Send + 'kestrel"},
    {"default_typed_ref_self", "trait T { async fn f(self: &Self); }", true, false,
     "fn f<'life0, 'kestrel>(self: &'life0 Self) -> BOX(()) "
     "where 'life0: 'kestrel, Self: ::core::marker::Sync + 'kestrel"},
    {"default_typed_mut_ref_self", "trait T { async fn f(self: &mut Self); }", true, false,
     "fn f<'life0, 'kestrel>(self: &'life0 mut Self) -> BOX(()) "
     "where 'life0: 'kestrel, Self: ::core::marker::Send + 'kestrel"},
    {"default_no_receiver_uses_self", "trait T { async fn make() -> Self; }", true, false,
     "fn make<'kestrel>() -> BOX(Self) where Self: ::core::marker::Send + 'kestrel"},
    {"no_receiver_no_self", "trait T { async fn g(x: u8); }", false, false,
     "fn g<'kestrel>(x: u8) -> BOX(())"},
    {"no_receiver_no_self_default", "trait T { async fn g(x: u8); }", true, false,
     "fn g<'kestrel>(x: u8) -> BOX(())"},

    // Supertraits that already state the bound.
    {"supertrait_sync", "trait T: Sync { async fn f(&self); }", true, false,
     "fn f<'life0, 'kestrel>(&'life0 self) -> BOX(()) where 'life0: 'kestrel, Self: 'kestrel"},
    {"supertrait_core_sync", "trait T: core::marker::Sync { async fn f(&self); }", true, false,
     "fn f<'life0, 'kestrel>(&'life0 self) -> BOX(()) where 'life0: 'kestrel, Self: 'kestrel"},
    {"supertrait_abs_std_sync", "trait T: ::std::marker::Sync { async fn f(&self); }", true, false,
     "fn f<'life0, 'kestrel>(&'life0 self) -> BOX(()) where 'life0: 'kestrel, Self: 'kestrel"},
    {"supertrait_marker_sync_not_seen", "trait T: marker::Sync { async fn f(&self); }", true, false,
     "fn f<'life0, 'kestrel>(&'life0 self) -> BOX(()) "
     "where 'life0: 'kestrel, Self: ::core::marker::Sync + 'kestrel"},
    {"trait_where_clause_not_seen", "trait T where Self: Sync { async fn f(&self); }", true, false,
     "fn f<'life0, 'kestrel>(&'life0 self) -> BOX(()) "
     "where 'life0: 'kestrel, Self: ::core::marker::Sync + 'kestrel"},
    {"supertrait_sync_arc_keeps_send", "trait T: Sync { async fn f(self: Arc<Self>); }", true,
     false,
     "fn f<'kestrel>(self: Arc<Self>) -> BOX(()) where Self: ::core::marker::Send + 'kestrel"},
    {"supertrait_sync_without_default", "trait T: Send { async fn f(&mut self); }", false, false,
     "fn f<'life0, 'kestrel>(&'life0 mut self) -> BOX(()) where 'life0: 'kestrel, Self: 'kestrel"},

    // The method's own generic parameters.
    {"type_param", "trait T { async fn f<T>(&self, t: T); }", false, false,
     "fn f<'life0, 'kestrel, T>(&'life0 self, t: T) -> BOX(()) "
     "where T: 'kestrel +, 'life0: 'kestrel, Self: 'kestrel"},
    {"type_param_bounds", "trait T { async fn f<T: Clone + Send>(&self, t: T); }", false, false,
     "fn f<'life0, 'kestrel, T>(&'life0 self, t: T) -> BOX(()) "
     "where T: 'kestrel + Clone + Send, 'life0: 'kestrel, Self: 'kestrel"},
    {"type_param_attr_keeps_bounds", "trait T { async fn f<#[cfg(x)] T: Clone>(t: T); }", false,
     false, "fn f<'kestrel, #[cfg(x)] T: Clone + 'kestrel>(t: T) -> BOX(())"},
    {"type_param_attr_no_bounds", "trait T { async fn f<#[attr] T>(t: T); }", false, false,
     "fn f<'kestrel, #[attr] T: 'kestrel>(t: T) -> BOX(())"},
    {"lifetime_params", "trait T { async fn f<'a: 'b, 'b>(x: &'a u8, y: &'b u8); }", false, false,
     "fn f<'a, 'b, 'kestrel>(x: &'a u8, y: &'b u8) -> BOX(()) "
     "where 'a: 'kestrel + 'b, 'b: 'kestrel +"},
    {"lifetime_param_attr", "trait T { async fn f<#[attr] 'a>(x: &'a u8); }", false, false,
     "fn f<#[attr] 'a: 'kestrel, 'kestrel>(x: &'a u8) -> BOX(())"},
    {"const_param", "trait T { async fn f<const N: usize>(&self); }", false, false,
     "fn f<'life0, 'kestrel, const N: usize>(&'life0 self) -> BOX(()) "
     "where 'life0: 'kestrel, Self: 'kestrel"},
    {"mixed_params_print_lifetimes_first",
     "trait T { async fn f<T, 'a, const N: usize>(t: T, x: &'a u8, y: &u8); }", false, false,
     "fn f<'a, 'life0, 'kestrel, T, const N: usize>(t: T, x: &'a u8, y: &'life0 u8) -> BOX(()) "
     "where T: 'kestrel +, 'a: 'kestrel +, 'life0: 'kestrel"},
    {"empty_generic_list", "trait T { async fn f<>(&self); }", false, false,
     "fn f<'life0, 'kestrel>(&'life0 self) -> BOX(()) where 'life0: 'kestrel, Self: 'kestrel"},
    {"user_where_clause_trailing_comma", "trait T { async fn f<T>(&self, t: T) where T: Clone,; }",
     false, false,
     "fn f<'life0, 'kestrel, T>(&'life0 self, t: T) -> BOX(()) "
     "where T: 'kestrel +, 'life0: 'kestrel, Self: 'kestrel, T: Clone,"},
    {"user_where_clause_only", "trait T { async fn f(x: u8) where u8: Copy, String: Clone; }",
     false, false, "fn f<'kestrel>(x: u8) -> BOX(()) where u8: Copy, String: Clone"},
    {"user_where_clause_empty", "trait T { async fn f(&self) where; }", false, false,
     "fn f<'life0, 'kestrel>(&'life0 self) -> BOX(()) where 'life0: 'kestrel, Self: 'kestrel"},

    // Lifetimes of the trait or impl header.
    {"context_lifetime_once", "trait Tr<'a> { async fn f(&self, x: &'a str, y: &'a str); }", false,
     false,
     "fn f<'life0, 'kestrel>(&'life0 self, x: &'a str, y: &'a str) -> BOX(()) "
     "where 'a: 'kestrel, 'life0: 'kestrel, Self: 'kestrel"},
    {"context_lifetime_only_in_return", "trait Tr<'a> { async fn f(&self) -> &'a str; }", false,
     false,
     "fn f<'life0, 'kestrel>(&'life0 self) -> BOX(&'a str) "
     "where 'life0: 'kestrel, Self: 'kestrel"},
    {"context_lifetimes_in_header_order",
     "trait Tr<'a, 'b, T> { async fn f(x: &'b u8, y: &'a u8, z: &'static u8); }", false, false,
     "fn f<'kestrel>(x: &'b u8, y: &'a u8, z: &'static u8) -> BOX(()) "
     "where 'a: 'kestrel, 'b: 'kestrel"},
    {"impl_context", "impl<'a> Tr<'a> for S { async fn f(&self, x: &'a str) -> u8 { 0 } }", false,
     false,
     "fn f<'life0, 'kestrel>(&'life0 self, x: &'a str) -> BOX(u8) "
     "where 'a: 'kestrel, 'life0: 'kestrel, Self: 'kestrel"},
    {"impl_no_inferred_bounds", "impl Tr for S { async fn f(self: Arc<Self>) {} }", false, false,
     "fn f<'kestrel>(self: Arc<Self>) -> BOX(()) where Self: 'kestrel"},

    // Type parameters of the trait or impl header: bounded where the
    // future holds a value of them, after the header's lifetimes and in
    // the header's order; not behind a reference (its lifetime bounds
    // them), in an `impl Trait` argument, in the return type or in macro
    // tokens. A reference inside a fn pointer, `Fn(..)` or `dyn` bound
    // does not count.
    {"context_type_param", "trait H<Req> { async fn call(&self, req: Req) -> usize; }", false,
     false,
     "fn call<'life0, 'kestrel>(&'life0 self, req: Req) -> BOX(usize) "
     "where Req: 'kestrel, 'life0: 'kestrel, Self: 'kestrel"},
    {"context_type_params_in_header_order",
     "trait H<'a, A, B, C> { async fn f(b: Vec<B>, x: &'a u8, a: Option<A>); }", false, false,
     "fn f<'kestrel>(b: Vec<B>, x: &'a u8, a: Option<A>) -> BOX(()) "
     "where 'a: 'kestrel, A: 'kestrel, B: 'kestrel"},
    {"context_type_param_once", "trait H<T> { async fn f(a: T, b: (T, [T; 2]), c: fn(T)); }", false,
     false, "fn f<'kestrel>(a: T, b: (T, [T; 2]), c: fn(T)) -> BOX(()) where T: 'kestrel"},
    {"context_type_param_projections",
     "trait H<A: Iterator, B: Iterator> { async fn f(a: A::Item, b: <B as Iterator>::Item); }",
     false, false,
     "fn f<'kestrel>(a: A::Item, b: <B as Iterator>::Item) -> BOX(()) "
     "where A: 'kestrel, B: 'kestrel"},
    {"context_type_param_nested_scopes",
     "trait H<A, B, C> { async fn f(a: fn(&A), b: Box<dyn Fn(&B) + Send>, c: Box<dyn Tr<&C>>); "
     "}",
     false, false,
     "fn f<'life0, 'kestrel>(a: fn(&A), b: Box<dyn Fn(&B) + Send>, c: Box<dyn Tr<&'life0 C>>) "
     "-> BOX(()) where A: 'kestrel, B: 'kestrel, C: 'kestrel, 'life0: 'kestrel"},
    {"context_type_param_behind_reference",
     "trait H<A, B, C> { async fn f(&self, a: &A, b: Option<&mut Vec<B>>, c: &'static C); }", false,
     false,
     "fn f<'life0, 'life1, 'life2, 'kestrel>(&'life0 self, a: &'life1 A, "
     "b: Option<&'life2 mut Vec<B>>, c: &'static C) -> BOX(()) "
     "where 'life0: 'kestrel, 'life1: 'kestrel, 'life2: 'kestrel, Self: 'kestrel"},
    {"context_type_param_not_captured",
     "trait H<A, B, const N: usize> { async fn f(a: impl Into<A>, m: mac!(A), x: [u8; N], "
     "y: Arr<N>, z: ::A, w: m::A) -> B; }",
     false, false,
     "fn f<'kestrel>(a: impl 'kestrel + Into<A>, m: mac!(A), x: [u8; N], y: Arr<N>, z: ::A, "
     "w: m::A) -> BOX(B)"},
    {"context_type_param_already_static", "trait H<T: 'static + Send> { async fn f(t: T); }", false,
     false, "fn f<'kestrel>(t: T) -> BOX(()) where T: 'kestrel"},
    // In a trait, `Self::A` is `<Self as H<X, Y>>::A`: held by value it
    // needs all the trait's type parameters bounded. In an impl it is the
    // impl's own type; a bare `Self` is bounded by `Self: 'kestrel`.
    {"trait_self_projection_bounds_all_type_params",
     "trait H<'a, X, Y, const N: usize> { async fn f(&self, a: Option<Self::A>); }", false, false,
     "fn f<'life0, 'kestrel>(&'life0 self, a: Option<Self::A>) -> BOX(()) "
     "where X: 'kestrel, Y: 'kestrel, 'life0: 'kestrel, Self: 'kestrel"},
    {"trait_qualified_self_projection", "trait H<X> { async fn f(a: <Self as Tr>::A); }", false,
     false, "fn f<'kestrel>(a: <Self as Tr>::A) -> BOX(()) where X: 'kestrel, Self: 'kestrel"},
    {"trait_self_projection_behind_reference",
     "trait H<X> { async fn f(a: &Self::A, b: Vec<Self>); }", false, false,
     "fn f<'life0, 'kestrel>(a: &'life0 Self::A, b: Vec<Self>) -> BOX(()) "
     "where 'life0: 'kestrel, Self: 'kestrel"},
    {"impl_self_projection_walks_the_definition",
     "impl<K, V, W> Tr<K> for S<V, W> { async fn f(&self, a: Self::Other, b: &Self::Far) {} "
     "type Value = (K, Option<V>); type Other = Self::Value; type Far = W; }",
     false, false,
     "fn f<'life0, 'life1, 'kestrel>(&'life0 self, a: Self::Other, b: &'life1 Self::Far) -> "
     "BOX(()) where K: 'kestrel, V: 'kestrel, 'life0: 'kestrel, 'life1: 'kestrel, Self: 'kestrel"},
    {"impl_self_projection_not_defined_here",
     "impl<T> H<T> for S { type B = T; async fn f(&self, a: Self::A, b: Self::B::C) {} }", false,
     false,
     "fn f<'life0, 'kestrel>(&'life0 self, a: Self::A, b: Self::B::C) -> BOX(()) "
     "where 'life0: 'kestrel, Self: 'kestrel"},
    {"impl_self_projection_cycle_ends",
     "impl<T> H<T> for S { type A = Vec<Self::B>; type B = Self::A; async fn f(a: Self::A) {} }",
     false, false, "fn f<'kestrel>(a: Self::A) -> BOX(()) where Self: 'kestrel"},
    {"method_type_param_not_context", "trait H<A> { async fn f<T>(t: T); }", false, false,
     "fn f<'kestrel, T>(t: T) -> BOX(()) where T: 'kestrel +"},
    {"impl_concrete_argument",
     "impl H<String> for S { async fn call(&self, req: String) -> usize { 0 } }", false, false,
     "fn call<'life0, 'kestrel>(&'life0 self, req: String) -> BOX(usize) "
     "where 'life0: 'kestrel, Self: 'kestrel"},
    {"impl_generic_argument",
     "impl<T: Send> H<T> for S { async fn call(&self, req: T) -> usize { 0 } }", false, false,
     "fn call<'life0, 'kestrel>(&'life0 self, req: T) -> BOX(usize) "
     "where T: 'kestrel, 'life0: 'kestrel, Self: 'kestrel"},
    {"impl_param_of_self_type", "impl<T> H for W<T> { async fn f(self, t: Box<T>) {} }", false,
     false, "fn f<'kestrel>(self, t: Box<T>) -> BOX(()) where T: 'kestrel, Self: 'kestrel"},

    // A declared lifetime named like a generated one is skipped over, so
    // the generated parameter cannot clash with it.
    {"declared_life0_skipped",
     "trait T { async fn f<'life0>(&'life0 self, x: &str, y: &'life0 str); }", false, false,
     "fn f<'life0, 'life1, 'kestrel>(&'life0 self, x: &'life1 str, y: &'life0 str) -> BOX(()) "
     "where 'life0: 'kestrel +, 'life1: 'kestrel, Self: 'kestrel"},
    {"declared_life1_skipped", "trait T { async fn f<'life1>(&self, x: &str, y: &'life1 u8); }",
     false, false,
     "fn f<'life1, 'life0, 'life2, 'kestrel>(&'life0 self, x: &'life2 str, y: &'life1 u8) -> "
     "BOX(()) where 'life1: 'kestrel +, 'life0: 'kestrel, 'life2: 'kestrel, Self: 'kestrel"},
    {"header_life0_skipped", "impl<'life0> Tr for S<'life0> { async fn f(&self, x: &str) {} }",
     false, false,
     "fn f<'life1, 'life2, 'kestrel>(&'life1 self, x: &'life2 str) -> BOX(()) "
     "where 'life1: 'kestrel, 'life2: 'kestrel, Self: 'kestrel"},

    // Argument patterns of a method with a body; the index counts the
    // receiver.
    {"patterns",
     "impl T for S { async fn f(&self, mut x: u8, ref y: u8, _: u8, (a, b): (u8, u8), "
     "(mut c, d): (u8, u8), mut e: &u8, ref mut g: String) {} }",
     false, false,
     "fn f<'life0, 'life1, 'kestrel>(&'life0 self, x: u8, y: u8, __arg3: u8, __arg4: (u8, u8), "
     "mut __arg5: (u8, u8), mut e: &'life1 u8, g: String) -> BOX(()) "
     "where 'life0: 'kestrel, 'life1: 'kestrel, Self: 'kestrel"},
    // The body binds the subpattern on its own copy of the argument.
    {"binding_with_subpattern", "impl T for S { async fn f(mut x @ (a, b): (u8, u8)) {} }", false,
     false, "fn f<'kestrel>(x: (u8, u8)) -> BOX(())"},
    {"ref_binding_with_subpattern", "impl T for S { async fn f(ref x @ P { ref y, .. }: P) {} }",
     false, false, "fn f<'kestrel>(x: P) -> BOX(())"},
    // An expectation on a moved argument goes to the body's binding; the
    // parameter keeps an `allow` of the same lints. Other levels stay, and a
    // reference argument, not moved, keeps its `expect`.
    {"expectations_become_allows",
     "impl T for S { async fn f(#[expect(unused, reason = \"r\")] x: u8, #[cfg(a)] #[deny(b)] "
     "#[expect(c)] (a, b): (u8, u8), #[expect(d)] r: &u8) {} }",
     false, false,
     "fn f<'life0, 'kestrel>(#[allow(unused, reason = \"r\")] x: u8, #[cfg(a)] #[deny(b)] "
     "#[allow(c)] __arg1: (u8, u8), #[expect(d)] r: &'life0 u8) -> BOX(()) where 'life0: 'kestrel"},
    {"reference_keeps_pattern", "impl T for S { async fn f((a, b): &(u8, u8), &v: &u8) {} }", false,
     false,
     "fn f<'life0, 'life1, 'kestrel>((a, b): &'life0 (u8, u8), &v: &'life1 u8) -> BOX(()) "
     "where 'life0: 'kestrel, 'life1: 'kestrel"},
    {"parenthesized_reference_is_not_a_reference",
     "impl T for S { async fn f((a, b): (&(u8, u8))) {} }", false, false,
     "fn f<'life0, 'kestrel>(__arg0: (&'life0 (u8, u8))) -> BOX(()) where 'life0: 'kestrel"},
    {"first_index_without_receiver", "impl T for S { async fn f(_: u8, Wrap(x): Wrap) {} }", false,
     false, "fn f<'kestrel>(__arg0: u8, __arg1: Wrap) -> BOX(())"},
    {"receiver_mut_removed", "impl T for S { async fn f(mut self) {} }", false, false,
     "fn f<'kestrel>(self) -> BOX(()) where Self: 'kestrel"},
    {"typed_receiver_mut_removed", "impl T for S { async fn f(mut self: Box<Self>) {} }", false,
     false, "fn f<'kestrel>(self: Box<Self>) -> BOX(()) where Self: 'kestrel"},
    // Without a body nothing binds the patterns: they stay as written, for
    // the compiler to refuse as it does without the attribute.
    {"bodiless_trait_method_keeps_patterns",
     "trait T { async fn f(mut self, mut x: u8, ref y: u8, _: u8, (a, b): (u8, u8), "
     "z @ 1..=2: u8, #[expect(c)] Wrap(w): Wrap); }",
     false, false,
     "fn f<'kestrel>(mut self, mut x: u8, ref y: u8, _: u8, (a, b): (u8, u8), z @ 1..=2: u8, "
     "#[expect(c)] Wrap(w): Wrap) -> BOX(()) where Self: 'kestrel"},
    {"default_body_rewrites_patterns", "trait T { async fn f(mut x: u8, (a, b): (u8, u8)) {} }",
     true, false, "fn f<'kestrel>(x: u8, __arg1: (u8, u8)) -> BOX(())"},

    // Which argument lifetimes get names. A fn pointer or `Fn(..) -> ..`
    // argument keeps its elided lifetimes: they are higher-ranked there, and
    // naming them would tie the output to one input's lifetime.
    {"fn_pointer_keeps_its_lifetimes", "trait T { async fn f(g: fn(&u8) -> &u8, h: fn(&'_ u8)); }",
     false, false, "fn f<'kestrel>(g: fn(&u8) -> &u8, h: fn(&'_ u8)) -> BOX(())"},
    {"fn_trait_keeps_its_lifetimes", "trait T { async fn f(&self, g: impl Fn(&u8) -> &u8); }",
     false, false,
     "fn f<'life0, 'kestrel>(&'life0 self, g: impl 'kestrel + Fn(&u8) -> &u8) -> BOX(()) "
     "where 'life0: 'kestrel, Self: 'kestrel"},
    {"nested_references_outer_first", "trait T { async fn f(s: &&str, p: Pair<'_, '_>); }", false,
     false,
     "fn f<'life0, 'life1, 'life2, 'life3, 'kestrel>(s: &'life0 &'life1 str, "
     "p: Pair<'life2, 'life3>) -> BOX(()) where 'life0: 'kestrel, 'life1: 'kestrel, "
     "'life2: 'kestrel, 'life3: 'kestrel"},
    {"binding_reference_in_impl_trait", "trait T { async fn f(i: impl Iterator<Item = &u8>); }",
     false, false,
     "fn f<'life0, 'kestrel>(i: impl 'kestrel + Iterator<Item = &'life0 u8>) -> BOX(()) "
     "where 'life0: 'kestrel"},
    {"fn_pointer_returning_impl_trait", "trait T { async fn f(g: fn() -> impl Display); }", false,
     false, "fn f<'kestrel>(g: fn() -> (impl 'kestrel + Display)) -> BOX(())"},
    {"macro_type_untouched", "trait T { async fn f(m: mac!(&u8)); }", false, false,
     "fn f<'kestrel>(m: mac!(&u8)) -> BOX(())"},

    // `Self` anywhere in the signature asks for the predicate on Self.
    {"self_in_argument_type", "trait T { async fn f(x: Vec<Self>); }", false, false,
     "fn f<'kestrel>(x: Vec<Self>) -> BOX(()) where Self: 'kestrel"},
    {"self_in_where_clause", "trait T { async fn f() where Self: Send; }", false, false,
     "fn f<'kestrel>() -> BOX(()) where Self: 'kestrel, Self: Send"},
    {"no_self_anywhere", "trait T { async fn f(x: u8) -> Option<String>; }", true, false,
     "fn f<'kestrel>(x: u8) -> BOX(Option<String>)"},

    // impl Trait in arguments and in the return type.
    {"impl_trait_args",
     "trait T { async fn f(x: impl Display, y: &impl Display, z: Vec<impl Debug + Send>); }", false,
     false,
     "fn f<'life0, 'kestrel>(x: impl 'kestrel + Display, y: &'life0 (impl 'kestrel + Display), "
     "z: Vec<impl 'kestrel + Debug + Send>) -> BOX(()) where 'life0: 'kestrel"},
    {"impl_trait_return_unchanged", "trait T { async fn f(&self) -> impl Display; }", false, false,
     "fn f<'life0, 'kestrel>(&'life0 self) -> BOX(impl Display) "
     "where 'life0: 'kestrel, Self: 'kestrel"},
    {"return_lifetime_stays_elided", "trait T { async fn f(&self) -> &str; }", false, false,
     "fn f<'life0, 'kestrel>(&'life0 self) -> BOX(&str) where 'life0: 'kestrel, Self: 'kestrel"},
    {"unit_return_written", "trait T { async fn f() -> (); }", false, false,
     "fn f<'kestrel>() -> BOX(())"},

    // Qualifiers other than `async` stay.
    {"unsafe_extern", "trait T { async unsafe extern \"C\" fn f(); }", false, false,
     "unsafe extern \"C\" fn f<'kestrel>() -> BOX(())"},
};

INSTANTIATE_TEST_SUITE_P(Signatures, SigTable, ::testing::ValuesIn(kSigCases),
                         [](const ::testing::TestParamInfo<SigCase>& info) {
                           return std::string(info.param.name);
                         });

// --- Spans -------------------------------------------------------------------

// Every token of a stream depth first, groups included before their insides.
void flatten(const TokenStream& ts, std::vector<const TokenTree*>& out) {
  for (const TokenTree& t : ts) {
    out.push_back(&t);
    if (t.is_group()) flatten(*t.stream(), out);
  }
}

struct Flat {
  TokenStream ts;
  std::vector<const TokenTree*> all;

  explicit Flat(TokenStream s) : ts(std::move(s)) { flatten(ts, all); }

  // The n-th identifier or punctuation spelled `text`, or a group opened by it.
  const TokenTree& find(const std::string& text, int n = 0) const {
    for (const TokenTree* t : all) {
      bool hit = false;
      if (t->is_ident()) hit = t->text() == text;
      if (t->is_punct()) hit = std::string(1, t->ch) == text;
      if (t->is_group()) hit = (text == "(" && t->delim == tok::Delim::Paren);
      if (hit && n-- == 0) return *t;
    }
    ADD_FAILURE() << "no token `" << text << "`";
    static const TokenTree none;
    return none;
  }
  // The token right after `t`.
  const TokenTree& after(const TokenTree& t, int k = 1) const {
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i] == &t && i + k < all.size()) return *all[i + k];
    }
    ADD_FAILURE() << "nothing after the token";
    static const TokenTree none;
    return none;
  }
};

TEST(SigSpans, FnTakesAsyncSpanAndLifetimesSitAtTheirAmpersand) {
  //                 1234567890123456789012345678901234567890
  Source src("trait T { async fn f(&self, x: &u8); }");
  Parsed p(src.tokens);
  Flat out(p.rewrite(false, false));

  EXPECT_EQ(src.where(out.find("fn").span), "1:11");  // the `async`
  // <'life0, 'life1, 'kestrel>: the new `<` at the name, `>` at the parens,
  // both resolving at the call site (a generic list the user did not write).
  EXPECT_EQ(src.where(out.find("<").span), "1:20 call");
  EXPECT_EQ(src.where(out.find(">").span), "1:21 call");
  const TokenTree& life0 = out.find("life0");
  EXPECT_EQ(src.where(life0.span), "1:22");  // the receiver's `&`
  EXPECT_EQ(src.where(out.find("life1").span), "1:32");
  // The parameter `'kestrel` at the name, resolving at the call site.
  EXPECT_EQ(src.where(out.find("kestrel").span), "1:20 call");

  // where 'life0: 'kestrel: the `:` and `'kestrel` at the lifetime's span;
  // the created `where` at the end of the signature, the closing
  // parenthesis here, resolving at the call site.
  const TokenTree& where = out.find("where");
  EXPECT_EQ(src.where(where.span), "1:35 call");
  const TokenTree& pred_life0 = out.after(where, 2);
  ASSERT_EQ(pred_life0.text(), "life0");
  EXPECT_EQ(src.where(pred_life0.span), "1:22");
  EXPECT_EQ(src.where(out.after(pred_life0, 1).span), "1:22");  // `:`
  EXPECT_EQ(src.where(out.after(pred_life0, 2).span), "1:22");  // `'`
  const TokenTree& bound = out.after(pred_life0, 3);
  ASSERT_EQ(bound.text(), "kestrel");
  EXPECT_EQ(src.where(bound.span), "1:22");

  // Self: 'kestrel is all at the end of the signature.
  const TokenTree& self_ty = out.find("Self");
  EXPECT_EQ(src.where(self_ty.span), "1:35");
  EXPECT_EQ(src.where(out.after(self_ty, 1).span), "1:35");
  EXPECT_EQ(src.where(out.after(self_ty, 3).span), "1:35");

  // No return type: `->`, `()` and the future type at the closing
  // parenthesis of the inputs.
  EXPECT_EQ(src.where(out.find("-").span), "1:35 call");
  EXPECT_EQ(src.where(out.find("Output").span), "1:35 call");
  EXPECT_EQ(src.where(out.find("Pin").span), "1:35 call");
}

TEST(SigSpans, WrittenGenericsArrowAndReturnTypeKeepTheirSpans) {
  //                 1234567890123456789012345678901234567890
  Source src("trait T { async fn f<>() -> u8; }");
  Parsed p(src.tokens);
  Flat out(p.rewrite(false, false));
  EXPECT_EQ(src.where(out.find("<").span), "1:21");
  EXPECT_EQ(src.where(out.find(">").span), "1:22");
  EXPECT_EQ(src.where(out.find("-").span), "1:26");
  EXPECT_EQ(src.where(out.find("u8").span), "1:29");
}

// The future type stands where the user's return type does: its tokens at
// the type's first token, its two closing `>` at the last, all resolving at
// the call site, so the compiler's span of the type covers the user's. The
// Self predicate follows at the last token with the user's resolution (the
// signature's span then runs from the user's first token to it), but for
// the paths of its bounds, which must resolve in any edition.
TEST(SigSpans, FutureTypeCoversTheWrittenReturnType) {
  //                 1234567890123456789012345678901234567890123456
  Source src("trait T { async fn f(&self) -> Option<String>; }");
  Parsed p(src.tokens);
  TokenStream printed = p.rewrite(/*has_default=*/true, false);
  Flat out(printed);
  const TokenTree& arrow = out.find("-");
  EXPECT_EQ(src.where(arrow.span), "1:29");  // the user's `->`
  for (const char* generated : {"core", "Pin", "Box", "dyn", "Future", "Output", "Send"}) {
    EXPECT_EQ(src.where(out.find(generated).span), "1:32 call") << generated;
  }
  EXPECT_EQ(src.where(out.after(arrow, 2).span), "1:32 call");  // the leading `::`
  EXPECT_EQ(src.where(out.find("Option").span), "1:32");        // the user's own
  EXPECT_EQ(src.where(out.find("String").span), "1:39");
  // ... String > + Send + 'kestrel > > where ...: the last two `>` at the
  // user's last `>`.
  const TokenTree& where = out.find("where");
  EXPECT_EQ(src.where(out.after(where, -1).span), "1:45 call");
  EXPECT_EQ(src.where(out.after(where, -2).span), "1:45 call");
  EXPECT_EQ(src.where(where.span), "1:45 call");
  // Self: ::core::marker::Sync + 'kestrel
  const TokenTree& self_ty = out.find("Self");
  EXPECT_EQ(src.where(self_ty.span), "1:45");
  EXPECT_EQ(src.where(out.after(self_ty, 2).span), "1:45 call");  // `::`
  EXPECT_EQ(src.where(out.find("Sync").span), "1:45 call");
  const TokenTree& last = out.after(self_ty, 13);  // Self : :: core :: marker :: Sync + ' kestrel
  EXPECT_EQ(last.text(), "kestrel");
  EXPECT_EQ(src.where(last.span), "1:45");
}

TEST(SigSpans, TypeParamPredicateSitsAtColonOrName) {
  //                 1234567890123456789012345678901234567890
  Source src("trait T { async fn f<A: Clone, B>(a: A, b: B); }");
  Parsed p(src.tokens);
  Flat out(p.rewrite(false, false));
  // where A: 'kestrel + Clone, B: 'kestrel +
  // `:`, `'`, `kestrel`, `+` at the colon (or the name); `'kestrel` resolves
  // at the call site so that it does not count as a bound the user wrote.
  const char* const resolution[] = {"", "", " call", " call", ""};
  const TokenTree& where = out.find("where");
  const TokenTree& a = out.after(where, 1);
  ASSERT_EQ(a.text(), "A");
  EXPECT_EQ(src.where(a.span), "1:22");
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(src.where(out.after(a, k).span), std::string("1:23") + resolution[k])
        << "token " << k << " after A";
  }
  EXPECT_EQ(src.where(out.after(a, 5).span), "1:25");  // `Clone` keeps its own
  const TokenTree& b = out.after(a, 7);
  ASSERT_EQ(b.text(), "B");
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(src.where(out.after(b, k).span), std::string("1:32") + resolution[k])
        << "token " << k << " after B";
  }
}

// A parameter with attributes keeps `: ... + 'kestrel` in the list; its
// colon stands at the user's colon, or at the name when there was none,
// never at the attribute.
TEST(SigSpans, AttributedParamColonSitsAtTheParam) {
  //                 1234567890123456789012345678901234567890123456
  Source src("trait T { async fn f<#[a] A, #[b] B: Clone>(); }");
  Parsed p(src.tokens);
  Flat out(p.rewrite(false, false));
  const TokenTree& a = out.find("A");
  EXPECT_EQ(out.after(a, 1).ch, ':');
  EXPECT_EQ(src.where(out.after(a, 1).span), "1:27 call");
  EXPECT_EQ(src.where(out.after(a, 3).span), "call site");  // `kestrel`
  const TokenTree& b = out.find("B");
  EXPECT_EQ(out.after(b, 1).ch, ':');
  EXPECT_EQ(src.where(out.after(b, 1).span), "1:36 call");
}

// The user's own predicates come after the generated ones, so a where
// clause the user wrote ends as written: the compiler appends a suggested
// bound there. A `where` the user wrote with nothing after it resolves at
// the call site, as a created one does.
TEST(SigSpans, UserWhereClauseEndsTheSignature) {
  //                 123456789012345678901234567890123456789012345678901
  Source src("trait T { async fn f(self) -> u8 where Self: Sized,; }");
  Parsed p(src.tokens);
  Flat out(p.rewrite(false, false));
  const TokenTree& where = out.find("where");
  EXPECT_EQ(src.where(where.span), "1:34");
  const TokenTree& generated = out.after(where, 1);  // Self: 'kestrel, at the `u8`
  ASSERT_EQ(generated.text(), "Self");
  EXPECT_EQ(src.where(generated.span), "1:31");
  const TokenTree& comma = out.after(generated, 4);
  ASSERT_EQ(comma.ch, ',');
  EXPECT_EQ(src.where(comma.span), "call site");
  const TokenTree& user = out.after(comma, 1);
  EXPECT_EQ(src.where(user.span), "1:40");
  EXPECT_EQ(src.where(out.after(user, 2).span), "1:46");  // `Sized`
  EXPECT_EQ(src.where(out.after(user, 3).span), "1:51");  // the user's `,` ...
  EXPECT_EQ(&out.after(user, 3), out.all.back());         // ... ends the signature

  Source empty("trait T { async fn f(&self) where; }");
  Parsed pe(empty.tokens);
  Flat oute(pe.rewrite(false, false));
  EXPECT_EQ(empty.where(oute.find("where").span), "1:29 call");
}

TEST(SigSpans, ContextLifetimePredicateSitsAtTheHeaderLifetime) {
  //                 1234567890123456789012345678901234567890
  Source src("trait Tr<'a> { async fn f(x: &'a str); }");
  Parsed p(src.tokens);
  Flat out(p.rewrite(false, false));
  const TokenTree& where = out.find("where");
  const TokenTree& a = out.after(where, 2);
  ASSERT_EQ(a.text(), "a");
  EXPECT_EQ(src.where(out.after(where, 1).span), "1:10");  // `'a` as in the header
  EXPECT_EQ(src.where(a.span), "1:11");
  EXPECT_EQ(src.where(out.after(a, 1).span), "1:10");  // `:`
  EXPECT_EQ(src.where(out.after(a, 2).span), "1:10");  // `'`
  EXPECT_EQ(src.where(out.after(a, 3).span), "1:10");  // `kestrel`
}

TEST(SigSpans, ContextTypeParamPredicateSitsAtTheHeaderParamFromTheCallSite) {
  //                 1234567890123456789012345678901234567890
  Source src("trait Tr<Req> { async fn f(r: Req); }");
  Parsed p(src.tokens);
  Flat out(p.rewrite(false, false));
  const TokenTree& req = out.after(out.find("where"), 1);
  ASSERT_EQ(req.text(), "Req");
  EXPECT_EQ(src.where(req.span), "1:10 call");
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(src.where(out.after(req, i).span), "1:10 call");
}

TEST(SigSpans, PositionalArgumentIsAtThePatternWithMixedSite) {
  //                 1234567890123456789012345678901234567890
  Source src("impl T for S { async fn f(&self, (a, b): (u8, u8), _: u8) {} }");
  Parsed p(src.tokens);
  Flat out(p.rewrite(false, false));
  EXPECT_EQ(src.where(out.find("__arg1").span), "1:34 mixed");
  EXPECT_EQ(src.where(out.find("__arg2").span), "1:52 mixed");
}

TEST(SigSpans, MutOfPositionalArgumentIsTheBindingsMut) {
  //                 1234567890123456789012345678901234567890
  Source src("impl T for S { async fn f((a, mut b): (u8, u8)) {} }");
  Parsed p(src.tokens);
  Flat out(p.rewrite(false, false));
  EXPECT_EQ(src.where(out.find("mut").span), "1:31");
}

// --- positional_arg and where_clause_or_default ----------------------------

TEST(PositionalArg, NamesByDecimalIndexAtTheFirstToken) {
  Source src("Some(x)");
  const auto pat = parse_all(src.tokens, tok::Span::call_site(),
                             [](Cursor& c) { return parse_pat_no_top_alt(c); });
  for (size_t index : {0, 7, 10, 123}) {
    const Ident id = positional_arg(index, *pat);
    EXPECT_EQ(id.text, "__arg" + std::to_string(index));
    EXPECT_FALSE(id.raw);
    EXPECT_EQ(src.where(id.span), "1:1 mixed");
  }
}

TEST(WhereClauseOrDefault, CreatesAnEmptyClauseOnceAndPrintsNothingEmpty) {
  std::optional<WhereClause> slot;
  WhereClause& made = where_clause_or_default(slot);
  ASSERT_TRUE(slot.has_value());
  EXPECT_EQ(&made, &*slot);
  EXPECT_TRUE(made.predicates.empty());
  EXPECT_TRUE(made.where_token.span().is_call_site());
  EXPECT_TRUE(to_tokens(made).empty());

  // A second call returns the same clause, with what was added to it.
  auto pred = make_node<PredicateLifetime>();
  pred->lifetime = Lifetime::at("a", tok::Span::call_site());
  made.predicates.push(std::move(pred));
  EXPECT_EQ(&where_clause_or_default(slot), &made);
  EXPECT_EQ(slot->predicates.size(), 1u);
}

// --- Failures ------------------------------------------------------------------

TEST(TransformSig, NonAsyncSignatureIsAnInternalError) {
  Parsed p(tok::lex_text("trait T { fn f(&self); }"));
  ASSERT_NE(p.sig, nullptr);
  EXPECT_THROW(transform_sig(p.cx, *p.sig, true, false), InternalError);
}

TEST(TransformSig, EachSignatureNumbersFromLife0) {
  AnnotatedItem item =
      parse_annotated_item(tok::lex_text("trait T { async fn f(&self); async fn g(x: &u8); }"));
  Context cx{Context::Kind::Trait};
  cx.generics = &item.trait_def->generics;
  cx.supertraits = &item.trait_def->supertraits;
  auto& f = node_as<TraitItemFn>(*item.trait_def->items[0])->sig;
  auto& g = node_as<TraitItemFn>(*item.trait_def->items[1])->sig;
  transform_sig(cx, f, true, false);
  transform_sig(cx, g, false, false);
  EXPECT_TOKENS(to_tokens(g), expand_shorthands("fn g<'life0, 'kestrel>(x: &'life0 u8) -> BOX(()) "
                                                "where 'life0: 'kestrel"));
}

// --- Context::lifetimes ---------------------------------------------------------

TEST(ContextLifetimes, YieldsEachUsedParameterOnceInDeclarationOrder) {
  AnnotatedItem item =
      parse_annotated_item(tok::lex_text("trait Tr<'a, T, 'b, 'c, const N: usize> {}"));
  Context cx{Context::Kind::Trait};
  cx.generics = &item.trait_def->generics;
  auto names = [&](std::vector<const char*> used) {
    std::vector<Lifetime> lts;
    for (const char* u : used) lts.push_back(Lifetime::at(u, tok::Span::call_site()));
    std::string out;
    for (const LifetimeParam* lp : cx.lifetimes(lts)) out += lp->lifetime.ident.text + " ";
    return out;
  };
  EXPECT_EQ(names({}), "");
  EXPECT_EQ(names({"c", "a"}), "a c ");
  EXPECT_EQ(names({"b", "b", "b"}), "b ");
  EXPECT_EQ(names({"static", "x", "T", "N"}), "");
  EXPECT_EQ(names({"a", "b", "c", "a"}), "a b c ");
}

TEST(ContextLifetimes, YieldsTheHeadersOwnLifetime) {
  Source src("trait Tr<'a> {}");
  AnnotatedItem item = parse_annotated_item(src.tokens);
  Context cx{Context::Kind::Trait};
  cx.generics = &item.trait_def->generics;
  auto got = cx.lifetimes({Lifetime::at("a", tok::Span::call_site())});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(src.where(got[0]->lifetime.span()), "1:10");
}

TEST(ContextLifetimes, AssocTypeMembershipIsByTextAndImplOnly) {
  std::vector<std::string> names{"Fut", "Out"};
  Context impl{Context::Kind::Impl};
  impl.impl_trait_assoc_types = &names;
  EXPECT_TRUE(impl.has_impl_trait_assoc_type("Out"));
  EXPECT_FALSE(impl.has_impl_trait_assoc_type("out"));
  EXPECT_FALSE(impl.has_impl_trait_assoc_type("Other"));
  Context trait{Context::Kind::Trait};
  EXPECT_FALSE(trait.has_impl_trait_assoc_type("Out"));
}

}  // namespace
}  // namespace kestrel
