// Does a method refer to the implementing type; do raw tokens mention
// `Self` or `fn`; which `mut` binding does an argument pattern hold.
#include "rewrite/self_detect.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/error.hpp"
#include "support/source_testing.hpp"
#include "support/token_testing.hpp"
#include "syntax/tree.hpp"
#include "token/lexer.hpp"
#include "token/source_map.hpp"

namespace kestrel {
namespace {

using tok::Span;
using tok::TokenStream;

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

struct BoolCase {
  const char* text;
  bool expected;
};

// --- has_self_in_sig --------------------------------------------------------------

const BoolCase kSigCases[] = {
    // Every receiver form counts, whatever its type says.
    {"fn f(&self)", true},
    {"fn f(self)", true},
    {"fn f(mut self)", true},
    {"fn f(&'a mut self)", true},
    {"fn f(self: Box<Self>)", true},
    {"fn f(self: Rc<Foo>)", true},
    // `Self` as a type anywhere in the signature.
    {"fn f() -> Self", true},
    {"fn f(x: Vec<Self>)", true},
    {"fn f(x: &Self)", true},
    {"fn f(x: Self::Item)", true},
    {"fn f<T: Into<Self>>(x: T)", true},
    {"fn f<T = Self>()", true},
    {"fn f() where Self: Send", true},
    {"fn f() where u8: From<Self>", true},
    {"fn f(x: impl Fn(Self) -> u8)", true},
    {"fn f(x: fn() -> Option<Self>)", true},
    // The qualified self type of `<Self as Trait>::Output` is a type path.
    {"fn f(x: <Self as Trait>::Output)", true},
    {"fn f(x: <u8 as Trait<Self>>::Output)", true},
    // In an array length, as a value path.
    {"fn f(x: [u8; Self::N])", true},
    // A macro in type position: its tokens, unless they contain `fn`.
    {"fn f(x: mac!(Self))", true},
    {"fn f(x: mac!(fn() -> Self))", false},
    // Nothing that refers to the implementing type.
    {"fn f(x: u8) -> Option<String>", false},
    {"fn f()", false},
    {"fn f(x: self::Foo)", false},
    {"fn f(x: SelfRef, y: my::Self_)", false},
    {"fn f(x: Foo<Selfish>)", false},
    // The path of a struct or tuple-struct pattern is not examined.
    {"fn f(Self { x }: S)", false},
    {"fn f(Self(x): S)", false},
    {"fn f(S::<Self> { x }: S)", true},
};

TEST(HasSelfInSig, ReceiverOrSelfAnywhereInTheSignature) {
  for (const BoolCase& tc : kSigCases) {
    SCOPED_TRACE(tc.text);
    Source src(tc.text);
    syntax::Signature sig;
    if (!parse_into(src, syntax::parse_signature, sig)) continue;
    EXPECT_EQ(has_self_in_sig(sig), tc.expected);
    // Asking changes nothing.
    EXPECT_TOKENS(syntax::to_tokens(sig), tc.text);
  }
}

// --- has_self_in_block ------------------------------------------------------------

const BoolCase kBlockCases[] = {
    // Value and type paths.
    {"{ Self::new() }", true},
    {"{ let v: Vec<Self> = Vec::new(); }", true},
    {"{ Self(1) }", true},
    {"{ Self::ID }", true},
    {"{ <Self as Tr>::f() }", true},
    {"{ x as Self }", true},
    {"{ match x { Self::A => 1, _ => 2 } }", true},
    {"{ match x { Self => 0 } }", true},
    {"{ if let Some(Self::A) = x {} }", true},
    {"{ S::<Self> { x: 1 } }", true},
    {"{ Vec::<Self>::new() }", true},
    {"{ x.into::<Self>() }", true},
    // Closures and async blocks are ordinary expressions.
    {"{ let c = || Self::new(); }", true},
    {"{ async move { Self::f().await } }", true},
    // Macro invocations in expression and statement position.
    {"{ vec![Self::default(); 3] }", true},
    {"{ assert!(Self::ID > 0) }", true},
    {"{ mac! { Self } }", true},
    {"{ mac!(a, (b, [Self])) }", true},
    {"{ mac!(self.x) }", false},
    {"{ mac! { fn g() -> Self {} } }", false},
    {"{ mac!(Self::f as fn()) }", false},
    // The value keyword `self` and the module keyword `self` do not count.
    {"{ self.x + 1 }", false},
    {"{ self::helper(self) }", false},
    {"{}", false},
    // Struct literals and struct and tuple-struct patterns: path not examined.
    {"{ Self { x: 1 } }", false},
    {"{ let Self { x, .. } = v; }", false},
    {"{ let Self(a, b) = v; }", false},
    // Nested items are not entered.
    {"{ fn inner() -> Self { Self::new() } }", false},
    {"{ impl Foo { fn g() -> Self { Self } } }", false},
    {"{ struct S(Box<Self>); }", false},
    {"{ const C: Self = Self::X; }", false},
    {"{ macro_rules! m { () => { Self } } }", false},
    {"{ fn inner() {} Self::f() }", true},
};

TEST(HasSelfInBlock, SelfInPathsAndMacroTokensOfTheBody) {
  for (const BoolCase& tc : kBlockCases) {
    SCOPED_TRACE(tc.text);
    Source src(tc.text);
    syntax::Block block;
    if (!parse_into(src, syntax::parse_block, block)) continue;
    EXPECT_EQ(has_self_in_block(block), tc.expected);
  }
}

// --- Token scans ------------------------------------------------------------------

const BoolCase kContainsFnCases[] = {
    {"a fn b", true},    {"{ (fn) }", true}, {"x, [y, { z fn }]", true},
    {"function", false}, {"\"fn\"", false},  {"Fn", false},
    {"r#fn", false},     {"", false},
};

const BoolCase kHasSelfTokenCases[] = {
    {"Self", true},  {"a :: Self", true}, {"[({ Self })]", true},
    {"self", false}, {"\"Self\"", false}, {"Selfish", false},
    {"", false},
};

TEST(TokenScans, ContainsFnFindsTheIdentifierAtAnyDepth) {
  for (const BoolCase& tc : kContainsFnCases) {
    SCOPED_TRACE(tc.text);
    EXPECT_EQ(contains_fn(tok::lex_text(tc.text)), tc.expected);
  }
}

TEST(TokenScans, HasSelfInTokenStreamFindsTheIdentifierAtAnyDepth) {
  for (const BoolCase& tc : kHasSelfTokenCases) {
    SCOPED_TRACE(tc.text);
    EXPECT_EQ(has_self_in_token_stream(tok::lex_text(tc.text)), tc.expected);
  }
}

// --- mut_pat ------------------------------------------------------------------------

struct MutCase {
  const char* pat;
  const char* needle;  // the `mut` found, by occurrence; null for none
  int nth;
};

const MutCase kMutCases[] = {
    {"mut x", "mut", 0},
    {"x", nullptr, 0},
    {"ref x", nullptr, 0},
    {"_", nullptr, 0},
    {"&mut x", nullptr, 0},
    {"ref mut x", "mut", 0},
    {"(a, mut b)", "mut", 0},
    {"(mut a, mut b)", "mut", 1},
    {"x @ Some(mut y)", "mut", 0},
    {"mut x @ Some(mut y)", "mut", 0},
    {"(mut x @ Some(mut y), z)", "mut", 0},
    {"&mut (a, mut b)", "mut", 1},
    {"S { mut a, b: mut c, .. }", "mut", 1},
    {"S { a, b: (mut c, d) }", "mut", 0},
    {"T(mut a, _)", "mut", 0},
    {"[mut a, .., b]", "mut", 0},
    {"(Some(mut a) | None)", "mut", 0},
    {"S { mutable, r#mut }", nullptr, 0},
};

TEST(MutPat, FindsTheLastMutBindingWithItsSpan) {
  for (const MutCase& tc : kMutCases) {
    SCOPED_TRACE(tc.pat);
    Source src(tc.pat);
    syntax::P<syntax::Pat> pat;
    if (!parse_into(src, syntax::parse_pat, pat)) continue;
    std::optional<syntax::FixedToken> found = mut_pat(*pat);
    if (!tc.needle) {
      EXPECT_FALSE(found.has_value());
    } else {
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(found->span(), src.at(tc.needle, tc.nth));
    }
    // The pattern is borrowed and left as it was.
    EXPECT_TOKENS(syntax::to_tokens(*pat), tc.pat);
  }
}

}  // namespace
}  // namespace kestrel
