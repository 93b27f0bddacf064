// Patterns: what each form parses into, how it prints back, the errors,
// invisible groups from macro_rules!, and the walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/token_testing.hpp"
#include "syntax/tree.hpp"
#include "support/syntax_testing.hpp"

namespace kestrel::syntax {
namespace {

using testing::normalized;
using testing::parse_and_print;
using testing::parse_error;

// These wrappers have the one-cursor signature that parse_all and the testing helpers take as
// their parser argument. With top, `A | B` is one or-pattern; with no_top_alt, the pattern ends
// before the `|`.
P<Pat> top(Cursor& c) { return parse_pat(c); }
P<Pat> no_top_alt(Cursor& c) { return parse_pat_no_top_alt(c); }

// A compact picture of a pattern's shape: the kind of every node and the
// few flags that tell forms apart.
std::string shape(const Pat& p);

// Joins the shapes with ", ", so an empty list gives an empty string and `()` becomes "Tuple()". A
// trailing comma leaves no trace here: `(a,)` gives "Tuple(Ident(a))", and the print-back check
// has to catch a lost comma. This calls shape and shape calls it back for nested lists, hence the
// forward declaration above.
std::string shapes(const Punctuated<P<Pat>>& list) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out += ", ";
    out += shape(*list[i]);
  }
  return out;
}

std::string shape(const Pat& p) {
  // The static_casts below are unchecked, so they rely on kind naming the node's real class. A new
  // pattern kind needs its own case here, or it shows up as "?" in a failed comparison.
  switch (p.kind) {
    case PatKind::Const: return "Const";
    case PatKind::Group: return "Group(" + shape(*static_cast<const PatGroup&>(p).pat) + ")";
    case PatKind::Ident: {
      auto& n = static_cast<const PatIdent&>(p);
      std::string s = "Ident(";
      if (n.by_ref) s += "ref ";
      if (n.mutability) s += "mut ";
      // The text is the name without its raw prefix: `r#match` is expected as "Ident(match)".
      // Comparing the printed tokens with the source is what covers the `r#`.
      s += n.ident.text;
      if (n.subpat) s += " @ " + shape(*n.subpat);
      return s + ")";
    }
    case PatKind::Lit: {
      auto& n = static_cast<const PatLit&>(p);
      // The sign is kept apart from the literal's own text, so `-1i32` is put together from minus
      // and "1i32".
      return std::string("Lit(") + (n.minus ? "-" : "") + n.lit.text + ")";
    }
    case PatKind::Macro: return "Macro";
    case PatKind::Or: {
      auto& n = static_cast<const PatOr&>(p);
      return std::string("Or(") + (n.leading_vert ? "| " : "") + shapes(n.cases) + ")";
    }
    case PatKind::Paren: return "Paren(" + shape(*static_cast<const PatParen&>(p).pat) + ")";
    case PatKind::Path: {
      auto& n = static_cast<const PatPath&>(p);
      // The segments and arguments are left out, so `Self`, `Self::A` and `E::<u8>::V` share one
      // shape. Just the presence of a qualified self type is shown, as in "Path(qself)" for `<T as
      // Tr>::C`.
      return std::string("Path") + (n.qself ? "(qself)" : "");
    }
    case PatKind::Range: {
      auto& n = static_cast<const PatRange&>(p);
      std::string s = "Range(";
      // A missing bound is a null pointer and must be tested before the recursion. It is written
      // as "_": `0..` gives "Range(Lit(0) .. _)" and `..=9` gives "Range(_ ..= Lit(9))".
      s += n.start ? shape(*n.start) : "_";
      s += n.limits == RangeLimits::Closed       ? " ..= "
           : n.limits == RangeLimits::ClosedDots ? " ... "
                                                 : " .. ";
      s += n.end ? shape(*n.end) : "_";
      return s + ")";
    }
    case PatKind::Reference: {
      auto& n = static_cast<const PatReference&>(p);
      return std::string("Ref(") + (n.mutability ? "mut " : "") + shape(*n.pat) + ")";
    }
    case PatKind::Rest: return "Rest";
    case PatKind::Slice: return "Slice(" + shapes(static_cast<const PatSlice&>(p).elems) + ")";
    case PatKind::Struct: {
      auto& n = static_cast<const PatStruct&>(p);
      std::string s = "Struct(";
      for (size_t i = 0; i < n.fields.size(); ++i) {
        const FieldPat& f = n.fields[i];
        if (i) s += ", ";
        // A shorthand field has its binding as its pattern, so writing the name too would repeat
        // it. `S { a, b: ref c, .. }` gives "Ident(a)" for the first field and "b: Ident(ref c)"
        // for the second. A numbered field such as `0: x` takes its name from index instead of
        // ident.
        if (!f.shorthand()) s += (f.index ? f.index->text : f.ident.text) + ": ";
        s += shape(*f.pat);
      }
      // The `..` is not an element of fields, so the separator depends on whether a field came
      // before it: `S { .. }` gives "Struct(..)", while `S { a, .. }` gives "Struct(Ident(a),
      // ..)".
      if (n.rest) s += n.fields.empty() ? ".." : ", ..";
      return s + ")";
    }
    case PatKind::Tuple: return "Tuple(" + shapes(static_cast<const PatTuple&>(p).elems) + ")";
    case PatKind::TupleStruct:
      // The path before the parentheses is not shown, so `Some(x)` and `<T>::V(x)` both come out
      // as "TupleStruct(Ident(x))".
      return "TupleStruct(" + shapes(static_cast<const PatTupleStruct&>(p).elems) + ")";
    case PatKind::Type: return "Type";
    case PatKind::Wild: return "Wild";
  }
  return "?";
}

