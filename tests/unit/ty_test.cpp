// Types: every form parses to its node kind and prints back with its spans;
// where `+` ends a type; references, tuples and fn pointers in detail;
// invisible groups; errors; nesting limits; walk order.
#include <gtest/gtest.h>

#include "support/token_testing.hpp"
#include "support/syntax_testing.hpp"

namespace kestrel::syntax {
namespace {

using testing::normalized;
using testing::parse_and_print;
using testing::parse_error;

// Gives the shared helpers a parser of the shape they take, Cursor& to node. It reads a full type,
// so a top-level `+` may continue it, as in `dyn A + Send`.
P<Type> type_of(Cursor& c) { return parse_type(c); }
// The entry for places where `+` must not continue the type: it stops after `dyn A` in `dyn A +
// Send`, and parse_all then reports the `+` left over.
P<Type> type_no_plus_of(Cursor& c) { return parse_type_no_plus(c); }

// Takes the Lexed rather than the text so that a test can compare spans in the node with those of
// `lexed.tokens`. A parse error is thrown, not returned, so tables that may fail check
// parse_and_print first.
P<Type> parse_ok(const testing::Lexed& lexed) { return testing::parse_ok(lexed, type_of); }

// Each source makes a round trip: it has to parse without error, print the same tokens with the
// same spans, and give the expected node kind. A new type form needs a row here, with variants for
// its optional parts such as trailing commas, lifetimes and qualifiers.
TEST(Type, EveryFormParsesToItsKindAndPrintsBack) {
  struct Case {
    const char* src;
    TypeKind kind;
  };
  const Case cases[] = {
      {"[u8]", TypeKind::Slice},
      {"[&'a mut [u8]]", TypeKind::Slice},
      {"fn()", TypeKind::BareFn},
      {"fn(u8, &str) -> bool", TypeKind::BareFn},
      {"fn(x: u8, _: u16,)", TypeKind::BareFn},
      {"unsafe extern \"C\" fn(u8, ...) -> u8", TypeKind::BareFn},
      {"extern \"C\" fn(fmt: *const u8, args: ...)", TypeKind::BareFn},
      {"extern fn()", TypeKind::BareFn},
      {"for<'a> fn(&'a u8) -> &'a u8", TypeKind::BareFn},
      {"fn(#[attr] x: u8)", TypeKind::BareFn},
      {"fn() -> !", TypeKind::BareFn},
      {"impl Display", TypeKind::ImplTrait},
      {"impl Display + Send + 'a", TypeKind::ImplTrait},
      {"impl Iterator<Item = impl Display>", TypeKind::ImplTrait},
      {"impl Fn(u8) -> u8 + Send", TypeKind::ImplTrait},
      {"impl Sized + use<'a, T, Self>", TypeKind::ImplTrait},
      {"impl use<> + Sized", TypeKind::ImplTrait},
      {"impl for<'a> Fn(&'a u8)", TypeKind::ImplTrait},
      {"impl ?Sized", TypeKind::ImplTrait},
      {"impl (Display) + (?Sized)", TypeKind::ImplTrait},
      {"_", TypeKind::Infer},
      {"mac!(a b c)", TypeKind::Macro},
      {"a::mac![x]", TypeKind::Macro},
      {"mac! {}", TypeKind::Macro},
      {"!", TypeKind::Never},
      {"(u8)", TypeKind::Paren},
      {"(dyn A + Send)", TypeKind::Paren},
      {"u8", TypeKind::Path},
      {"::std::vec::Vec<u8>", TypeKind::Path},
      {"<T as Trait>::Out", TypeKind::Path},
      {"<T>::Out", TypeKind::Path},
      {"Self", TypeKind::Path},
      {"*const u8", TypeKind::RawPtr},
      {"*mut *const [u8]", TypeKind::RawPtr},
      {"&str", TypeKind::Reference},
      {"&'a mut T", TypeKind::Reference},
      {"&&str", TypeKind::Reference},
      {"&'_ T", TypeKind::Reference},
      {"dyn Error", TypeKind::TraitObject},
      {"dyn Error + Send + Sync + 'static", TypeKind::TraitObject},
      {"dyn for<'a> Fn(&'a u8) + Send", TypeKind::TraitObject},
      {"dyn 'a + Trait", TypeKind::TraitObject},
      // Without `dyn`: parsed, rejected later by the 2021 edition.
      {"Trait + Send", TypeKind::TraitObject},
      {"for<'a> Trait<'a>", TypeKind::TraitObject},
      {"?Sized", TypeKind::TraitObject},
      {"()", TypeKind::Tuple},
      {"(u8,)", TypeKind::Tuple},
      {"(u8, u16)", TypeKind::Tuple},
      {"(u8, u16,)", TypeKind::Tuple},
      {"Box<dyn Fn(&u8) -> Result<(), Box<dyn Error>> + Send>", TypeKind::Path},
      {"Box<dyn Fn::(u8) -> u8 + Send>", TypeKind::Path},
      {"dyn Fn::(u8) -> u8 + Send", TypeKind::TraitObject},
      {"Self::(Sleep)", TypeKind::Path},
  };
  for (const Case& tc : cases) {
    auto out = parse_and_print(tc.src, type_of);
    EXPECT_EQ(out.error, "") << tc.src;
    // Both sides go through text(), which sets the punctuation to lone spacing, so `Vec<Vec<T>>`
    // compares equal whether the closing `>>` was joined or apart.
    EXPECT_EQ(out.printed, normalized(tc.src)) << tc.src;
    // Equal text does not prove equal spans: a printer that made a fresh token in place of the
    // parsed one would pass the check above and fail here.
    EXPECT_TRUE(out.spans_kept) << tc.src;
    auto lexed = testing::lex_source(tc.src);
    // The outcome holds text, not the node, so the kind needs a second parse. That parse would
    // throw out of the test if the first one had failed, hence the guard.
    if (out.error.empty()) {
      EXPECT_EQ(parse_ok(lexed)->kind, tc.kind) << tc.src;
    }
  }
}

// The length is a full expression, not just a literal: `N + 1` and the block `{ 3 }` have to come
// back with their spans too, and the outer array's element may itself be an array.
TEST(Type, ArraysHoldTheirLengthExpression) {
  for (const char* src : {"[u8; 4]", "[[u8; N]; N + 1]", "[u8; { 3 }]"}) {
    auto out = parse_and_print(src, type_of);
    EXPECT_EQ(out.error, "") << src;
    EXPECT_EQ(out.printed, normalized(src)) << src;
    EXPECT_TRUE(out.spans_kept) << src;
  }
}

TEST(Type, PlusEndsATypeWhereOnlyOneBoundMayStand) {
  struct Case {
    const char* src;
    // Selects the entry point: type_no_plus_of when true, type_of when false.
    bool no_plus;
    const char* result;  // what parsing the whole input gives
  };
  const Case cases[] = {
      // After `&`, `*const` and a fn pointer's `->`, `+` does not continue.
      {"&dyn A + Send", false, "unexpected token @ 8"},
      {"&impl A + Send", false, "unexpected token @ 9"},
      {"*const dyn A + Send", false, "unexpected token @ 14"},
      {"fn() -> impl A + Send", false, "unexpected token @ 16"},
      {"&(dyn A + Send)", false, ""},
      {"dyn A + Send", true, "unexpected token @ 7"},
      {"impl A + Send", true, "unexpected token @ 8"},
      // `Trait + Send` is only a type where `+` may follow.
      {"Trait + Send", true, "unexpected token @ 7"},
  };
  // The error column shows where the type ended. In `&dyn A + Send` the reference takes `dyn A`,
  // columns 2 to 6, and the `+` at column 8 is left over, so parse_all rejects it there.
  // Parentheses put the `+` inside a group, and the whole input parses.
  for (const Case& tc : cases) {
    std::string got =
        tc.no_plus ? parse_error(tc.src, type_no_plus_of) : parse_error(tc.src, type_of);
    EXPECT_EQ(got, tc.result) << tc.src;
  }
}

// `&&` has to become two nested references, each keeping the span of its own `&`. The lifetime and
// `mut` belong to the inner one, so the outer must have neither.
TEST(Type, ReferencesKeepTheirAmpersandsApart) {
  auto lexed = testing::lex_source("&&'a mut str");
  P<Type> ty = parse_ok(lexed);
  auto* outer = node_as<TypeReference>(*ty);
  ASSERT_TRUE(outer);
  EXPECT_EQ(outer->and_token.span(), lexed.tokens[0].span);
  EXPECT_FALSE(outer->lifetime);
  EXPECT_FALSE(outer->mutability);
  auto* inner = node_as<TypeReference>(*outer->elem);
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->and_token.span(), lexed.tokens[1].span);
  ASSERT_TRUE(inner->lifetime);
  EXPECT_EQ(inner->lifetime->ident.text, "a");
  ASSERT_TRUE(inner->mutability);
  // The lifetime `'a` takes two tokens, the quote at index 2 and the name at index 3, which puts
  // `mut` at index 4.
  EXPECT_EQ(inner->mutability->span(), lexed.tokens[4].span);
}

// The comma decides the kind: `(u8)` is a parenthesized type, `(u8,)` a tuple of one. `()` is a
// tuple although it holds no comma.
TEST(Type, ParenthesesTuplesAndTheTrailingComma) {
  struct Case {
    const char* src;
    TypeKind kind;
    size_t elems;  // tuple elements
    bool trailing;
  };
  const Case cases[] = {
      {"()", TypeKind::Tuple, 0, false},        {"(u8)", TypeKind::Paren, 0, false},
      {"(u8,)", TypeKind::Tuple, 1, true},      {"(u8, u16)", TypeKind::Tuple, 2, false},
      {"(u8, u16,)", TypeKind::Tuple, 2, true},
  };
  for (const Case& tc : cases) {
    auto lexed = testing::lex_source(tc.src);
    P<Type> ty = parse_ok(lexed);
    ASSERT_EQ(ty->kind, tc.kind) << tc.src;
    // For the `(u8)` row this is null, so its `elems` and `trailing` values are placeholders that
    // are not compared.
    if (auto* tuple = node_as<TypeTuple>(*ty)) {
      EXPECT_EQ(tuple->elems.size(), tc.elems) << tc.src;
      EXPECT_EQ(tuple->elems.trailing(), tc.trailing) << tc.src;
    }
  }
}

// A trait object written without `dyn` starts wherever the compiler starts
// one: at a lifetime followed by `+` inside generic arguments, and at a
// parenthesized trait bound followed by `+`. Each prints back as written.
TEST(Type, BareTraitObjectsStartWhereTheCompilerStartsThem) {
  struct Case {
    const char* src;
    TypeKind kind;
    // The kind of the first generic argument of the first path segment,
    // or of the first bound of a trait object ("lifetime", "type", "trait",
    // "paren-trait"); "" when neither applies.
    const char* first;
  };
  const Case cases[] = {
      {"Box<'static + Send>", TypeKind::Path, "type"},
      {"Box<'a>", TypeKind::Path, "lifetime"},
      {"Box<'a, 'b + B>", TypeKind::Path, "lifetime"},
      {"Box<'a + ?Sized>", TypeKind::Path, "type"},
      {"'a + B", TypeKind::TraitObject, "lifetime"},
      {"(B) + Send", TypeKind::TraitObject, "paren-trait"},
      {"(B<u8>) + Send + 'a", TypeKind::TraitObject, "paren-trait"},
      {"(?Sized) + Send", TypeKind::TraitObject, "paren-trait"},
      {"(for<'a> Fn(&'a u8)) + Send", TypeKind::TraitObject, "paren-trait"},
      {"dyn (B) + Send", TypeKind::TraitObject, "paren-trait"},
      // Without a `+` after it, or holding more than one trait bound, the
      // parenthesized type is a type.
      {"(B)", TypeKind::Paren, ""},
      {"(dyn B)", TypeKind::Paren, ""},
      {"(B + Send)", TypeKind::Paren, ""},
      {"&(B)", TypeKind::Reference, ""},
      {"fn() -> (B)", TypeKind::BareFn, ""},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.src);
    auto out = parse_and_print(tc.src, type_of);
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(out.printed, normalized(tc.src));
    EXPECT_TRUE(out.spans_kept);
    // Parsing again below would throw for a source that has just failed, and the remaining rows
    // would not run.
    if (!out.error.empty()) continue;
    auto lexed = testing::lex_source(tc.src);
    P<Type> ty = parse_ok(lexed);
    EXPECT_EQ(ty->kind, tc.kind);
    // Stays empty for kinds that are neither a path nor a trait object, such as `(B)` or `&(B)`,
    // which matches the "" in their rows.
    std::string first;
    if (auto* path = node_as<TypePath>(*ty)) {
      const auto& args = path->path.segments[0].arguments.angle_bracketed;
      if (args && !args->args.empty()) {
        // Tells a lone lifetime argument from a trait object that starts with one: `Box<'a>` gives
        // "lifetime", `Box<'static + Send>` gives "type". In `Box<'a, 'b + B>` the first argument
        // is still `'a`; the second is checked only by the round trip above.
        first = args->args[0]->kind == GenericArgumentKind::Lifetime ? "lifetime" : "type";
      }
    } else if (auto* obj = node_as<TypeTraitObject>(*ty)) {
      const TypeParamBound& b = *obj->bounds[0];
      if (b.kind == TypeParamBoundKind::Lifetime) {
        first = "lifetime";
      } else {
        // The cast holds because the trait objects in this table begin with either a lifetime,
        // handled above, or a trait bound. A row that starts with another kind of bound would need
        // its own branch.
        first = static_cast<const TraitBound&>(b).paren ? "paren-trait" : "trait";
      }
    }
    EXPECT_EQ(first, tc.first);
  }
  // A parenthesized lifetime is no trait bound: `('a) + B` stays an error,
  // as for the compiler.
  EXPECT_EQ(parse_error("Box<('a) + B>", type_of), "expected `,` or `>` @ 10");
}

