// Generic parameter lists, where clauses, bounds and binders: parsing,
// printing (lifetimes first, empty where clauses print nothing), the tokens
// a rewrite adds, errors and walk order.
#include <gtest/gtest.h>

#include "support/syntax_testing.hpp"

namespace kestrel::syntax {
namespace {

using testing::normalized;
using testing::parse_and_print;
using testing::parse_error;

// Runs small Cursor adapters over tables of source text through the shared helpers, then compares
// the printed tokens, the error text or the parsed nodes with what the row expects. WithWhere and
// Bounds exist because a bare Generics prints without its where clause and a bare bound list has
// no separator of its own. Two tests edit the tree after parsing and print it again, which
// exercises punctuation that was absent from the source. Others build a Cursor by hand to see
// where a parser stops, and the last one records the order of a walk.
Generics generics_of(Cursor& c) { return parse_generics(c); }

// Generics followed by a where clause, printed together.
struct WithWhere {
  Generics generics;
};
void print(Printer& p, const WithWhere& w) {
  print(p, w.generics);
  print_where_clause(p, w.generics);
}
// The parameter list is read first and the clause is then stored into the same Generics. Both
// parts are optional: `where T:` parses with no `<...>` in front, and an empty source gives a
// value that prints nothing.
WithWhere with_where_of(Cursor& c) {
  WithWhere w{parse_generics(c)};
  parse_opt_where_clause(c, w.generics);
  return w;
}

// The `true` is `allow_plus`: bounds are taken as long as `+` joins them. With false, parsing
// stops after one bound, as TraitBoundPieces checks.
Punctuated<P<TypeParamBound>> bounds_of(Cursor& c) { return parse_bounds(c, true); }

// Gives the list a print overload that supplies `+`, since print_punctuated has to be told which
// separator to use.
struct Bounds {
  Punctuated<P<TypeParamBound>> list;
};
void print(Printer& p, const Bounds& b) { print_punctuated(p, b.list, "+"); }
Bounds plus_bounds_of(Cursor& c) { return Bounds{parse_bounds(c, true)}; }

// Lifetimes come first in these rows, because a list in another order would not print back as
// written. Details without meaning survive too: the empty `<>`, the colon of `<T:>` and the
// trailing `+` of `<T: 'kestrel +>`.
TEST(Generics, ParameterListsPrintBackWithTheirSpans) {
  const char* cases[] = {
      "<>",
      "<T>",
      "<T,>",
      "<'a, 'b: 'a + 'static, T: Clone + Send + 'a = u8, const N: usize = 3>",
      "<'a:>",
      "<T:>",
      "<T: ?Sized>",
      "<T: for<'a> Fn(&'a u8) -> &'a u8>",
      "<T: (Clone) + (?Sized)>",
      "<T: ~const Tr>",
      "<T: Iterator<Item: Send>>",
      "<T: 'kestrel +>",
      "<#[a] 'a, #[cfg(x)] T, #[b] const C: u8>",
      "<const N: usize = { 1 + 2 }>",
      "<const N: i32 = -1>",
      "<const B: bool = true>",
      "<const N: usize = M>",
      "<F: FnOnce() -> Box<dyn Error + Send>>",
  };
  for (const char* src : cases) {
    auto out = parse_and_print(src, generics_of);
    EXPECT_EQ(out.error, "") << src;
    EXPECT_EQ(out.printed, normalized(src)) << src;
    EXPECT_TRUE(out.spans_kept) << src;
  }
}

TEST(Generics, LifetimesPrintFirstWithSeparatorsInPlace) {
  struct Case {
    const char* src;
    const char* printed;
  };
  // Separators belong to positions, not to parameters. In `<T, 'a>` the comma follows T, yet after
  // reordering it has to follow 'a, and T ends the list without one. A comma is kept at the end
  // only if the last parameter in source order had it, as in the third row.
  const Case cases[] = {
      {"<T, 'a>", "<'a, T>"},
      {"<T, 'a, U, 'b>", "<'a, 'b, T, U>"},
      {"<const N: u8, 'a, T,>", "<'a, const N: u8, T,>"},
  };
  for (const Case& tc : cases) {
    EXPECT_EQ(parse_and_print(tc.src, generics_of).printed, normalized(tc.printed)) << tc.src;
  }
}

TEST(Generics, ParametersAddedByARewritePrintInOrder) {
  struct Case {
    const char* src;
    const char* printed;
  };
  // Appending 'x and 'y as a rewrite does, with Punctuated::push.
  const Case cases[] = {
      {"", "<'x, 'y>"},
      {"<>", "<'x, 'y>"},
      {"<T>", "<'x, 'y, T>"},
      {"<T,>", "<'x, 'y, T>"},
      {"<'a, T: Clone, const N: u8>", "<'a, 'x, 'y, T: Clone, const N: u8>"},
  };
  // `<T>` and `<T,>` end up the same: push adds the missing comma in the first, and in the second
  // the existing trailing comma becomes the separator before 'x. The first row has no angle
  // brackets at all, so the printer must supply them once the list is not empty.
  for (const Case& tc : cases) {
    auto lexed = testing::lex_source(tc.src);
    Generics g = testing::parse_ok(lexed, generics_of);
    for (const char* name : {"x", "y"}) {
      auto param = make_node<LifetimeParam>();
      // The name is given without its quote; printing adds it, so "x" comes out as `'x`.
      param->lifetime = Lifetime::at(name, Span::call_site());
      g.params.push(std::move(param));
    }
    EXPECT_EQ(testing::text(to_tokens(g)), normalized(tc.printed)) << tc.src;
  }
}

TEST(Generics, BoundsAddedToABareParameterGetAColon) {
  auto lexed = testing::lex_source("<T, 'a>");
  Generics g = testing::parse_ok(lexed, generics_of);
  // Indexes follow source order, so T is at 0 although it prints after 'a.
  auto* t = node_as<TypeParam>(*g.params[0]);
  auto* a = node_as<LifetimeParam>(*g.params[1]);
  ASSERT_TRUE(t && a);
  auto bound = make_node<LifetimeBound>();
  bound->lifetime = Lifetime::at("k", Span::call_site());
  // A type parameter holds bound nodes, so the lifetime is wrapped in a LifetimeBound, while a
  // lifetime parameter's list takes the Lifetime directly. Neither parameter was written with a
  // colon, so the printer has to add both.
  t->bounds.push(std::move(bound));
  a->bounds.push(Lifetime::at("k", Span::call_site()));
  EXPECT_EQ(testing::text(to_tokens(g)), normalized("<'a: 'k, T: 'k>"));
}

TEST(Generics, WhereClauses) {
  struct Case {
    const char* src;
    const char* printed;
  };
  const Case cases[] = {
      {"<T> where T: Clone", "<T> where T: Clone"},
      {"<T> where T: Clone,", "<T> where T: Clone,"},
      {"where 'a: 'b + 'c, T: 'a, for<'x> F: Fn(&'x u8), Vec<T>: Debug",
       "where 'a: 'b + 'c, T: 'a, for<'x> F: Fn(&'x u8), Vec<T>: Debug"},
      {"where T:", "where T:"},
      {"where 'a:", "where 'a:"},
      {"where <T as Tr>::Out: Send", "where <T as Tr>::Out: Send"},
      // A lifetime followed by `+` starts a bounded type, not a lifetime
      // predicate.
      {"where 'a + Send: Copy, 'b: 'c", "where 'a + Send: Copy, 'b: 'c"},
      {"where for<'x> 'x + B: Copy", "where for<'x> 'x + B: Copy"},
      // A clause without predicates prints nothing, not even `where`.
      {"<T> where", "<T>"},
      {"", ""},
  };
  for (const Case& tc : cases) {
    auto out = parse_and_print(tc.src, with_where_of);
    EXPECT_EQ(out.error, "") << tc.src;
    EXPECT_EQ(out.printed, normalized(tc.printed)) << tc.src;
  }
}

TEST(Generics, WhereClauseEndsBeforeBodySemicolonOrEquals) {
  struct Case {
    const char* src;
    size_t predicates;
    const char* rest;
  };
  const Case cases[] = {
      {"where T: A, U: B {}", 2, "{}"}, {"where T: A, {}", 1, "{}"},       {"where {}", 0, "{}"},
      {"where T: A;", 1, ";"},          {"where T: A = u8;", 1, "= u8 ;"},
  };
  // Parsing by hand with a Cursor leaves the tokens after the clause unread, so they can be
  // drained and compared. The state is declared before the cursor because the cursor is given a
  // pointer to it.
  for (const Case& tc : cases) {
    auto lexed = testing::lex_source(tc.src);
    ParseState state;
    Cursor c(lexed.tokens, Span::call_site(), &state);
    Generics g;
    parse_opt_where_clause(c, g);
    // `where {}` still yields a clause, with zero predicates. An engaged where_clause therefore
    // does not mean that there is something to print.
    ASSERT_TRUE(g.where_clause) << tc.src;
    EXPECT_EQ(g.where_clause->predicates.size(), tc.predicates) << tc.src;
    TokenStream rest;
    while (!c.eof()) rest.push(c.next());
    EXPECT_EQ(testing::text(rest), normalized(tc.rest)) << tc.src;
  }
}

TEST(Generics, BoundKinds) {
  struct Case {
    const char* src;
    std::vector<TypeParamBoundKind> kinds;
  };
  using K = TypeParamBoundKind;
  // `?`, a `for<'a>` binder and parentheses do not make a kind of their own; they are parts of a
  // Trait bound. A trailing `+` adds no third entry to `A + B +`, but it is printed back.
  const Case cases[] = {
      {"Clone", {K::Trait}},
      {"'a + Clone + use<'a, T, Self>", {K::Lifetime, K::Trait, K::PreciseCapture}},
      {"?Sized + for<'a> Fn(&'a u8) + (Send)", {K::Trait, K::Trait, K::Trait}},
      {"A + B +", {K::Trait, K::Trait}},
  };
  for (const Case& tc : cases) {
    auto lexed = testing::lex_source(tc.src);
    auto bounds = testing::parse_ok(lexed, bounds_of);
    std::vector<TypeParamBoundKind> kinds;
    for (const auto& b : bounds) kinds.push_back(b->kind);
    EXPECT_EQ(kinds, tc.kinds) << tc.src;
    EXPECT_EQ(testing::parse_and_print(tc.src, plus_bounds_of).printed, normalized(tc.src))
        << tc.src;
  }
}

TEST(Generics, TraitBoundPieces) {
  auto lexed = testing::lex_source("(for<'a> ?Sized)");
  auto bounds = testing::parse_ok(lexed, bounds_of);
  auto* tb = node_as<TraitBound>(*bounds[0]);
  ASSERT_TRUE(tb);
  ASSERT_TRUE(tb->paren);
  EXPECT_EQ(tb->paren_delim, Delim::Paren);
  ASSERT_TRUE(tb->lifetimes);
  EXPECT_TRUE(tb->question);
  EXPECT_TRUE(tb->path.is_ident("Sized"));

  // With `allow_plus` false a single bound is taken.
  auto one_lexed = testing::lex_source("A + B");
  ParseState state;
  Cursor c(one_lexed.tokens, Span::call_site(), &state);
  EXPECT_EQ(parse_bounds(c, false).size(), 1u);
  EXPECT_TRUE(c.peek_punct("+"));
}

TEST(Generics, Errors) {
  struct Case {
    const char* src;
    const char* error;
  };
  // The number after `@` is a column counted from 1: in `<T U>` the U is at 4. It is 0 when the
  // source itself runs out, as with `<T`. A const default takes just one simple value, so `x + 1`
  // fails at the `+`, whereas `{ 1 + 2 }` parses. `<T: ,>` is valid because a bound list may be
  // empty.
  const Case cases[] = {
      {"<T U>", "expected `,` or `>` @ 4"},
      {"<T", "unexpected end of input, expected `,` or `>` @ 0"},
      {"<1>", "expected one of: lifetime, `const`, identifier @ 2"},
      {"<_>", "expected one of: lifetime, `const`, identifier @ 2"},
      {"<const>", "expected identifier @ 7"},
      {"<const N>", "expected `:` @ 9"},
      {"<const N: u8 = x + 1>", "expected `,` or `>` @ 18"},
      {"<'a: T>", "expected `,` or `>` @ 6"},
      {"<T: ,>", ""},
      {"<T: ?>", "expected trait bound @ 6"},
      {"<T: use<1>>", "expected one of: lifetime, identifier, `>` @ 9"},
      {"<T = >", "expected type @ 6"},
      {"<#[a]>", "expected one of: lifetime, `const`, identifier @ 6"},
  };
  for (const Case& tc : cases) EXPECT_EQ(parse_error(tc.src, generics_of), tc.error) << tc.src;

  // In the last row the clause simply ends after `Clone`, as no comma follows, and the error comes
  // from `U` being left over at column 16.
  const Case where_cases[] = {
      {"where T", "unexpected end of input, expected `:` @ 0"},
      {"where 'a 'b", "expected `:` @ 10"},
      {"where T: Clone U: Copy", "unexpected token @ 16"},
  };
  for (const Case& tc : where_cases) {
    EXPECT_EQ(parse_error(tc.src, with_where_of), tc.error) << tc.src;
  }
}

// Records the identifiers and lifetimes a walk meets, in order.
struct Recorder : VisitMut {
  std::vector<std::string> seen;
  void visit_ident(Ident& id) override { seen.push_back(id.text); }
  // Does not walk on into the lifetime, so its identifier is not recorded a second time without
  // the quote.
  void visit_lifetime(Lifetime& lt) override { seen.push_back("'" + lt.ident.text); }
};

TEST(Generics, WalkVisitsParametersThenTheWhereClause) {
  auto lexed =
      testing::lex_source("<'a: 'b, #[c] T: D + 'e = F, const G: H> where 'i: 'j, for<'k> L: M");
  WithWhere w = testing::parse_ok(lexed, with_where_of);
  Recorder r;
  r.visit_generics(w.generics);
  // Within a parameter the order is attributes, name, bounds, default: `c`, `T`, `D`, `'e`, `F`.
  // The where clause is reached from visit_generics because it is stored in the Generics, and a
  // binder's 'k comes before the type it applies to.
  std::vector<std::string> want = {"'a", "'b", "c",  "T",  "D",  "'e", "F",
                                   "G",  "H",  "'i", "'j", "'k", "L",  "M"};
  EXPECT_EQ(r.seen, want);
}

}  // namespace
}  // namespace kestrel::syntax