// A parse error is turned into a string, so an unexpected one fails the comparison for its own row
// and the remaining rows still run. Lexing happens before the try block and is not covered by it.
std::string shape_of(std::string_view src) {
  testing::Lexed lexed = testing::lex_source(src);
  try {
    P<Pat> pat = parse_all(lexed.tokens, Span::call_site(), top);
    return shape(*pat);
  } catch (const Error& e) {
    return "error: " + e.message;
  }
}

struct ShapeCase {
  const char* src;
  const char* shape;
};

// Every form prints back exactly, spans included, and parses into the
// expected shape.
TEST(PatTest, FormsParseIntoTheirShapeAndPrintBack) {
  // Neighbouring rows pin down forms that are easy to confuse. `(a)` is a Paren, `(a,)` a Tuple,
  // and `(..)` a Tuple even without a comma. A lone name such as `None` is an Ident, because
  // syntax alone cannot tell a constant from a binding, yet the names in `MIN..=MAX` are Paths,
  // since a range bound cannot bind. `&&x` has to become two nested references.
  const ShapeCase cases[] = {
      {"x", "Ident(x)"},
      {"r#match", "Ident(match)"},
      {"ref mut x", "Ident(ref mut x)"},
      {"mut x @ Some(_)", "Ident(mut x @ TupleStruct(Wild))"},
      {"_", "Wild"},
      {"(a)", "Paren(Ident(a))"},
      {"(a,)", "Tuple(Ident(a))"},
      {"()", "Tuple()"},
      {"(..)", "Tuple(Rest)"},
      {"(a, .., b)", "Tuple(Ident(a), Rest, Ident(b))"},
      {"[first, rest @ ..]", "Slice(Ident(first), Ident(rest @ Rest))"},
      {"[.., last]", "Slice(Rest, Ident(last))"},
      {"&x", "Ref(Ident(x))"},
      {"&mut (a, b)", "Ref(mut Tuple(Ident(a), Ident(b)))"},
      {"&&x", "Ref(Ref(Ident(x)))"},
      {"Some(x) | None", "Or(TupleStruct(Ident(x)), Ident(None))"},
      {"| A | B", "Or(| Ident(A), Ident(B))"},
      {"Some(A | B)", "TupleStruct(Or(Ident(A), Ident(B)))"},
      {"Some(E::A | E::B)", "TupleStruct(Or(Path, Path))"},
      {"S { a, b: ref c, .. }", "Struct(Ident(a), b: Ident(ref c), ..)"},
      {"S { ref mut a, }", "Struct(Ident(ref mut a))"},
      {"S { 0: x, 1: _ }", "Struct(0: Ident(x), 1: Wild)"},
      {"S { .. }", "Struct(..)"},
      {"S { #[cfg(x)] a, #[cfg(y)] .. }", "Struct(Ident(a), ..)"},
      {"Self", "Path"},
      {"Self::A", "Path"},
      {"Self(a)", "TupleStruct(Ident(a))"},
      {"crate::m::E::V { x }", "Struct(Ident(x))"},
      {"<T as Tr>::C", "Path(qself)"},
      {"<T>::V(x)", "TupleStruct(Ident(x))"},
      {"::std::option::Option::None", "Path"},
      {"E::<u8>::V", "Path"},
      {"1", "Lit(1)"},
      {"-1i32", "Lit(-1i32)"},
      {"b'a'", "Lit(b'a')"},
      {"\"s\"", "Lit(\"s\")"},
      {"true", "Lit(true)"},
      {"1..=5", "Range(Lit(1) ..= Lit(5))"},
      {"'a'..='z'", "Range(Lit('a') ..= Lit('z'))"},
      {"-5..0", "Range(Lit(-5) .. Lit(0))"},
      {"0..", "Range(Lit(0) .. _)"},
      {"..=9", "Range(_ ..= Lit(9))"},
      {"..-1", "Range(_ .. Lit(-1))"},
      {"'A'...'Z' | 0...9", "Or(Range(Lit('A') ... Lit('Z')), Range(Lit(0) ... Lit(9)))"},
      {"MIN..=MAX", "Range(Path ..= Path)"},
      {"x @ 1..=5 | x @ 10..",
       "Or(Ident(x @ Range(Lit(1) ..= Lit(5))), Ident(x @ Range(Lit(10) .. _)))"},
      {"[0.., _]", "Slice(Range(Lit(0) .. _), Wild)"},
      {"m!(a b)", "Macro"},
      {"a::m! { x }", "Macro"},
  };
  for (const ShapeCase& tc : cases) {
    SCOPED_TRACE(tc.src);
    EXPECT_EQ(shape_of(tc.src), tc.shape);
    // shape_of does not hand out its tree, so the source is parsed a second time here. The
    // expected text goes through normalized, which lets the rows be written with ordinary spacing.
    testing::Outcome out = parse_and_print(tc.src, top);
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(out.printed, normalized(tc.src));
    EXPECT_TRUE(out.spans_kept);
  }
}