// Uses each optional part of a fn pointer at once, so that a part stored in the wrong field, or
// dropped, shows up by name rather than as a difference in printed text.
TEST(Type, FnPointerPieces) {
  auto lexed = testing::lex_source("for<'a> unsafe extern \"C\" fn(x: &'a u8, _: u8, ...) -> u8");
  P<Type> ty = parse_ok(lexed);
  auto* fn = node_as<TypeBareFn>(*ty);
  ASSERT_TRUE(fn);
  ASSERT_TRUE(fn->lifetimes);
  EXPECT_EQ(fn->lifetimes->lifetimes.size(), 1u);
  EXPECT_TRUE(fn->unsafety);
  ASSERT_TRUE(fn->abi);
  ASSERT_TRUE(fn->abi->name);
  // The ABI name is kept as the literal was written, quotes included.
  EXPECT_EQ(fn->abi->name->text, "\"C\"");
  ASSERT_EQ(fn->inputs.size(), 2u);
  EXPECT_EQ(fn->inputs[0].name->text, "x");
  // An underscore is stored as a name with the text `_`, which keeps `_: u8` distinct from an
  // input that has no name.
  EXPECT_EQ(fn->inputs[1].name->text, "_");
  // The comma before `...` belongs to the inputs, so two inputs followed by a variadic count as
  // having a trailing comma.
  EXPECT_TRUE(fn->inputs.trailing());
  ASSERT_TRUE(fn->variadic);
  EXPECT_FALSE(fn->variadic->name);
  ASSERT_TRUE(fn->output.ty);
  // The source ends in the three tokens `-`, `>` and `u8`, so size() - 3 is the `-`, the first
  // half of the arrow.
  EXPECT_EQ(fn->output.arrow->spans[0], lexed.tokens[lexed.tokens.size() - 3].span);
}

