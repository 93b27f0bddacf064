// Lifetimes in a method's inputs: which are named 'life0, 'life1, ... (and
// at which token), which are recorded as written, and which are left alone;
// and the 'kestrel bound that impl-Trait argument types receive.
#include "rewrite/lifetime.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.hpp"
#include "support/source_testing.hpp"
#include "support/token_testing.hpp"
#include "syntax/tree.hpp"
#include "token/lexer.hpp"
#include "token/print.hpp"
#include "token/source_map.hpp"

namespace kestrel {
namespace {

using syntax::Lifetime;
using syntax::P;
using syntax::Signature;
using syntax::Type;
using tok::Span;
using tok::TokenStream;
using tok::TokenTree;

using tok::Source;

// Parses all of `src` with `parse` into `out`; a parse error or a parser
// that is not there yet is reported as a test failure and returns false.
template <class T, class F>
bool parse_into(const Source& src, F parse, T& out) {
  try {
    out = syntax::parse_all(src.tokens, Span::call_site(), parse);
    return true;
  } catch (const Error& e) {
    ADD_FAILURE() << "does not parse: " << e.message << "\n  " << src.text;
  } catch (const InternalError& e) {
    ADD_FAILURE() << e.message << "\n  " << src.text;
  }
  return false;
}

// Runs one collector over a signature's inputs the way the signature
// rewrite does: the receiver, then each argument's type, never a pattern.
void collect(CollectLifetimes& c, Signature& sig) {
  for (P<syntax::FnArg>& arg : sig.inputs) {
    if (auto* r = syntax::node_as<syntax::Receiver>(*arg)) {
      c.visit_receiver_entry(*r);
    } else if (auto* typed = syntax::node_as<syntax::FnArgTyped>(*arg)) {
      c.visit_type_entry(typed->ty);
    }
  }
}

std::string names(const std::vector<Lifetime>& lts) {
  std::string out;
  for (const Lifetime& lt : lts) out += (out.empty() ? "'" : " '") + lt.ident.text;
  return out;
}

// The identifier token `name` of a printed lifetime, and the `'` before it.
struct PrintedLifetime {
  const TokenTree* apostrophe = nullptr;
  const TokenTree* ident = nullptr;
};

void find_lifetime(const TokenStream& ts, const std::string& name, PrintedLifetime& out) {
  for (size_t i = 0; i < ts.size() && !out.ident; ++i) {
    if (ts[i].is_group()) find_lifetime(*ts[i].stream(), name, out);
    if (i > 0 && ts[i].is_ident() && ts[i].text() == name && ts[i - 1].is_punct('\'')) {
      out.apostrophe = &ts[i - 1];
      out.ident = &ts[i];
    }
  }
}

// --- Naming and collecting ----------------------------------------------------

struct CollectCase {
  const char* params;     // the parameter list of `fn f`
  const char* expected;   // the parameter list afterwards
  const char* elided;     // the generated lifetimes, in order
  const char* explicit_;  // the recorded named lifetimes, in order
};

const CollectCase kCollectCases[] = {
    // Nothing to name.
    {"(x: u8, y: String) -> &u8", "(x: u8, y: String) -> &u8", "", ""},
    {"(self, mut self)", "(self, mut self)", "", ""},
    {"(self: Box<Self>)", "(self: Box<Self>)", "", ""},
    // Receivers.
    {"(&self)", "(&'life0 self)", "'life0", ""},
    {"(&mut self)", "(&'life0 mut self)", "'life0", ""},
    {"(&'_ self)", "(&'life0 self)", "'life0", ""},
    {"(&'a mut self, x: &u8)", "(&'a mut self, x: &'life0 u8)", "'life0", "'a"},
    {"(self: &Self)", "(self: &'life0 Self)", "'life0", ""},
    {"(self: Pin<&mut Self>)", "(self: Pin<&'life0 mut Self>)", "'life0", ""},
    // References, outer before inner, in input order.
    {"(&self, a: &str, b: Foo<'_>, c: &'a T)",
     "(&'life0 self, a: &'life1 str, b: Foo<'life2>, c: &'a T)", "'life0 'life1 'life2", "'a"},
    {"(s: &&str)", "(s: &'life0 &'life1 str)", "'life0 'life1", ""},
    {"(s: &'_ mut T)", "(s: &'life0 mut T)", "'life0", ""},
    {"(x: &'a u8, y: &'a u8)", "(x: &'a u8, y: &'a u8)", "", "'a 'a"},
    {"(s: &'static str)", "(s: &'static str)", "", "'static"},
    {"(p: Pair<'_, '_>)", "(p: Pair<'life0, 'life1>)", "'life0 'life1", ""},
    {"(p: Pair<'a, '_, T>)", "(p: Pair<'a, 'life0, T>)", "'life0", "'a"},
    // Pointers, slices, arrays, tuples, parentheses, qualified paths.
    {"(x: *const &u8, y: &[&u8], z: [&u8; 2])",
     "(x: *const &'life0 u8, y: &'life1 [&'life2 u8], z: [&'life3 u8; 2])",
     "'life0 'life1 'life2 'life3", ""},
    {"(t: (&u8, (&'b u8)))", "(t: (&'life0 u8, (&'b u8)))", "'life0", "'b"},
    {"(x: <&T as Tr<'_>>::Out<&u8>)", "(x: <&'life0 T as Tr<'life1>>::Out<&'life2 u8>)",
     "'life0 'life1 'life2", ""},
    // Associated-type bindings and constraints are walked.
    {"(i: impl Iterator<Item = &u8>)", "(i: impl Iterator<Item = &'life0 u8>)", "'life0", ""},
    {"(i: impl Iterator<Item: Tr<'_>>)", "(i: impl Iterator<Item: Tr<'life0>>)", "'life0", ""},
    {"(d: &dyn Tr<'a>)", "(d: &'life0 dyn Tr<'a>)", "'life0", "'a"},
    // The bounds of a `dyn` or `impl` type: the future holds the argument,
    // so these lifetimes need naming and recording like the others (left
    // elided or unrecorded, the argument cannot be moved into the future).
    {"(b: Box<dyn Trait + '_>)", "(b: Box<dyn Trait + 'life0>)", "'life0", ""},
    {"(b: impl Trait + 'a)", "(b: impl Trait + 'a)", "", "'a"},
    {"(b: &(dyn Tr<'_> + Send + '_))", "(b: &'life0 (dyn Tr<'life1> + Send + 'life2))",
     "'life0 'life1 'life2", ""},
    {"(b: Box<dyn Fn(&u8) + 'a>)", "(b: Box<dyn Fn(&u8) + 'a>)", "", "'a"},
    // Binder declarations, captures and constraint bounds are not.
    {"(b: impl Tr + use<'a>)", "(b: impl Tr + use<'a>)", "", ""},
    {"(b: impl Iterator<Item: 'a>)", "(b: impl Iterator<Item: 'a>)", "", ""},
    // A macro's tokens are not looked at.
    {"(m: mac!(&u8))", "(m: mac!(&u8))", "", ""},
    // Inside a fn-pointer type or a `Fn(..)` argument list, an elided
    // lifetime belongs to that type's own higher-ranked scope: naming it
    // would turn `fn(&u8) -> &u8` into a type that no longer accepts every
    // lifetime. Named lifetimes there are still recorded.
    {"(f: fn(&u8) -> &u8)", "(f: fn(&u8) -> &u8)", "", ""},
    {"(g: impl Fn(&u8) -> &u8)", "(g: impl Fn(&u8) -> &u8)", "", ""},
    {"(g: Box<dyn FnMut(Foo<'_>, &'_ u8)>)", "(g: Box<dyn FnMut(Foo<'_>, &'_ u8)>)", "", ""},
    {"(h: for<'a> fn(&'a u8))", "(h: for<'a> fn(&'a u8))", "", "'a"},
    {"(f: fn(&'a u8, &u8) -> Foo<'b>)", "(f: fn(&'a u8, &u8) -> Foo<'b>)", "", "'a 'b"},
    {"(g: &dyn for<'x> Fn(&'x u8))", "(g: &'life0 dyn for<'x> Fn(&'x u8))", "'life0", "'x"},
    // Outside the fn pointer, naming goes on as usual, around it and after.
    {"(f: &fn(&u8), x: &u8)", "(f: &'life0 fn(&u8), x: &'life1 u8)", "'life0 'life1", ""},
    {"(f: Vec<(fn(&u8), &u8)>)", "(f: Vec<(fn(&u8), &'life0 u8)>)", "'life0", ""},
    // An expression (an array length, a const argument) is a const context
    // that cannot use the method's lifetimes: its elided ones stay as well.
    {"(x: [u8; size_of::<&u8>()])", "(x: [u8; size_of::<&u8>()])", "", ""},
    {"(x: [u8; { fn g(_: &u8) {} 3 }], y: &u8)", "(x: [u8; { fn g(_: &u8) {} 3 }], y: &'life0 u8)",
     "'life0", ""},
    {"(x: Buf<{ size_of::<&'static u8>() }>)", "(x: Buf<{ size_of::<&'static u8>() }>)", "",
     "'static"},
    // Numbering counts on past ten.
    {"(a: &u8, b: &u8, c: &u8, d: &u8, e: &u8, f: &u8, g: &u8, h: &u8, i: &u8, j: &u8, k: &u8)",
     "(a: &'life0 u8, b: &'life1 u8, c: &'life2 u8, d: &'life3 u8, e: &'life4 u8, "
     "f: &'life5 u8, g: &'life6 u8, h: &'life7 u8, i: &'life8 u8, j: &'life9 u8, k: &'life10 u8)",
     "'life0 'life1 'life2 'life3 'life4 'life5 'life6 'life7 'life8 'life9 'life10", ""},
};

TEST(CollectLifetimes, NamesElidedAndRecordsNamedLifetimes) {
  for (const CollectCase& tc : kCollectCases) {
    SCOPED_TRACE(tc.params);
    Source src(std::string("fn f") + tc.params);
    Signature sig;
    if (!parse_into(src, syntax::parse_signature, sig)) continue;
    CollectLifetimes c;
    collect(c, sig);
    EXPECT_TOKENS(syntax::to_tokens(sig), std::string("fn f") + tc.expected);
    EXPECT_EQ(names(c.elided), tc.elided);
    EXPECT_EQ(names(c.explicit_), tc.explicit_);
  }
}

TEST(CollectLifetimes, ArgumentPatternsAreNotWalked) {
  // A pattern holds no lifetimes of its own, but a path pattern can carry
  // generic arguments; the collector must only see types.
  Source src("fn f(S::<'_> { x }: S<'_>)");
  Signature sig;
  ASSERT_TRUE(parse_into(src, syntax::parse_signature, sig));
  CollectLifetimes c;
  collect(c, sig);
  EXPECT_TOKENS(syntax::to_tokens(sig), "fn f(S::<'_> { x }: S<'life0>)");
  EXPECT_EQ(names(c.elided), "'life0");
}

// Where each generated lifetime stands: at the `&` of an empty slot, at the
// `'` of a replaced `'_`. Both the printed tree and the `elided` copy carry it.
struct SpanCase {
  const char* sig;
  struct Expect {
    const char* name;
    const char* needle;
    int nth;
  } expect[3];
};

const SpanCase kSpanCases[] = {
    {"fn f(&self, a: &str, b: Foo<'_>)",
     {{"life0", "&", 0}, {"life1", "&", 1}, {"life2", "'_", 0}}},
    {"fn f(s: &&str)", {{"life0", "&", 0}, {"life1", "&", 1}}},
    {"fn f(s: &'_ mut T)", {{"life0", "'_", 0}}},
    {"fn f(&'_ self)", {{"life0", "'_", 0}}},
    {"fn f(self: Pin<&mut Self>)", {{"life0", "&", 0}}},
    {"fn f(p: Pair<'_, '_>)", {{"life0", "'_", 0}, {"life1", "'_", 1}}},
    {"fn f(b: Box<dyn Tr + '_>)", {{"life0", "'_", 0}}},
};

TEST(CollectLifetimes, GeneratedLifetimeCarriesTheSpanOfWhatItStandsFor) {
  for (const SpanCase& tc : kSpanCases) {
    SCOPED_TRACE(tc.sig);
    Source src(tc.sig);
    Signature sig;
    if (!parse_into(src, syntax::parse_signature, sig)) continue;
    CollectLifetimes c;
    collect(c, sig);
    TokenStream printed = syntax::to_tokens(sig);
    size_t index = 0;
    for (const auto& e : tc.expect) {
      if (!e.name) break;
      SCOPED_TRACE(e.name);
      const Span want = src.at(e.needle, e.nth);
      PrintedLifetime lt;
      find_lifetime(printed, e.name, lt);
      ASSERT_NE(lt.ident, nullptr);
      EXPECT_EQ(lt.apostrophe->span, want);
      EXPECT_EQ(lt.ident->span, want);
      ASSERT_LT(index, c.elided.size());
      EXPECT_EQ(c.elided[index].ident.text, e.name);
      EXPECT_EQ(c.elided[index].apostrophe, want);
      EXPECT_EQ(c.elided[index].ident.span, want);
      ++index;
    }
    EXPECT_EQ(index, c.elided.size());
  }
}

TEST(CollectLifetimes, RecordedNamedLifetimeKeepsItsOwnSpan) {
  Source src("fn f(x: &'a u8, y: Foo<'static>)");
  Signature sig;
  ASSERT_TRUE(parse_into(src, syntax::parse_signature, sig));
  CollectLifetimes c;
  collect(c, sig);
  ASSERT_EQ(c.explicit_.size(), 2u);
  EXPECT_EQ(c.explicit_[0].apostrophe, src.at("'a"));
  EXPECT_EQ(c.explicit_[1].apostrophe, src.at("'static"));
}

TEST(CollectLifetimes, NextLifetimeCountsWhatWasGenerated) {
  CollectLifetimes c;
  const Span s{7, false};
  Lifetime first = c.next_lifetime(s);
  Lifetime second = c.next_lifetime(Span::call_site());
  EXPECT_EQ(first.ident.text, "life0");
  EXPECT_EQ(first.apostrophe, s);
  EXPECT_EQ(first.ident.span, s);
  EXPECT_EQ(second.ident.text, "life1");
  EXPECT_EQ(names(c.elided), "'life0 'life1");
  EXPECT_TRUE(c.explicit_.empty());
}

TEST(CollectLifetimes, EachSignatureStartsAtLife0) {
  Source a("fn a(&self, x: &u8)");
  Source b("fn b(y: &u8)");
  Signature sig_a, sig_b;
  ASSERT_TRUE(parse_into(a, syntax::parse_signature, sig_a));
  ASSERT_TRUE(parse_into(b, syntax::parse_signature, sig_b));
  CollectLifetimes ca;
  collect(ca, sig_a);
  CollectLifetimes cb;
  collect(cb, sig_b);
  EXPECT_TOKENS(syntax::to_tokens(sig_b), "fn b(y: &'life0 u8)");
  EXPECT_EQ(names(cb.elided), "'life0");
}

TEST(CollectLifetimes, ReturnTypeGenericsAndWhereClauseAreNotGivenToIt) {
  Source src("fn f<'a, T: Tr<'_>>(x: &T) -> &u8 where T: 'a + Tr<&'a u8>");
  Signature sig;
  ASSERT_TRUE(parse_into(src, syntax::parse_signature, sig));
  CollectLifetimes c;
  collect(c, sig);
  EXPECT_TOKENS(syntax::to_tokens(sig),
                "fn f<'a, T: Tr<'_>>(x: &'life0 T) -> &u8 where T: 'a + Tr<&'a u8>");
  EXPECT_EQ(names(c.elided), "'life0");
  EXPECT_EQ(names(c.explicit_), "");
}

// --- 'kestrel on impl-Trait types -------------------------------------------------

struct ImplTraitCase {
  const char* ty;
  const char* expected;
};

const ImplTraitCase kImplTraitCases[] = {
    {"u32", "u32"},
    {"&str", "&str"},
    {"&dyn Display", "&dyn Display"},
    {"impl Display", "impl 'kestrel + Display"},
    {"impl Display + Send", "impl 'kestrel + Display + Send"},
    {"impl Display + 'kestrel", "impl 'kestrel + Display + 'kestrel"},
    {"impl ?Sized + for<'a> Fn(&'a u8)", "impl 'kestrel + ?Sized + for<'a> Fn(&'a u8)"},
    // Directly after `&`, `*const`/`*mut` and a fn pointer's `->`, the added
    // `+` would otherwise bind outside the type.
    {"&impl Display", "&(impl 'kestrel + Display)"},
    {"&mut impl Display", "&mut (impl 'kestrel + Display)"},
    {"&'a impl Display", "&'a (impl 'kestrel + Display)"},
    {"*const impl Display", "*const (impl 'kestrel + Display)"},
    {"*mut impl Display", "*mut (impl 'kestrel + Display)"},
    {"&&impl Display", "&&(impl 'kestrel + Display)"},
    {"fn() -> impl Display", "fn() -> (impl 'kestrel + Display)"},
    {"unsafe extern \"C\" fn(u8) -> impl Display",
     "unsafe extern \"C\" fn(u8) -> (impl 'kestrel + Display)"},
    {"fn(impl Display)", "fn(impl 'kestrel + Display)"},
    {"fn(u8)", "fn(u8)"},
    // Already parenthesized: no second pair.
    {"&(impl Display)", "&(impl 'kestrel + Display)"},
    // Everywhere else the bound goes in without parentheses.
    {"Vec<impl Display>", "Vec<impl 'kestrel + Display>"},
    {"&[impl Display]", "&[impl 'kestrel + Display]"},
    {"[impl Display; 2]", "[impl 'kestrel + Display; 2]"},
    {"(impl A, impl B)", "(impl 'kestrel + A, impl 'kestrel + B)"},
    {"Box<dyn Fn() -> impl A>", "Box<dyn Fn() -> impl 'kestrel + A>"},
    {"impl Iterator<Item = impl Display>",
     "impl 'kestrel + Iterator<Item = impl 'kestrel + Display>"},
    {"&impl Iterator<Item = &impl Display>",
     "&(impl 'kestrel + Iterator<Item = &(impl 'kestrel + Display)>)"},
    // Expressions are not entered.
    {"[u8; { fn g(_: impl A) {} 3 }]", "[u8; { fn g(_: impl A) {} 3 }]"},
    {"Buf<{ f::<impl A>() }>", "Buf<{ f::<impl A>() }>"},
};

TEST(AddLifetimeToImplTrait, BoundsEveryImplTraitByKestrel) {
  for (const ImplTraitCase& tc : kImplTraitCases) {
    SCOPED_TRACE(tc.ty);
    Source src(tc.ty);
    P<Type> ty;
    if (!parse_into(src, syntax::parse_type, ty)) continue;
    AddLifetimeToImplTrait v;
    v.visit_type(ty);
    EXPECT_TOKENS(syntax::to_tokens(*ty), tc.expected);
  }
}

TEST(AddLifetimeToImplTrait, OneWalkerServesManyTypes) {
  AddLifetimeToImplTrait v;
  Source a("impl A");
  Source b("&impl B");
  P<Type> ta, tb;
  ASSERT_TRUE(parse_into(a, syntax::parse_type, ta));
  ASSERT_TRUE(parse_into(b, syntax::parse_type, tb));
  v.visit_type(ta);
  v.visit_type(tb);
  EXPECT_TOKENS(syntax::to_tokens(*ta), "impl 'kestrel + A");
  EXPECT_TOKENS(syntax::to_tokens(*tb), "&(impl 'kestrel + B)");
}

TEST(AddLifetimeToImplTrait, KestrelAndItsPlusStandAtTheImplKeyword) {
  Source src("(impl A, impl B + C)");
  P<Type> ty;
  ASSERT_TRUE(parse_into(src, syntax::parse_type, ty));
  AddLifetimeToImplTrait v;
  v.visit_type(ty);
  TokenStream printed = syntax::to_tokens(*ty);
  ASSERT_TOKENS(printed, "(impl 'kestrel + A, impl 'kestrel + B + C)");
  const TokenStream& inner = *printed[0].stream();
  // impl ' kestrel + A , impl ' kestrel + B + C
  for (size_t first : {size_t{0}, size_t{6}}) {
    const Span impl_span = src.at("impl", first == 0 ? 0 : 1);
    EXPECT_EQ(inner[first].span, impl_span);
    EXPECT_EQ(inner[first + 1].span, impl_span);  // '
    EXPECT_EQ(inner[first + 2].span, impl_span);  // kestrel
    EXPECT_EQ(inner[first + 3].span, impl_span);  // +
  }
  // The user's own `+` keeps its span.
  EXPECT_EQ(inner[11].span, src.at("+"));
}

struct ParenSpanCase {
  const char* ty;
  const char* needle;  // where both parentheses must stand
  size_t group_index;  // which top-level token of the printed type is the group
};

const ParenSpanCase kParenSpanCases[] = {
    {"&impl A", "&", 1},
    {"&mut impl A", "&", 2},
    {"*const impl A", "*", 2},
    {"fn() -> impl A", "->", 4},
};

TEST(AddLifetimeToImplTrait, AddedParenthesesStandAtTheTokenBeforeThem) {
  for (const ParenSpanCase& tc : kParenSpanCases) {
    SCOPED_TRACE(tc.ty);
    Source src(tc.ty);
    P<Type> ty;
    if (!parse_into(src, syntax::parse_type, ty)) continue;
    AddLifetimeToImplTrait v;
    v.visit_type(ty);
    TokenStream printed = syntax::to_tokens(*ty);
    ASSERT_LT(tc.group_index, printed.size());
    const TokenTree& group = printed[tc.group_index];
    ASSERT_TRUE(group.is_group(tok::Delim::Paren)) << tok::to_string(printed);
    const Span want = src.at(tc.needle);
    EXPECT_EQ(group.span, want);
    EXPECT_EQ(group.open(), want);
    EXPECT_EQ(group.close(), want);
    EXPECT_TOKENS(*group.stream(), "impl 'kestrel + A");
  }
}

TEST(ParenthesizeImplTrait, WrapsOnlyAnImplTraitType) {
  const Span at{5, false};
  struct Case {
    const char* ty;
    const char* expected;
  } cases[] = {
      {"impl A + B", "(impl A + B)"},
      {"(impl A)", "(impl A)"},
      {"dyn A", "dyn A"},
      {"Vec<impl A>", "Vec<impl A>"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.ty);
    Source src(tc.ty);
    P<Type> ty;
    if (!parse_into(src, syntax::parse_type, ty)) continue;
    parenthesize_impl_trait(ty, at);
    TokenStream printed = syntax::to_tokens(*ty);
    EXPECT_TOKENS(printed, tc.expected);
    if (std::string(tc.ty) == "impl A + B") {
      ASSERT_EQ(printed.size(), 1u);
      EXPECT_EQ(printed[0].open(), at);
      EXPECT_EQ(printed[0].close(), at);
      // The inner type is the former one, its tokens and spans unchanged.
      EXPECT_EQ((*printed[0].stream())[0].span, src.at("impl"));
      EXPECT_EQ((*printed[0].stream())[2].span, src.at("+"));
    }
  }
}

}  // namespace
}  // namespace kestrel