// Function and closure parameters take no top-level alternatives: the
// pattern ends before `|`, and `@` binds tighter than `|`.
TEST(PatTest, NoTopAltStopsAtTheFirstAlternative) {
  testing::Lexed lexed = testing::lex_source("A | B");
  ParseState state;
  // A cursor is used directly instead of parse_all so that the tokens after the pattern can be
  // inspected. It holds a pointer to state, which therefore has to outlive it.
  Cursor c(lexed.tokens, Span::call_site(), &state);
  P<Pat> pat = parse_pat_no_top_alt(c);
  EXPECT_EQ(shape(*pat), "Ident(A)");
  // The `|` must still be unread, because in a closure it is the caller's closing bar.
  EXPECT_TRUE(c.peek_punct("|"));

  // The pattern after `@` takes no alternatives of its own, so `B` becomes the second case of the
  // outer or-pattern and not part of the subpattern of `x`.
  EXPECT_EQ(shape_of("x @ A | B"), "Or(Ident(x @ Ident(A)), Ident(B))");
  // Column 5 of `(a) | b` is the `|`: the parser stops after `(a)` and the leftover token is what
  // gets reported.
  EXPECT_EQ(parse_error("(a) | b", no_top_alt), "unexpected token @ 5");
}

TEST(PatTest, Errors) {
  struct Case {
    const char* src;
    const char* error;
  };
  // The number after `@` is the column of the offending token, counted from 1: in `(a b)` the `b`
  // is at 4. Running out of input at the outermost level gives 0, but inside a group the closing
  // delimiter is reported, so `S { 0 }` points at the `}` in column 7. For `-x` and `&1..=2` the
  // error points at the first token, not at the one that made the form invalid.
  const Case cases[] = {
      {"", "unexpected end of input, expected pattern @ 0"},
      {"+", "expected pattern @ 1"},
      {"-x", "expected pattern @ 1"},
      {"x @", "unexpected end of input, expected pattern @ 0"},
      {"(a b)", "expected `,` @ 4"},
      {"S { a b }", "expected `,` @ 7"},
      {"S { .., a }", "expected `}` @ 7"},
      {"S { a .. }", "expected `,` @ 7"},
      {"S { x @ _ }", "expected `,` @ 7"},
      {"S { 0 }", "unexpected end of input, expected `:` @ 7"},
      {"...2", "expected pattern @ 1"},
      {"1..=", "unexpected end of input, expected range pattern bound @ 0"},
      {"&1..=2", "the range pattern here has ambiguous interpretation @ 1"},
      {"ref 1", "expected identifier @ 5"},
      {"A |", "unexpected end of input, expected pattern @ 0"},
      {"Some(x)?", "unexpected token @ 8"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.src);
    EXPECT_EQ(parse_error(tc.src, top), tc.error);
  }
}