// The delimiter is stored apart from the content: `tokens` holds `a, b` without the brackets, and
// the printer needs `delim` to put them back.
TEST(Type, MacroTypeKeepsItsTokens) {
  auto lexed = testing::lex_source("m![a, b]");
  P<Type> ty = parse_ok(lexed);
  auto* mac = node_as<TypeMacro>(*ty);
  ASSERT_TRUE(mac);
  EXPECT_TRUE(mac->mac.path.is_ident("m"));
  EXPECT_EQ(mac->mac.delim, Delim::Bracket);
  EXPECT_TOKENS(mac->mac.tokens, "a, b");
}

TEST(Type, InvisibleGroupsHoldATypeAndPrintBackAsGroups) {
  // `$t:ty` arrives as a group without delimiters: `&$t` with $t = `Vec<u8>`.
  auto lexed = testing::lex_source("& Vec<u8>");
  TokenStream inner;
  // Index 0 is the `&`, which stays outside the group; `Vec`, `<`, `u8` and `>` go inside. The
  // group is built by hand because source text has no way to write one.
  for (size_t i = 1; i < lexed.tokens.size(); ++i) inner.push(lexed.tokens[i]);
  TokenStream input;
  input.push(lexed.tokens[0]);
  input.push(TokenTree::group(Delim::None, inner, lexed.tokens[1].span));
  P<Type> ty = parse_all(input, Span::call_site(), type_of);
  auto* ref = node_as<TypeReference>(*ty);
  ASSERT_TRUE(ref);
  auto* group = node_as<TypeGroup>(*ref->elem);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->elem->kind, TypeKind::Path);
  TokenStream printed = to_tokens(ty);
  // Two tokens, the `&` and the group. Had the printer dropped the group, the content would lie
  // flat and there would be five.
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_TRUE(printed[1].is_group(Delim::None));
  EXPECT_TOKENS(*printed[1].stream(), "Vec<u8>");

  // A bound that arrives as a group, `impl $tr` with $tr = `Display`.
  TokenStream bound_input;
  auto impl_lexed = testing::lex_source("impl Display");
  bound_input.push(impl_lexed.tokens[0]);
  TokenStream bound;
  bound.push(impl_lexed.tokens[1]);
  bound_input.push(TokenTree::group(Delim::None, bound, impl_lexed.tokens[1].span));
  // The group stands for a bound here, not for a type, so the bound parser has to look inside it
  // and the printer has to put it back: `impl` and one group, two tokens.
  P<Type> impl_ty = parse_all(bound_input, Span::call_site(), type_of);
  TokenStream impl_printed = to_tokens(impl_ty);
  ASSERT_EQ(impl_printed.size(), 2u);
  EXPECT_TRUE(impl_printed[1].is_group(Delim::None));
}

