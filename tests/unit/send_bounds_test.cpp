// The inferred Send/Sync bound: its name, its printed form, and whether a
// trait's supertrait list already states it.
#include "rewrite/send_bounds.hpp"

#include <gtest/gtest.h>

#include "support/token_testing.hpp"
#include "syntax/tree.hpp"

namespace kestrel {
namespace {

using tok::Span;
using tok::TokenStream;

TEST(InferredBound, NamesAndIdentifierComparison) {
  EXPECT_STREQ(as_str(InferredBound::Send), "Send");
  EXPECT_STREQ(as_str(InferredBound::Sync), "Sync");
  const syntax::Ident send("Send", Span::call_site());
  EXPECT_TRUE(send == InferredBound::Send);
  EXPECT_TRUE(InferredBound::Send == send);
  EXPECT_FALSE(send == InferredBound::Sync);
  EXPECT_FALSE(syntax::Ident("send", Span::call_site()) == InferredBound::Send);
  EXPECT_FALSE(syntax::Ident("Send", Span::call_site(), true) == InferredBound::Send);
}

TEST(InferredBound, PrintsTheAbsoluteMarkerPathAtTheCallSite) {
  for (InferredBound b : {InferredBound::Send, InferredBound::Sync}) {
    TokenStream out;
    out.push(tok::TokenTree::ident("Self", Span{3, false}));
    print_bound(out, b);
    const std::string expected = std::string("Self ::core::marker::") + as_str(b);
    EXPECT_TOKENS_SPACING(out, expected);
    // The token already there keeps its span; every appended one is at the
    // call site.
    EXPECT_EQ(out[0].span, (Span{3, false}));
    ASSERT_EQ(out.size(), 10u);
    for (size_t i = 1; i < out.size(); ++i) EXPECT_TRUE(out[i].span.is_call_site()) << i;
  }
}

struct HasBoundCase {
  const char* supertraits;  // what follows `trait Name:`
  InferredBound bound;
  bool expected;
};

constexpr InferredBound kSend = InferredBound::Send;
constexpr InferredBound kSync = InferredBound::Sync;

const HasBoundCase kHasBoundCases[] = {
    // The bare name and the marker paths of std and core.
    {"Send", kSend, true},
    {"core::marker::Send", kSend, true},
    {"std::marker::Send", kSend, true},
    {"::core::marker::Send", kSend, true},
    {"::std::marker::Send", kSend, true},
    {"Sync", kSync, true},
    {"::core::marker::Sync", kSync, true},
    // Other paths that end in the name do not count.
    {"::Send", kSend, false},
    {"marker::Send", kSend, false},
    {"alloc::marker::Send", kSend, false},
    {"std::marker::Sync", kSend, false},
    {"a::std::marker::Send", kSend, false},
    {"std::Send", kSend, false},
    {"Send<T>", kSend, false},
    {"Sender", kSend, false},
    {"Sync", kSend, false},
    // Generic arguments on a three-segment path are not looked at.
    {"std::marker<T>::Send<U>", kSend, true},
    // A modifier, a binder or parentheses do not hide the trait.
    {"?Send", kSend, true},
    {"for<'a> Send", kSend, true},
    {"(Send)", kSend, true},
    {"(::std::marker::Sync)", kSync, true},
    // Found anywhere in the list; lifetimes and other traits are skipped.
    {"Send + Sync", kSync, true},
    {"Clone + 'static + core::marker::Send", kSend, true},
    {"'static + Clone", kSend, false},
    {"Clone + Debug", kSync, false},
};

TEST(HasBound, SupertraitListStatesTheBound) {
  for (const HasBoundCase& tc : kHasBoundCases) {
    SCOPED_TRACE(std::string(tc.supertraits) + " / " + as_str(tc.bound));
    TokenStream ts = tok::lex_text(tc.supertraits);
    auto bounds = syntax::parse_all(ts, Span::call_site(), syntax::parse_opt_bounds);
    EXPECT_EQ(has_bound(bounds, tc.bound), tc.expected);
  }
}

TEST(HasBound, EmptyListStatesNothing) {
  const syntax::Punctuated<syntax::P<syntax::TypeParamBound>> none;
  EXPECT_FALSE(has_bound(none, InferredBound::Send));
  EXPECT_FALSE(has_bound(none, InferredBound::Sync));
}

}  // namespace
}  // namespace kestrel