TEST(PatTest, AbsurdNestingIsAnError) {
  // The parentheses balance, 300 on each side of `x`, so depth is the one thing that can be wrong
  // with this input. The parser has to stop with an ordinary error before its recursion uses up
  // the stack.
  std::string src(300, '(');
  src += "x";
  src += std::string(300, ')');
  std::string err = parse_error(src, top);
  // The column is cut off so that the test does not depend on the exact depth limit. If there is
  // no " @", find returns npos and the whole string is compared, so an empty or different message
  // still fails.
  EXPECT_EQ(err.substr(0, err.find(" @")), "nesting is too deep");
}

// Invisible groups, as `$p:pat` and `$p:path` arrive from macro_rules!.
TEST(PatTest, InvisibleGroups) {
  // Invisible groups have no spelling in source text, so they are built by hand. Span 7 marks the
  // group, which lets the end of the test tell whether the same group came back.
  auto group_of = [](std::string_view inner) {
    return TokenTree::group(Delim::None, tok::lex_text(inner), Span{7});
  };
  auto as_vector = [](const TokenStream& ts) {
    return std::vector<TokenTree>(ts.begin(), ts.end());
  };
  struct Case {
    std::vector<TokenTree> before;
    const char* inner;
    const char* after;
    const char* shape;
  };
  // The tokens after the group decide its role. With nothing after it, `Some(x)` stays a Group
  // pattern; with `..=9` after it, the group becomes the start of a range; with `(a, b)` after it,
  // `E::V` is taken as the path of a tuple struct and no Group appears in the shape. A `-` before
  // the group likewise merges into one literal.
  const Case cases[] = {
      {{}, "Some(x)", "", "Group(TupleStruct(Ident(x)))"},
      {{}, "a | b", "", "Group(Or(Ident(a), Ident(b)))"},
      {{}, "1", "..=9", "Range(Group(Lit(1)) ..= Lit(9))"},
      {{}, "E::V", "(a, b)", "TupleStruct(Ident(a), Ident(b))"},
      {{}, "S", "{ x }", "Struct(Ident(x))"},
      {as_vector(tok::lex_text("0..=")), "MAX", "", "Range(Lit(0) ..= Group(Ident(MAX)))"},
      // A `$l:literal` negated where it is used.
      {as_vector(tok::lex_text("-")), "1", "", "Lit(-1)"},
      {as_vector(tok::lex_text("-")), "1", "..=9", "Range(Lit(-1) ..= Lit(9))"},
      {as_vector(tok::lex_text("0..=-")), "1", "", "Range(Lit(0) ..= Lit(-1))"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.inner);
    TokenStream ts(tc.before);
    ts.push(group_of(tc.inner));
    ts.append(tok::lex_text(tc.after));
    P<Pat> pat = parse_all(ts, Span::call_site(), top);
    EXPECT_EQ(shape(*pat), tc.shape);
    // The group comes back as a group, with its span.
    TokenStream printed = to_tokens(*pat);
    std::string diff;
    // This holds even for rows whose shape shows no Group: `-` followed by a grouped `1` parses as
    // "Lit(-1)" but must still print the `1` inside its group.
    EXPECT_TRUE(tok::same_tokens(printed, ts, &diff)) << diff;
    // The group was pushed right after the tokens of before, so their count is its index: 0 for
    // most rows, and 1 for a lone `-`. The size assertion that follows keeps the indexing in
    // range.
    size_t at = tc.before.size();
    ASSERT_GT(printed.size(), at);
    EXPECT_TRUE(printed[at].is_group(Delim::None));
    EXPECT_EQ(printed[at].span, Span{7});
  }
}