// The compiler reads a macro's output without its invisible groups: where
// a `+` would end the type (after `&`, `*const`, a fn pointer's or `Fn()`'s
// `->`, and `as`), a group whose content has a top-level `+` prints as a
// parenthesized group at the group's spans. Anything else prints as the
// group it is: parentheses around a lone path draw `unused_parens`.
TEST(Type, InvisibleGroupsPrintInParenthesesWhereAPlusWouldEndThem) {
  struct Case {
    const char* outer;
    const char* inner;
    const char* printed;  // « » marks an invisible group
  };
  const Case cases[] = {
      {"&$", "dyn A + Send", "&(dyn A + Send)"},
      {"&'a mut $", "impl A + 'a", "&'a mut (impl A + 'a)"},
      {"*const $", "dyn A + Send", "*const (dyn A + Send)"},
      {"*mut $", "'a + A", "*mut ('a + A)"},
      {"fn() -> $", "dyn A + Send", "fn() -> (dyn A + Send)"},
      {"Box<dyn Fn(u8) -> $>", "dyn A + B", "Box<dyn Fn(u8) -> (dyn A + B)>"},
      {"&$", "A +", "&(A +)"},
      // No top-level `+`: the group stays.
      {"&$", "u8", "&«u8»"},
      {"&$", "dyn A", "&«dyn A»"},
      {"&$", "(dyn A + Send)", "&«(dyn A + Send)»"},
      {"&$", "Box<dyn A + Send>", "&«Box<dyn A + Send>»"},
      {"&$", "fn() -> u8", "&«fn() -> u8»"},
      // Where `+` may continue the type.
      {"Box<$>", "dyn A + Send", "Box<«dyn A + Send»>"},
      {"fn($)", "dyn A + Send", "fn(«dyn A + Send»)"},
      {"($,)", "dyn A + Send", "(«dyn A + Send»,)"},
      {"[$]", "dyn A + Send", "[«dyn A + Send»]"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(std::string(tc.outer) + " / " + tc.inner);
    // The `$` in `outer` becomes an invisible group around `inner`. Tokens from `outer` carry
    // Span{3}, those from `inner` Span{7} and the group itself Span{9}, which lets the checks
    // after the loop tell where a printed span came from.
    TokenStream ts = testing::fragment_in(tc.outer, tc.inner);
    P<Type> ty = parse_all(ts, Span::call_site(), type_of);
    // text_with_groups puts a space between a group and its neighbours, giving `& (dyn A + Send)`,
    // so the spaces are removed on both sides before comparing.
    EXPECT_EQ(testing::without_spaces(testing::text_with_groups(to_tokens(*ty))),
              testing::without_spaces(tc.printed));
  }
  TokenStream printed =
      to_tokens(*parse_all(testing::fragment_in("&$", "dyn A + Send"), Span::call_site(), type_of));
  ASSERT_EQ(printed.size(), 2u);
  ASSERT_TRUE(printed[1].is_group(Delim::Paren));
  // The parentheses take the spans of the group they replace, 9, and not those of its content, 7,
  // or of the surrounding `&`, 3. Whole, open and close are checked separately because a group
  // stores all three.
  EXPECT_EQ(printed[1].span, Span{9});
  EXPECT_EQ(printed[1].open(), Span{9});
  EXPECT_EQ(printed[1].close(), Span{9});
}

// Columns count from 1, and column 0 means the call site, used when the input ends too early and
// no token is left to point at. Otherwise the error names the offending token: in `[u8 u8]` the
// second `u8` starts at column 5, where `;` was expected.
TEST(Type, Errors) {
  struct Case {
    const char* src;
    const char* error;
  };
  const Case cases[] = {
      {"", "unexpected end of input, expected type @ 0"},
      {"&", "unexpected end of input, expected type @ 0"},
      {"{}", "expected type @ 1"},
      {"3", "expected type @ 1"},
      {"struct", "expected type @ 1"},
      {"*u8", "expected `const` or `mut` @ 2"},
      {"[u8 u8]", "expected `;` @ 5"},
      {"(u8 u8)", "expected `,` @ 5"},
      {"unsafe u8", "expected `fn` @ 8"},
      {"extern \"C\" u8", "expected `fn` @ 12"},
      {"fn(..., u8)", "unexpected token @ 9"},
      {"fn(u8 u8)", "expected `,` @ 7"},
      {"mac!x", "expected one of: parentheses, square brackets, curly braces @ 5"},
      {"mac!",
       "unexpected end of input, expected one of: parentheses, square brackets, "
       "curly braces @ 0"},
      {"impl", "unexpected end of input, expected a trait or a lifetime @ 0"},
      {"dyn +", "expected a trait or a lifetime @ 5"},
      {"impl ?'a", "expected trait bound @ 7"},
      {"Vec<u8", "unexpected end of input, expected `,` or `>` @ 0"},
  };
  // parse_error also turns an InternalError into text with its own prefix, so an input that breaks
  // a parser invariant cannot pass for an ordinary syntax error.
  for (const Case& tc : cases) EXPECT_EQ(parse_error(tc.src, type_of), tc.error) << tc.src;
}

// Returns the message without a column, or "" when the stream parses. It takes tokens rather than
// text because the nested groups below are built directly and have no source to look columns up
// in.
std::string first_error(const TokenStream& ts) {
  try {
    parse_all(ts, Span::call_site(), type_of);
  } catch (const Error& err) {
    return err.message;
  }
  return "";
}

// A recursive parser would run out of stack on such input, so it has to count its depth and give
// up with an ordinary Error. Each row nests through a different construct, since a recursive path
// that skips the count would get past the limit.
TEST(Type, AbsurdNestingIsAnErrorNotACrash) {
  // Nesting without groups, written as text.
  struct Nest {
    const char* open;
    const char* close;
  };
  const Nest nests[] = {
      {"&", ""},     {"Vec<", ">"},         {"*const ", ""},        {"fn() -> ", ""},
      {"<", ">::X"}, {"impl Fn() -> ", ""}, {"dyn Tr<Item = ", ">"}};
  for (const Nest& n : nests) {
    // Builds `open` 5000 times, then `u8`, then `close` 5000 times: for `Vec<` and `>` that is
    // 5000 vectors around one `u8`. Prefix forms such as `&` have an empty `close`.
    std::string src;
    for (int i = 0; i < 5000; ++i) src += n.open;
    src += "u8";
    for (int i = 0; i < 5000; ++i) src += n.close;
    EXPECT_EQ(first_error(testing::lex_source(src).tokens), "nesting is too deep") << n.open;
  }
  // Nested groups, built directly (the lexer limits their depth itself).
  struct GroupNest {
    const char* prefix;
    Delim delim;
  };
  const GroupNest groups[] = {
      {"", Delim::Bracket}, {"", Delim::Paren}, {"dyn Fn", Delim::Paren}, {"", Delim::None}};
  for (const GroupNest& g : groups) {
    // Works from the inside out: starting with `u8`, each turn wraps the stream so far in one more
    // group, placed after the tokens of the prefix. For `dyn Fn` two turns give `dyn Fn(dyn
    // Fn(u8))`. An empty prefix adds no tokens, so the groups nest directly.
    TokenStream ts = testing::lex_source("u8").tokens;
    for (int i = 0; i < 5000; ++i) {
      TokenStream outer = testing::lex_source(g.prefix).tokens;
      outer.push(TokenTree::group(g.delim, std::move(ts), Span::call_site()));
      // `ts` was moved into the new group just above and must be assigned again before the next
      // turn uses it.
      ts = std::move(outer);
    }
    EXPECT_EQ(first_error(ts), "nesting is too deep") << g.prefix;
  }
  // Deep but within the limit.
  std::string src;
  // Guards the other side of the limit: 100 nested vectors must still parse, so lowering the limit
  // too far fails here.
  for (int i = 0; i < 100; ++i) src += "Vec<";
  src += "u8";
  for (int i = 0; i < 100; ++i) src += ">";
  EXPECT_EQ(first_error(testing::lex_source(src).tokens), "");
}

// Records the identifiers and lifetimes a walk meets, in order.
struct Recorder : VisitMut {
  std::vector<std::string> seen;
  void visit_ident(Ident& id) override { seen.push_back(id.text); }
  // Puts back the quote that the identifier's text lacks, and does not go on to that identifier,
  // so `'a` is recorded once and not again as `a`.
  void visit_lifetime(Lifetime& lt) override { seen.push_back("'" + lt.ident.text); }
};

// The expected order is that of the source, also where the tree is arranged differently: in `<T as
// Tr<'a>>::Out<'b>` the self type `T` comes before the trait path, and each segment's arguments
// follow its name. An input without a name, like `B` in the fn pointer, adds just its type.
TEST(Type, WalksVisitChildrenInSourceOrder) {
  struct Case {
    const char* src;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {"<T as Tr<'a>>::Out<'b>", {"T", "Tr", "'a", "Out", "'b"}},
      {"for<'x> fn(a: &'x A, B, ...) -> &'y C", {"'x", "a", "'x", "A", "B", "'y", "C"}},
      {"&'a mut (A, [B], *const C)", {"'a", "A", "B", "C"}},
      {"impl A<'p> + 'q + use<'r, S>", {"A", "'p", "'q", "'r", "S"}},
      {"dyn for<'z> F(&'z G) -> H + Send", {"'z", "F", "'z", "G", "H", "Send"}},
      // A macro's tokens are not walked, only its path.
      {"m!(x y)", {"m"}},
  };
  for (const Case& tc : cases) {
    auto lexed = testing::lex_source(tc.src);
    P<Type> ty = parse_ok(lexed);
    Recorder r;
    r.visit_type(ty);
    EXPECT_EQ(r.seen, tc.seen) << tc.src;
  }
}

// A walker that replaces every `impl Trait` by `_`, through its slot.
struct ImplToInfer : VisitMut {
  // Receives the owning pointer, not the node, so an override can put a node of another kind in
  // its place.
  void visit_type(P<Type>& slot) override {
    if (auto* impl = node_as<TypeImplTrait>(*slot)) {
      auto infer = make_node<TypeInfer>();
      // Gives the `_` the position of the `impl` keyword. This has to come before the assignment
      // to `slot`, because `impl` points into the node that the slot owns and that the assignment
      // replaces.
      infer->underscore_token = impl->impl_token;
      slot = std::move(infer);
      // The replaced type is not walked, so an `impl` nested in its bounds goes with it: `impl
      // Iterator<Item = impl Display>` becomes a single `_`.
      return;
    }
    // Goes on into the children of other types; without this call an `impl` would be found only at
    // the root.
    walk_type(*this, slot);
  }
};

// The rows put `impl` in different slots: the root, a generic argument, tuple elements, behind a
// reference, in a slice, fn inputs and output, and the self type of a qualified path. A walk that
// passed a copy instead of the slot would leave `impl` in the output.
TEST(Type, WalkersReplaceTypesInTheirSlots) {
  struct Case {
    const char* src;
    const char* printed;
  };
  const Case cases[] = {
      {"impl Display", "_"},
      {"Box<impl Display>", "Box<_>"},
      {"(impl A, &impl B, [impl C])", "(_, &_, [_])"},
      {"fn(impl A) -> impl B", "fn(_) -> _"},
      {"<impl A as Tr>::X", "<_ as Tr>::X"},
  };
  for (const Case& tc : cases) {
    auto lexed = testing::lex_source(tc.src);
    P<Type> ty = parse_ok(lexed);
    ImplToInfer w;
    w.visit_type(ty);
    EXPECT_EQ(testing::text(to_tokens(ty)), normalized(tc.printed)) << tc.src;
  }
}

// The printer's impl-Trait-as-`_` option prints what replacing every
// `impl Trait` slot by `_` at its `impl` keyword prints, spans included,
// inside groups too, and leaves the type as written.
TEST(Type, ImplTraitPrintsAsInferWhenAsked) {
  // The last two rows nest one `impl` inside another: `Vec<(u8, Option<impl Fn() -> impl A>)>`
  // must print as `Vec<(u8, Option<_>)>`, with one `_` for both.
  const char* cases[] = {
      "impl Display",
      "Box<impl Display>",
      "(impl A, &impl B, [impl C])",
      "[impl A; 2]",
      "fn(impl A) -> impl B",
      "<impl A as Tr>::X",
      "impl Iterator<Item = impl Display>",
      "Vec<(u8, Option<impl Fn() -> impl A>)>",
  };
  for (const char* src : cases) {
    SCOPED_TRACE(src);
    auto lexed = testing::lex_source(src);
    const P<Type> ty = parse_ok(lexed);
    TokenStream inferred;
    Printer p(inferred);
    p.set_impl_trait_as_infer(true);
    print(p, *ty);

    // A second parse of the same tokens gives the walker its own tree to change, with spans that
    // can be compared, and leaves `ty` untouched for the last check.
    P<Type> replaced = parse_ok(lexed);
    ImplToInfer w;
    w.visit_type(replaced);
    std::string where;
    // Comes before the span check, which assumes that both streams hold the same tokens.
    EXPECT_EQ(testing::text(inferred), testing::text(to_tokens(*replaced)));
    EXPECT_TRUE(testing::same_spans(inferred, to_tokens(*replaced), &where)) << where;
    // The option belongs to the printer, not to the tree: printing `ty` again without it must
    // still write `impl`.
    EXPECT_EQ(testing::text(to_tokens(*ty)), normalized(src));
  }
}

}  // namespace
}  // namespace kestrel::syntax
