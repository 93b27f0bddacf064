// Paths: segments and their generic arguments in the three path styles,
// qualified self types, and the errors of malformed argument lists.
#include <gtest/gtest.h>

#include "support/syntax_testing.hpp"

namespace kestrel::syntax {
namespace {

using testing::normalized;
using testing::parse_and_print;
using testing::parse_error;

// The style is captured by value, so the returned parser stays valid after this call ends.
auto path_in(PathStyle style) {
  return [style](Cursor& c) { return parse_path(c, style); };
}

// parse_qpath writes its result into two objects, while the helpers expect a parser that returns
// one value. This pair carries both.
struct QPath {
  std::optional<QSelf> qself;
  Path path;
};

// With this overload a QPath can be handed to to_tokens and parse_and_print like a node of the
// tree.
void print(Printer& p, const QPath& q) { print_qpath(p, q.qself, q.path); }

auto qpath_in(PathStyle style) {
  return [style](Cursor& c) {
    // qself starts empty and stays so for a path without a leading `<`, such as `plain::path`.
    QPath q;
    parse_qpath(c, style, q.qself, q.path);
    return q;
  };
}

TEST(Path, TypeStylePathsPrintBackWithTheirSpans) {
  // Several rows depend on splitting joined punctuation: the `>>` in `Vec<Vec<u8>>` closes two
  // lists, and the `<<` in `A<<T as Tr>::Out>` opens a list and then a qualified path. Others
  // check that optional tokens survive printing: the trailing comma in `HashMap<K, V,>`, the `::`
  // in `a::<T>`, and the bare colon of `Tr<Item:>`, whose bound list is empty.
  const char* cases[] = {
      "a",
      "::a::b",
      "self::a",
      "super::super::a",
      "crate::a::B",
      "Self::Out",
      "r#type::x",
      "Vec<u8>",
      "Vec<Vec<u8>>",
      "HashMap<K, V,>",
      "a::b<T>::c<U>",
      "a::<T>",
      "Iterator<Item = u8>",
      "Lending<Item<'a> = &'a u8>",
      "Tr<Item: Send + 'a>",
      "Tr<Item:>",
      "A<'a, 'static>",
      "Fn()",
      "Fn(u8, &str,) -> bool",
      "FnMut(u8) -> Box<dyn Error>",
      "Fn::(u8) -> u8",
      "Fn::()",
      "Self::(Sleep)",
      "a::b::Fn::(u8,)",
      "A<<T as Tr>::Out>",
      "A<fn(u8) -> u8, [u8]>",
      "A<mac!(x)>",
  };
  for (const char* src : cases) {
    auto out = parse_and_print(src, path_in(PathStyle::Type));
    EXPECT_EQ(out.error, "") << src;
    EXPECT_EQ(out.printed, normalized(src)) << src;
    EXPECT_TRUE(out.spans_kept) << src;
  }
}

// Const arguments and array lengths are expressions.
TEST(Path, ConstArgumentsPrintBackWithTheirSpans) {
  // A literal, with or without a minus, stands as an argument by itself, whereas `N + 1` needs
  // braces, as Rust's grammar demands. In `[u8; 4]` the expression sits inside a type argument.
  const char* cases[] = {
      "Tr<N = 3>",
      "A<3, -1, true, 'x'>",
      "A<{ N + 1 }>",
      "A<[u8; 4]>",
  };
  for (const char* src : cases) {
    auto out = parse_and_print(src, path_in(PathStyle::Type));
    EXPECT_EQ(out.error, "") << src;
    EXPECT_EQ(out.printed, normalized(src)) << src;
    EXPECT_TRUE(out.spans_kept) << src;
  }
}

TEST(Path, GenericArgumentKinds) {
  struct Case {
    const char* src;
    GenericArgumentKind kind;
  };
  // For a name, the token after it and its own generics decides: `=` makes an associated item and
  // `:` a constraint. After `=`, the value decides again, so `Item = T` is an AssocType and `N =
  // 3` an AssocConst.
  const Case cases[] = {
      {"A<'a>", GenericArgumentKind::Lifetime},
      {"A<T>", GenericArgumentKind::Type},
      // A bare identifier may name a const parameter but parses as a type.
      {"A<N>", GenericArgumentKind::Type},
      {"A<N::M>", GenericArgumentKind::Type},
      {"A<Item<u8>>", GenericArgumentKind::Type},
      {"A<Fn(u8)>", GenericArgumentKind::Type},
      {"A<3>", GenericArgumentKind::Const},
      {"A<-3>", GenericArgumentKind::Const},
      {"A<false>", GenericArgumentKind::Const},
      {"A<{ 1 }>", GenericArgumentKind::Const},
      {"A<Item = T>", GenericArgumentKind::AssocType},
      {"A<Item<'a> = T>", GenericArgumentKind::AssocType},
      {"A<N = 3>", GenericArgumentKind::AssocConst},
      {"A<N = { 3 }>", GenericArgumentKind::AssocConst},
      {"A<Item: Send>", GenericArgumentKind::Constraint},
      {"A<Item<'a>: Send>", GenericArgumentKind::Constraint},
      // A lifetime followed by `+` starts a trait object written without
      // `dyn`, as the compiler reads it; `?` and `for<` start one as well.
      {"A<'static + Send>", GenericArgumentKind::Type},
      {"A<'a + ?Sized>", GenericArgumentKind::Type},
      {"A<'a +>", GenericArgumentKind::Type},
      {"A<?Sized>", GenericArgumentKind::Type},
      {"A<for<'a> Fn(&'a u8) + Send>", GenericArgumentKind::Type},
      {"A<(B) + Send>", GenericArgumentKind::Type},
  };
  for (const Case& tc : cases) {
    auto lexed = testing::lex_source(tc.src);
    Path path = testing::parse_ok(lexed, path_in(PathStyle::Type));
    ASSERT_EQ(path.segments.size(), 1u) << tc.src;
    const auto& args = path.segments[0].arguments.angle_bracketed;
    ASSERT_TRUE(args) << tc.src;
    // Exactly one argument shows that the bounds were kept together: `'static + Send` must not be
    // read as a lifetime with something left over.
    ASSERT_EQ(args->args.size(), 1u) << tc.src;
    EXPECT_EQ(args->args[0]->kind, tc.kind) << tc.src;
  }
}

TEST(Path, InvisibleGroupsInArgumentsHoldAConstOrAType) {
  // `A<$x>` from `macro_rules!`: what the group holds decides.
  struct Case {
    const char* content;
    GenericArgumentKind kind;
  };
  // The kind follows the content, not the group: `3`, `-3` and a block are constants, and `u8` is
  // a type.
  const Case cases[] = {
      {"3", GenericArgumentKind::Const},
      {"-3", GenericArgumentKind::Const},
      {"{ N }", GenericArgumentKind::Const},
      {"u8", GenericArgumentKind::Type},
  };
  for (const Case& tc : cases) {
    TokenStream input = testing::lex_source("A<").tokens;
    input.push(
        TokenTree::group(Delim::None, testing::lex_source(tc.content).tokens, Span::call_site()));
    input.append(testing::lex_source(">").tokens);
    Path path = parse_all(input, Span::call_site(), path_in(PathStyle::Type));
    const auto& arg = path.segments[0].arguments.angle_bracketed->args[0];
    EXPECT_EQ(arg->kind, tc.kind) << tc.content;
    TokenStream printed = to_tokens(path);
    // The four tokens are `A`, `<`, the group and `>`, so the group is at index 2. The count also
    // shows that its content was not spilled into the surrounding list.
    ASSERT_EQ(printed.size(), 4u) << tc.content;
    EXPECT_TRUE(printed[2].is_group(Delim::None)) << tc.content;
  }
  // A `$l:lifetime` followed by `+` starts a type, as a written lifetime
  // does; alone it is a lifetime argument. (A lifetime prints without its
  // group.)
  struct Lifetime {
    const char* outer;
    GenericArgumentKind kind;
    const char* printed;
  };
  // Inside this test the local row type Lifetime hides the syntax node of the same name.
  for (Lifetime tc : {Lifetime{"A<$ + Send>", GenericArgumentKind::Type, "A<'a + Send>"},
                      Lifetime{"A<$, T>", GenericArgumentKind::Lifetime, "A<'a, T>"}}) {
    TokenStream input = testing::fragment_in(tc.outer, "'a");
    Path path = parse_all(input, Span::call_site(), path_in(PathStyle::Type));
    EXPECT_EQ(path.segments[0].arguments.angle_bracketed->args[0]->kind, tc.kind) << tc.outer;
    EXPECT_EQ(testing::text(to_tokens(path)), testing::normalized(tc.printed)) << tc.outer;
  }
}

TEST(Path, AssociatedItemKeepsItsOwnGenerics) {
  auto lexed = testing::lex_source("Tr<Item<'a, T> = u8>");
  Path path = testing::parse_ok(lexed, path_in(PathStyle::Type));
  const auto* assoc = node_as<AssocType>(*path.segments[0].arguments.angle_bracketed->args[0]);
  ASSERT_TRUE(assoc);
  EXPECT_EQ(assoc->ident.text, "Item");
  ASSERT_TRUE(assoc->generics);
  // The two arguments `'a` and `T` belong to `Item`. If they had ended up in the list of `Tr`, its
  // first argument would not be this AssocType.
  EXPECT_EQ(assoc->generics->args.size(), 2u);
  EXPECT_EQ(testing::text(to_tokens(*assoc->ty)), "u8");
}

TEST(Path, ParenthesizedArgumentsReturnTypeEndsAtPlus) {
  // In `Fn() -> u8 + Send` the `+` belongs to the enclosing bound list.
  auto out = parse_and_print("Fn() -> u8 + Send", path_in(PathStyle::Type));
  // Column 12 is the `+`. The path ends after `u8`, so the leftover token is reported instead of
  // being taken into the return type.
  EXPECT_EQ(out.error, "unexpected token @ 12");
}

TEST(Path, StylesDecideWhereArgumentsMayStand) {
  struct Case {
    PathStyle style;
    const char* src;
    const char* printed;  // what the path takes; the rest is left
  };
  // Expression style needs `::` before `<`, because a bare `<` is a comparison there: `a < b`
  // yields just `a`. Type style takes the bare `<`, and module style takes no arguments in either
  // spelling.
  const Case cases[] = {
      {PathStyle::Expr, "a::b::<T>::c", "a :: b :: < T > :: c"},
      {PathStyle::Expr, "a < b", "a"},
      {PathStyle::Expr, "f(x)", "f"},
      {PathStyle::Type, "a::b<T>", "a :: b < T >"},
      // `<=` and `<<=` are operators after a cast's type (`x as u32 <= y`).
      {PathStyle::Type, "u32 <= y", "u32"},
      {PathStyle::Type, "u32 <<= y", "u32"},
      {PathStyle::Type, "A<-1>", "A<-1>"},
      {PathStyle::Mod, "a::b<T>", "a :: b"},
      {PathStyle::Mod, "a::b::<T>", "a :: b"},
      // `::` not followed by a segment is left for the caller (use trees).
      {PathStyle::Mod, "a::{b, c}", "a"},
      {PathStyle::Mod, "a::*", "a"},
  };
  for (const Case& tc : cases) {
    auto lexed = testing::lex_source(tc.src);
    ParseState state;
    Cursor c(lexed.tokens, Span::call_site(), &state);
    // Many rows leave tokens behind on purpose, which parse_all would report as an error, so the
    // cursor is driven directly and what the path took is printed.
    Path path = parse_path(c, tc.style);
    EXPECT_EQ(testing::text(to_tokens(path)), normalized(tc.printed)) << tc.src;
  }
}

TEST(Path, PathHelpers) {
  auto lexed = testing::lex_source("Send");
  Path send = testing::parse_ok(lexed, path_in(PathStyle::Type));
  EXPECT_TRUE(send.is_ident("Send"));
  EXPECT_FALSE(send.is_ident("Sync"));
  // Each source breaks one condition for being a plain identifier: a leading `::`, a second
  // segment, or generic arguments. All three end in `Send`, so comparing just the last segment
  // would wrongly match.
  for (const char* src : {"::Send", "a::Send", "Send<T>"}) {
    auto other_lexed = testing::lex_source(src);
    Path other = testing::parse_ok(other_lexed, path_in(PathStyle::Type));
    EXPECT_FALSE(other.is_ident("Send")) << src;
    EXPECT_EQ(other.get_ident(), nullptr) << src;
  }
}

TEST(Path, QualifiedPathsKeepTheTraitSegmentCount) {
  struct Case {
    PathStyle style;
    const char* src;
    size_t position;
    size_t segments;
    bool has_as;
  };
  // The position counts the path segments that belong to the trait. `<T as
  // ::a::Tr<u8>>::Out::More` has the segments a, Tr, Out and More, and the first two stand before
  // the `>`, which gives 2 of 4. Without `as` the position is 0. In `<<T as A>::B as C>::D` the
  // inner path is part of the self type, so just `C` and `D` are counted.
  const Case cases[] = {
      {PathStyle::Type, "<T as Trait>::Out", 1, 2, true},
      {PathStyle::Type, "<T as ::a::Tr<u8>>::Out::More", 2, 4, true},
      {PathStyle::Type, "<T>::Out", 0, 1, false},
      {PathStyle::Type, "<<T as A>::B as C>::D", 1, 2, true},
      {PathStyle::Expr, "<[T]>::len", 0, 1, false},
      {PathStyle::Expr, "<Vec<T>>::new::<u8>", 0, 1, false},
      {PathStyle::Expr, "<T as Default>::default", 1, 2, true},
      {PathStyle::Type, "plain::path", 0, 2, false},
  };
  for (const Case& tc : cases) {
    auto out = parse_and_print(tc.src, qpath_in(tc.style));
    EXPECT_EQ(out.error, "") << tc.src;
    EXPECT_EQ(out.printed, normalized(tc.src)) << tc.src;
    EXPECT_TRUE(out.spans_kept) << tc.src;

    auto lexed = testing::lex_source(tc.src);
    QPath q = testing::parse_ok(lexed, qpath_in(tc.style));
    EXPECT_EQ(q.path.segments.size(), tc.segments) << tc.src;
    // A row without `<` has no qself, so the checks below would dereference an empty optional. The
    // position given in that row is not compared.
    if (std::string(tc.src).front() != '<') {
      EXPECT_FALSE(q.qself) << tc.src;
      continue;
    }
    ASSERT_TRUE(q.qself) << tc.src;
    EXPECT_EQ(q.qself->position, tc.position) << tc.src;
    EXPECT_EQ(q.qself->as_token.has_value(), tc.has_as) << tc.src;
  }
}

TEST(Path, QualifiedSelfWithoutTraitUsesLeadingColonForTheSeparator) {
  auto lexed = testing::lex_source("<T>::Out");
  QPath q = testing::parse_ok(lexed, qpath_in(PathStyle::Type));
  ASSERT_TRUE(q.path.leading_colon);
  // The `::` after `>` is tokens 3 and 4.
  EXPECT_EQ(q.path.leading_colon->spans[0], lexed.tokens[3].span);
  EXPECT_EQ(q.path.leading_colon->spans[1], lexed.tokens[4].span);
}

TEST(Path, Errors) {
  struct Case {
    PathStyle style;
    bool qualified;
    const char* src;
    const char* error;
  };
  // A trailing `::` is treated differently by position. In `a::b::` the path ends after `b` and
  // the leftover `::` is reported at column 5. A path that is just `::`, or a `::` after the `>`
  // of a qualified self, must be followed by a segment, so the error is a missing identifier at
  // the end of input, column 0.
  const Case cases[] = {
      {PathStyle::Type, false, "::", "unexpected end of input, expected identifier @ 0"},
      {PathStyle::Type, false, "a::b::", "unexpected token @ 5"},
      {PathStyle::Type, false, "_", "expected identifier @ 1"},
      {PathStyle::Type, false, "fn", "expected identifier @ 1"},
      {PathStyle::Type, false, "a<T U>", "expected `,` or `>` @ 5"},
      {PathStyle::Type, false, "a<T", "unexpected end of input, expected `,` or `>` @ 0"},
      {PathStyle::Type, false, "a<,>", "expected type @ 3"},
      {PathStyle::Type, false, "Fn(u8 u8)", "expected `,` @ 7"},
      {PathStyle::Type, false, "Fn::(u8 u8)", "expected `,` @ 9"},
      {PathStyle::Type, false, "Fn::", "unexpected token @ 3"},
      {PathStyle::Type, false, "Tr<Item = >", "expected type @ 11"},
      {PathStyle::Type, true, "<T as Tr>", "unexpected end of input, expected `::` @ 0"},
      {PathStyle::Type, true, "<T Tr>::x", "expected `as` or `>` @ 4"},
      {PathStyle::Type, true, "<T as Tr U>::x", "expected `>` @ 10"},
      {PathStyle::Type, true, "<T>::", "unexpected end of input, expected identifier @ 0"},
  };
  for (const Case& tc : cases) {
    std::string got = tc.qualified ? parse_error(tc.src, qpath_in(tc.style))
                                   : parse_error(tc.src, path_in(tc.style));
    EXPECT_EQ(got, tc.error) << tc.src;
  }
}

TEST(Path, APathInAnInvisibleGroupPrintsBackInIt) {
  // `#[$p]` or `$p!()` with $p = `a::b`: the group stands for the whole path.
  auto lexed = testing::lex_source("a::b");
  TokenStream input;
  input.push(TokenTree::group(Delim::None, lexed.tokens, Span::call_site()));
  for (PathStyle style : {PathStyle::Mod, PathStyle::Expr, PathStyle::Type}) {
    Path path = parse_all(input, Span::call_site(), path_in(style));
    // The group is remembered next to the parsed segments: callers still see the two segments `a`
    // and `b`, while printing gives back a single group token.
    EXPECT_TRUE(path.group);
    EXPECT_EQ(path.segments.size(), 2u);
    TokenStream printed = to_tokens(path);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed[0].is_group(Delim::None));
    EXPECT_EQ(testing::text(*printed[0].stream()), normalized("a::b"));
  }
  // As the trait of a qualified path the group is not kept: the trait's
  // segments print between `as` and `>`.
  auto head = testing::lex_source("<T as");
  auto tail = testing::lex_source(">::X");
  TokenStream q = head.tokens;
  q.push(TokenTree::group(Delim::None, lexed.tokens, Span::call_site()));
  q.append(tail.tokens);
  QPath qp = parse_all(q, Span::call_site(), qpath_in(PathStyle::Type));
  EXPECT_EQ(testing::text(to_tokens(qp)), normalized("<T as a::b>::X"));
}

// Records the identifiers and lifetimes a walk meets, in order.
struct Recorder : VisitMut {
  std::vector<std::string> seen;
  void visit_ident(Ident& id) override { seen.push_back(id.text); }
  // The quote is added because ident.text holds the name without it. It also tells the lifetime
  // `'x` from an identifier `x` in the recorded list.
  void visit_lifetime(Lifetime& lt) override { seen.push_back("'" + lt.ident.text); }
};

TEST(Path, WalkVisitsSegmentsAndArgumentsInSourceOrder) {
  auto lexed = testing::lex_source("a::B<'x, C, Item = D, N: E>::f(G) -> H");
  Path path = testing::parse_ok(lexed, path_in(PathStyle::Type));
  Recorder r;
  r.visit_path(path);
  // Names of associated items come before their values, as `Item` before `D` and `N` before `E`.
  // In the second segment the name `f` comes first, then the input `G` and the return type `H`. A
  // walk that visited all segment names before any arguments would put `f` too early.
  std::vector<std::string> want = {"a", "B", "'x", "C", "Item", "D", "N", "E", "f", "G", "H"};
  EXPECT_EQ(r.seen, want);
}

}  // namespace
}  // namespace kestrel::syntax