// The compiler reads a macro's output without its invisible groups: a
// group whose content would join the tokens around it prints as a
// parenthesized group at the group's spans. After `&`: an or-pattern, a
// range, a `mut` binding (not after `&mut`: `&mut mut x` reads as written);
// after `@` and as a closure parameter (typed or not): an or-pattern.
// Anything else prints as the group it is, since needless parentheses
// around a pattern draw `unused_parens`; so do a `let p: T` and a function
// parameter, where the compiler refuses an or-pattern fragment natively.
TEST(PatTest, InvisibleGroupsPrintInParenthesesWhereTheirContentWouldRegroup) {
  struct Case {
    const char* outer;
    const char* inner;
    const char* printed;  // « » marks an invisible group
  };
  // The `$` in outer marks where the invisible group holding inner goes. A group that already
  // contains its own parentheses, as in `(1 | 2)`, stays a group, because nothing around it can
  // regroup its content. Inside a tuple, slice or argument list the commas and delimiters do the
  // same job, so `a | c` needs no parentheses there.
  const Case cases[] = {
      {"&$", "1 | 2", "&(1 | 2)"},
      {"&$", "1..=5", "&(1..=5)"},
      {"&$", "..5", "&(..5)"},
      {"&$", "mut x", "&(mut x)"},
      {"&mut $", "mut x", "&mut «mut x»"},
      {"&mut $", "1 | 2", "&mut (1 | 2)"},
      {"&$", "mut x @ 1", "&(mut x @ 1)"},
      {"x @ $", "1 | 2", "x @ (1 | 2)"},
      {"&$", "ref mut x", "&«ref mut x»"},
      {"&$", "x", "&«x»"},
      {"&$", "(1 | 2)", "&«(1 | 2)»"},
      {"&$", "Some(x)", "&«Some(x)»"},
      {"&$", "x @ 1..=5", "&«x @ 1..=5»"},
      {"x @ $", "1..=5", "x @ «1..=5»"},
      {"&$", "&mut x", "&«&mut x»"},
      {"($, b)", "a | c", "(«a | c», b)"},
      {"[$]", "a | c", "[«a | c»]"},
      {"Some($)", "a | c", "Some(«a | c»)"},
      {"$ | b", "a | c", "«a | c» | b"},
      {"$", "a | c", "«a | c»"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(std::string(tc.outer) + " / " + tc.inner);
    TokenStream ts = testing::fragment_in(tc.outer, tc.inner);
    P<Pat> pat = parse_all(ts, Span::call_site(), top);
    // Spaces are removed on both sides, so the comparison rests on the tokens and on whether the
    // group appears as « » or as real parentheses.
    EXPECT_EQ(testing::without_spaces(testing::text_with_groups(to_tokens(*pat))),
              testing::without_spaces(tc.printed));
  }
  // A closure's parameters and typed patterns, through the expression
  // printer.
  const Case closures[] = {
      {"|$| 0", "Ok(x) | Err(x)", "|(Ok(x) | Err(x))| 0"},
      {"|$: R, y| 0", "Ok(x) | Err(x)", "|(Ok(x) | Err(x)): R, y| 0"},
      {"|x, $| 0", "Some(y)", "|x, «Some(y)»| 0"},
  };
  for (const Case& tc : closures) {
    SCOPED_TRACE(std::string(tc.outer) + " / " + tc.inner);
    TokenStream ts = testing::fragment_in(tc.outer, tc.inner);
    // The parentheses depend on where the pattern stands, so these rows go through a whole
    // closure. Without them `|Ok(x) | Err(x)| 0` would end its parameter list at the second bar.
    // The last row checks that a harmless `Some(y)` keeps its group.
    P<Expr> e = parse_all(ts, Span::call_site(), parse_expr);
    EXPECT_EQ(testing::without_spaces(testing::text_with_groups(to_tokens(*e))),
              testing::without_spaces(tc.printed));
  }
  // Both rows expect the group to stay, with and without a type, in contrast to the typed closure
  // parameter above.
  const Case statements[] = {
      {"let $: R = r;", "Ok(x) | Err(x)", "let «Ok(x) | Err(x)»: R = r;"},
      {"let $ = r;", "Ok(x) | Err(x)", "let «Ok(x) | Err(x)» = r;"},
  };
  for (const Case& tc : statements) {
    SCOPED_TRACE(std::string(tc.outer) + " / " + tc.inner);
    TokenStream ts = testing::fragment_in(tc.outer, tc.inner);
    P<Stmt> stmt = parse_all(ts, Span::call_site(), parse_stmt);
    EXPECT_EQ(testing::without_spaces(testing::text_with_groups(to_tokens(*stmt))),
              testing::without_spaces(tc.printed));
  }
  TokenStream printed =
      to_tokens(*parse_all(testing::fragment_in("&$", "1 | 2"), Span::call_site(), top));
  // The two tokens are the `&` and the parenthesized group. The count is asserted first because
  // the next checks index into the stream.
  ASSERT_EQ(printed.size(), 2u);
  ASSERT_TRUE(printed[1].is_group(Delim::Paren));
  // The text comparisons above cannot see spans. This checks that the added parentheses carry the
  // span of the invisible group they replace, so that messages about them still point at the
  // fragment.
  EXPECT_EQ(printed[1].span, Span{9});
}

// The walk reaches every binding in source order and lets a walker replace
// a pattern in its slot.
TEST(PatTest, WalkVisitsBindingsInOrderAndReplacesSlots) {
  struct Bindings : VisitMut {
    std::vector<std::string> names;
    void visit_pat_ident(PatIdent& node) override {
      names.push_back(node.ident.text);
      // An override replaces the default descent, so the walk has to be continued by hand. Without
      // this call the `e` in `d @ e` would be missed. Recording the name first puts `d` before
      // `e`.
      walk_pat_ident(*this, node);
    }
  };
  testing::Lexed lexed = testing::lex_source(
      "Some((a, &b)) | [c, .., d @ e] | S { f, g: (h,), .. } | T(i) | (j | k) | 1..=N");
  P<Pat> pat = parse_all(lexed.tokens, Span::call_site(), top);
  Bindings b;
  b.visit_pat(pat);
  // `g` is missing because it merely names a field whose pattern is `(h,)`, while the shorthand
  // `f` is a binding. `N` is missing because a range bound is a path.
  EXPECT_EQ(b.names, (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "h", "i", "j", "k"}));

  struct Wildcards : VisitMut {
    // visit_pat is the hook to override here because it receives the owning pointer, so the node
    // can be exchanged for one of another kind. visit_pat_ident gets a reference to the node
    // itself and could not do that.
    void visit_pat(P<Pat>& slot) override {
      if (auto* id = node_as<PatIdent>(*slot)) {
        auto wild = make_node<PatWild>();
        // The span must be read before slot is assigned: the assignment destroys the node that id
        // points to.
        wild->underscore = FixedToken::at(id->ident.span);
        slot = std::move(wild);
        // The new wildcard has nothing below it, and the old subpattern is gone with its node, so
        // `d @ e` becomes a single `_`.
        return;
      }
      walk_pat(*this, slot);
    }
  };
  Wildcards w;
  w.visit_pat(pat);
  // Replacing the binding of the shorthand field `f` forces the long form `f: _`, since `S { _ }`
  // would lose the field's name. The bound `N` stays, as it is not a PatIdent.
  EXPECT_TOKENS(to_tokens(*pat),
                "Some((_, &_)) | [_, .., _] | S { f: _, g: (_,), .. } | T(_) | (_ | _) | 1..=N");
}

}  // namespace
}  // namespace kestrel::syntax
