// Statements and blocks: where one statement ends and the next begins
// (block-like expressions, macro invocations, items, `let`, empty
// statements), `let ... else`, inner attributes, invisible groups, errors,
// re-parsing generated bodies, and walk order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/token_testing.hpp"
#include "support/syntax_testing.hpp"

namespace kestrel::syntax {
namespace {

using testing::normalized;
using testing::parse_and_print;
using testing::parse_error;

// Gives a bare statement list, without braces, a type of its own, so the `print` overload below
// can treat the list as one printable value and the tests can pass it to `to_tokens` whole.
struct Stmts {
  List<P<Stmt>> stmts;
};

void print(Printer& p, const Stmts& s) {
  // Nothing is put between statements: a `;` comes out because the statement holds it. The
  // qualified name picks the namespace's `print` for a single statement, since the overload being
  // defined hides it from plain lookup.
  for (const P<Stmt>& stmt : s.stmts) syntax::print(p, *stmt);
}

// These two wrappers give the parsing helpers one callable shape, a function taking a `Cursor&`.
// `stmts_of` reads statements with no braces around them, while `block_of` insists on the braces.
Stmts stmts_of(Cursor& c) { return Stmts{parse_block_stmts(c)}; }
Block block_of(Cursor& c) { return parse_block(c); }

// The casts below are unchecked, so they rely on `kind` agreeing with the node's real type. A kind
// without a case falls through to "?", which matches no expected text in the tables.
const char* kind_name(const Stmt& s) {
  switch (s.kind) {
    case StmtKind::Local: return "let";
    case StmtKind::Item: return "item";
    // The trailing `;` in the name tells whether the statement owns its semicolon, so `f(); g()`
    // splits into `expr;` and then `expr`.
    case StmtKind::Expr: return static_cast<const StmtExpr&>(s).semi ? "expr;" : "expr";
    case StmtKind::Macro: return static_cast<const StmtMacro&>(s).semi ? "mac;" : "mac";
    case StmtKind::Empty: return "empty";
    case StmtKind::Group: return "group";
    case StmtKind::Tokens: return "tokens";
  }
  return "?";
}

// Each statement as "kind: printed tokens", joined by " | ".
std::string split(const TokenStream& ts) {
  std::string out;
  try {
    Stmts s = parse_all(ts, Span::call_site(), stmts_of);
    for (const P<Stmt>& stmt : s.stmts) {
      if (!out.empty()) out += " | ";
      out += std::string(kind_name(*stmt)) + ": " + tok::to_string(to_tokens(*stmt));
    }
  } catch (const Error& err) {
    // The message replaces whatever was gathered, so a row that fails to parse shows up as a plain
    // text mismatch and the rest of its table still runs.
    out = "error: " + err.message;
  }
  return out;
}

// The lexed source is a temporary that lives until the call returns. That is long enough, because
// the result is a string that owns its text.
std::string split(std::string_view src) { return split(testing::lex_source(src).tokens); }

// Expected texts are printed tokens set apart by spaces, so `-1` in the source reads `- 1`. In `if
// c {} -1` the `if` is complete at its `}`, and the minus therefore begins a second statement as a
// negation. In `x = if a { 1 } else { 2 } - 1;` the same `if` is an operand, so the minus is a
// subtraction and one statement results.
TEST(Stmt, WhereStatementsEnd) {
  struct Case {
    const char* src;
    // Sharing a name with the function `split` is harmless: the member is reached through `tc.`,
    // and the loop's plain `split(...)` still finds the function.
    const char* split;
  };
  const Case cases[] = {
      // A block-like expression at the start ends the statement...
      {"if c {} -1", "expr: if c {} | expr: - 1"},
      {"{ 1 } - 1", "expr: {1} | expr: - 1"},
      {"match x {} (1)", "expr: match x {} | expr: (1)"},
      {"loop {} [0];", "expr: loop {} | expr;: [0] ;"},
      {"unsafe { 1 } * p", "expr: unsafe {1} | expr: * p"},
      {"const { 1 } - 1;", "expr: const {1} | expr;: - 1 ;"},
      {"'a: {} - 1", "expr: 'a : {} | expr: - 1"},
      {"while a {} for x in y {} x", "expr: while a {} | expr: for x in y {} | expr: x"},
      // ... except for `.` and `?`, which continue it.
      {"match x {}.foo()", "expr: match x {} . foo ()"},
      {"if a {} else {}.f() + 1;", "expr;: if a {} else {} . f () + 1 ;"},
      {"{ x }?;", "expr;: {x} ? ;"},
      // Inside an operator expression, block-like operands do not end it.
      {"x = if a { 1 } else { 2 } - 1;", "expr;: x = if a {1} else {2} - 1 ;"},
      {"let y = match x {} - 1;", "let: let y = match x {} - 1 ;"},
      // An async block is not block-like: it needs its `;`.
      {"async {}.await; async {}", "expr;: async {} . await ; | expr: async {}"},
      {"if a {}; b", "expr;: if a {} ; | expr: b"},
      // A trailing expression ends the block.
      {"f(); g()", "expr;: f () ; | expr: g ()"},
      {"return", "expr: return"},
  };
  for (const Case& tc : cases) EXPECT_EQ(split(tc.src), tc.split) << tc.src;
}

// The delimiter decides how an invocation ends. With braces it is complete by itself, so `m! {} -
// 1` gives two statements, while `m!() - 1;` is a single subtraction. With parentheses or brackets
// it needs a `;` to count as a macro statement; at the end of the block without one it becomes an
// expression.
TEST(Stmt, MacroInvocations) {
  struct Case {
    const char* src;
    const char* split;
  };
  const Case cases[] = {
      {"m! {} x", "mac: m ! {} | expr: x"},
      {"m! {} - 1", "mac: m ! {} | expr: - 1"},
      {"m! {};", "mac;: m ! {} ;"},
      {"m!(); x", "mac;: m ! () ; | expr: x"},
      {"m![a];", "mac;: m ! [a] ;"},
      {"a::b! { c }", "mac: a :: b ! {c}"},
      {"::m!();", "mac;: :: m ! () ;"},
      // Continued by an operator or a postfix form: an expression.
      {"m! {}.f();", "expr;: m ! {} . f () ;"},
      {"m! {}?", "expr: m ! {} ?"},
      {"m!() - 1;", "expr;: m ! () - 1 ;"},
      {"m![0].len() == 1", "expr: m ! [0] . len () == 1"},
      {"m!(x) = 1;", "expr;: m ! (x) = 1 ;"},
      // Ending the block without `;`: the block's value.
      {"m!()", "expr: m ! ()"},
      // `macro_rules!` with a name defines a macro: an item.
      {"macro_rules! m { () => {} }", "item: macro_rules ! m {() => {}}"},
      {"macro_rules!(x);", "mac;: macro_rules ! (x) ;"},
      {"self::m!(); crate::m! {}", "mac;: self :: m ! () ; | mac: crate :: m ! {}"},
      // A keyword followed by `!` starts an expression, not an invocation.
      {"while !(x) {} if !(y) {}", "expr: while ! (x) {} | expr: if ! (y) {}"},
      {"return !(x)", "expr: return ! (x)"},
  };
  for (const Case& tc : cases) EXPECT_EQ(split(tc.src), tc.split) << tc.src;

  // Printed text would look the same whichever node held the attribute, so the tree is inspected
  // to see that it sits on the macro statement.
  auto lexed = testing::lex_source("#[rustfmt::skip] m! { a }");
  Stmts s = testing::parse_ok(lexed, stmts_of);
  ASSERT_EQ(s.stmts.size(), 1u);
  auto* mac = node_as<StmtMacro>(*s.stmts[0]);
  ASSERT_TRUE(mac);
  EXPECT_EQ(mac->attrs.size(), 1u);
  EXPECT_EQ(mac->mac.delim, Delim::Brace);
  // The stored tokens are the contents alone; the braces are recorded separately in `delim`.
  EXPECT_TOKENS(mac->mac.tokens, "a");
  auto expr = testing::lex_source("#[a] m!().f();");
  Stmts e = testing::parse_ok(expr, stmts_of);
  // The trailing `.f()` turns the invocation into the receiver of a method call, so the statement
  // is a `StmtExpr` and not a `StmtMacro`.
  auto* call = node_as<ExprMethodCall>(*node_as<StmtExpr>(*e.stmts[0])->expr);
  ASSERT_TRUE(call);
  EXPECT_EQ(call->receiver->attrs.size(), 1u);  // the attribute stays on the invocation
}

// What follows the keyword settles the choice: `const X` and `const fn` are items but `const {` is
// an expression, `union U` is an item but `union.x` is a field access, and `auto trait` is an item
// but `auto = 1` is an assignment. A `;` after a function body is not part of the item, so `fn f()
// {};` yields an extra empty statement.
TEST(Stmt, ItemsAmongStatements) {
  // Keywords that start an item, and the same keywords starting an
  // expression.
  struct Case {
    const char* src;
    const char* split;
  };
  const Case cases[] = {
      {"fn f() {} f()", "item: fn f () {} | expr: f ()"},
      {"#[inline] pub(crate) fn f() {}", "item: # [inline] pub (crate) fn f () {}"},
      {"struct S; let s = S;", "item: struct S ; | let: let s = S ;"},
      {"enum E { A }", "item: enum E {A}"},
      {"impl S {} trait T {}", "item: impl S {} | item: trait T {}"},
      {"use a::b; mod m {}", "item: use a :: b ; | item: mod m {}"},
      {"type T = u8; static X: u8 = 1;", "item: type T = u8 ; | item: static X : u8 = 1 ;"},
      {"extern crate a; extern \"C\" {}", "item: extern crate a ; | item: extern \"C\" {}"},
      {"const X: u8 = 1; const fn g() {}", "item: const X : u8 = 1 ; | item: const fn g () {}"},
      {"const { 1 }", "expr: const {1}"},
      {"unsafe fn f() {} unsafe impl Send for S {}",
       "item: unsafe fn f () {} | item: unsafe impl Send for S {}"},
      {"unsafe { f() }", "expr: unsafe {f ()}"},
      {"async fn f() {} async unsafe fn g() {}",
       "item: async fn f () {} | item: async unsafe fn g () {}"},
      {"async {}", "expr: async {}"},
      {"async move {}", "expr: async move {}"},
      {"async || 1", "expr: async || 1"},
      {"union U { a: u8 }", "item: union U {a : u8}"},
      {"union.x", "expr: union . x"},
      {"auto trait A {}", "item: auto trait A {}"},
      {"auto = 1;", "expr;: auto = 1 ;"},
      {"fn f() {};", "item: fn f () {} | empty: ;"},
  };
  for (const Case& tc : cases) EXPECT_EQ(split(tc.src), tc.split) << tc.src;

  auto lexed = testing::lex_source("#[cfg(test)] #[allow(x)] fn f() {}");
  Stmts s = testing::parse_ok(lexed, stmts_of);
  ASSERT_EQ(s.stmts.size(), 1u);
  // The statement is a wrapper around the item, so two steps down are needed to reach the function
  // that carries the attributes.
  auto* item = node_as<StmtItem>(*s.stmts[0]);
  ASSERT_TRUE(item);
  auto* fn = node_as<ItemFn>(*item->item);
  ASSERT_TRUE(fn);
  EXPECT_EQ(fn->attrs.size(), 2u);  // the statement's attributes are the item's
}

TEST(Stmt, LocalBindings) {
  struct Case {
    const char* src;
    // The three flags tell which optional parts the tree must hold: a type annotation, an
    // initializer, and an `else` block after that initializer.
    bool typed;
    bool init;
    bool diverge;
  };
  const Case cases[] = {
      {"let x;", false, false, false},
      {"let x: u8;", true, false, false},
      {"let x = 1;", false, true, false},
      {"let mut x: Vec<u8> = Vec::new();", true, true, false},
      {"let (a, b) = t;", false, true, false},
      {"let A | B = x;", false, true, false},
      {"let Some(x) = y else { return };", false, true, true},
      {"let Ok(x): Result<u8, E> = y else { panic!() };", true, true, true},
      {"#[allow(unused)] let x = (S {}) else { return };", false, true, true},
      {"let x = y.f({ 1 }) else { return };", false, true, true},
      {"let x = return else { return };", false, true, true},
  };
  for (const Case& tc : cases) {
    // The first parse checks the round trip: no error, the same text once spacing is normalized,
    // and the spans kept.
    auto out = parse_and_print(tc.src, stmts_of);
    EXPECT_EQ(out.error, "") << tc.src;
    EXPECT_EQ(out.printed, normalized(tc.src)) << tc.src;
    EXPECT_TRUE(out.spans_kept) << tc.src;
    // A row that failed to parse has already been reported above, so the tree checks, which need a
    // successful parse, are skipped for it.
    if (!out.error.empty()) continue;
    auto lexed = testing::lex_source(tc.src);
    Stmts s = testing::parse_ok(lexed, stmts_of);
    ASSERT_EQ(s.stmts.size(), 1u) << tc.src;
    auto* local = node_as<StmtLocal>(*s.stmts[0]);
    ASSERT_TRUE(local) << tc.src;
    // An annotation is not a separate field of the binding. `x: u8` is stored as a pattern of kind
    // `Type`, so `let x: u8;` has that kind and `let x;` does not.
    EXPECT_EQ(local->pat->kind == PatKind::Type, tc.typed) << tc.src;
    EXPECT_EQ(local->init.has_value(), tc.init) << tc.src;
    // `diverge` lives inside the initializer, so the left operand must hold before it may be read;
    // `let x;` stops there and gives false.
    EXPECT_EQ(local->init && local->init->diverge, tc.diverge) << tc.src;
    EXPECT_TRUE(local->semi_token) << tc.src;
  }
}

// The brace error depends on the initializer's last token, however deeply the braces are nested:
// `a + { b }` and `-unsafe { y }` are refused just like `S {}`. Initializers ending in `)`, such
// as `(S {})` or `y.f({ 1 })`, are accepted in the table of the previous test. A top-level `&&` or
// `||` has its own message.
TEST(Stmt, LetElseInitializer) {
  struct Case {
    const char* src;
    const char* error;
  };
  const char* brace = "right curly brace `}` before `else` in a `let...else` statement not allowed";
  const Case cases[] = {
      {"let x = S {} else { return };", brace},
      {"let x = if a { b } else { c } else { return };", brace},
      {"let x = m! {} else { return };", brace},
      {"let x = || {} else { return };", brace},
      {"let x = a + { b } else { return };", brace},
      {"let x = ..{} else { return };", brace},
      {"let x = -unsafe { y } else { return };", brace},
      {"let x = a && b else { return };",
       "a `&&` expression cannot be directly assigned in `let...else`"},
      {"let x = a || b else { return };",
       "a `||` expression cannot be directly assigned in `let...else`"},
      {"let x = y else return;", "expected curly braces"},
  };
  for (const Case& tc : cases) {
    std::string got = parse_error(tc.src, stmts_of);
    // The helper appends ` @ ` and a position, which is cut off at its last occurrence so that
    // rows compare the message alone. Without that marker `rfind` gives `npos` and the whole text
    // is kept.
    EXPECT_EQ(got.substr(0, got.rfind(" @ ")), tc.error) << tc.src;
  }
  // Positions are columns counted from 1. The error points at `else`, column 14 here, and not at
  // the brace; for `a && b` below it points at the operator, column 11.
  EXPECT_EQ(parse_error("let x = S {} else { return };", stmts_of), std::string(brace) + " @ 14");
  EXPECT_EQ(parse_error("let x = a && b else { return };", stmts_of),
            "a `&&` expression cannot be directly assigned in `let...else` @ 11");
}

// The number after `@` is the column, from 1, of the token that could not be accepted, or 0 when
// the input ran out. In `{ 1 } + 1` the block ends its statement, so `+` at column 7 would have to
// start a new expression, which it cannot do, unlike `-`.
TEST(Stmt, Errors) {
  struct Case {
    const char* src;
    const char* error;
  };
  const Case cases[] = {
      {"a b", "expected `;` @ 3"},
      {"let x = 1", "unexpected end of input, expected `;` @ 0"},
      {"let x: u8 else {};", "expected `;` @ 11"},
      {"async {} let x = 1;", "expected `;` @ 10"},
      {"m!() x", "expected `;` @ 6"},
      {"{ 1 } + 1", "expected expression @ 7"},
      {"match x {} => 1", "expected expression @ 12"},
      {"#[a]", "unexpected end of input, expected expression @ 0"},
      {"let = 1;", "expected pattern @ 5"},
  };
  for (const Case& tc : cases) EXPECT_EQ(parse_error(tc.src, stmts_of), tc.error) << tc.src;
}

// A `;` right after an expression belongs to it, even after a block-like one, so `x;;` leaves just
// the second `;` as an empty statement. Dropping empty statements would make the reprinted tokens
// differ from the input.
TEST(Stmt, EmptyStatementsAreKept) {
  EXPECT_EQ(split(";"), "empty: ;");
  EXPECT_EQ(split("x;;"), "expr;: x ; | empty: ;");
  EXPECT_EQ(split("; if a {} ;"), "empty: ; | expr;: if a {} ;");
  auto out = parse_and_print(";; let x = 1;;", stmts_of);
  EXPECT_EQ(out.printed, normalized(";; let x = 1;;"));
  EXPECT_TRUE(out.spans_kept);
}

TEST(Stmt, BlocksKeepInnerAttributesAndSpans) {
  const char* src = "{ #![allow(unused)] #![cfg_attr(a, b)] let x = 1; #[a] x }";
  auto out = parse_and_print(src, block_of);
  EXPECT_EQ(out.error, "");
  EXPECT_EQ(out.printed, normalized(src));
  EXPECT_TRUE(out.spans_kept);
  auto lexed = testing::lex_source(src);
  Block b = testing::parse_ok(lexed, block_of);
  EXPECT_EQ(b.inner_attrs.size(), 2u);
  ASSERT_EQ(b.stmts.size(), 2u);
  // The whole block lexes as one group token, so its open and close spans can be compared with
  // those the parser stored for the braces.
  EXPECT_EQ(b.brace.open, lexed.tokens[0].open());
  EXPECT_EQ(b.brace.close, lexed.tokens[0].close());
  // Inner attributes stand only at the start.
  EXPECT_EQ(parse_error("{ x; #![a] y }", block_of), "an inner attribute is not allowed here @ 6");
  // A lone expression is a valid statement list but not a block, so `block_of` refuses it at its
  // first token.
  EXPECT_EQ(parse_error("x", block_of), "expected curly braces @ 1");
}

// `ts` with every `$` (at any depth) replaced by `group`.
TokenStream substitute(const TokenStream& ts, const TokenTree& group) {
  // The input stays untouched and a new stream is built. The inserted group is not searched in
  // turn, so a `$` inside it would remain.
  TokenStream out;
  for (const TokenTree& t : ts) {
    if (t.is_punct('$')) {
      out.push(group);
    } else if (t.is_group()) {
      // Working on a copy of the group means that only its contents are replaced.
      TokenTree copy = t;
      copy.set_stream(make_stream(substitute(*t.stream(), group)));
      out.push(std::move(copy));
    } else {
      out.push(t);
    }
  }
  return out;
}

// `inner` wrapped in an invisible group where `$` stands in `outer`, as a
// `macro_rules!` fragment reaches a macro.
TokenStream with_group(std::string_view outer, std::string_view inner) {
  // Three different spans mark where a token came from: 3 for the outer text, 7 for the group's
  // contents and 9 for the group itself, which later checks look for. An empty `inner` gives an
  // empty group, as an absent visibility does.
  TokenTree group = TokenTree::group(Delim::None, tok::lex_at(inner, Span{7}), Span{9});
  return substitute(tok::lex_at(outer, Span{3}), group);
}

// The group's contents decide how it is read: a `let` or an item stays a `group` statement, a
// visibility joins the item after it, and an expression or block takes its usual place in the
// surrounding syntax.
TEST(Stmt, InvisibleGroupsHoldingStatements) {
  struct Case {
    const char* outer;
    const char* inner;
    const char* split;
  };
  const Case cases[] = {
      // `$s:stmt` arrives without its `;`.
      {"$ x", "let a = 1", "group: let a = 1 | expr: x"},
      {"$; x", "let a = 1", "group: let a = 1 ; | expr: x"},
      {"$", "#[cfg(a)] let a: u8", "group: # [cfg (a)] let a : u8"},
      {"$ x", "fn f() {}", "group: fn f () {} | expr: x"},
      // A `$v:vis` (possibly empty) starts a nested item.
      {"$ fn f() {} x", "pub", "item: pub fn f () {} | expr: x"},
      {"$ struct S; x", "pub(crate)", "item: pub (crate) struct S ; | expr: x"},
      {"$ const C: u8 = 1;", "", "item: const C : u8 = 1 ;"},
      // An expression inside the group is an expression statement.
      {"$;", "a + b", "expr;: a + b ;"},
      {"$.f()", "a", "expr: a . f ()"},
      {"$ - 1", "if a {} else {}", "expr: if a {} else {} | expr: - 1"},
      // A `$b:block` stands wherever a block may: as the body of a loop,
      // an `if`, an async or const block and a `let ... else`.
      {"loop $ x", "{ f(); }", "expr: loop {f () ;} | expr: x"},
      {"if a $ else $", "{ f(); }", "expr: if a {f () ;} else {f () ;}"},
      {"while a $ for x in 0.. $", "{ f(); }",
       "expr: while a {f () ;} | expr: for x in 0 .. {f () ;}"},
      {"let b = async move $;", "{ f(); }", "let: let b = async move {f () ;} ;"},
      {"const $ x", "{ f(); }", "expr: const {f () ;} | expr: x"},
      {"unsafe $ x", "{ f(); }", "expr: unsafe {f () ;} | expr: x"},
      {"let Some(a) = b else $;", "{ f(); }", "let: let Some (a) = b else {f () ;} ;"},
  };
  for (const Case& tc : cases) {
    TokenStream ts = with_group(tc.outer, tc.inner);
    EXPECT_EQ(split(ts), tc.split) << tc.outer << " / " << tc.inner;
    Stmts s = parse_all(ts, Span::call_site(), stmts_of);
    std::string diff;
    // The split text does not mark where an invisible group stood inside an expression or item, so
    // the reprinted tokens are also compared with the input stream.
    EXPECT_TRUE(tok::same_tokens(to_tokens(s), ts, &diff)) << tc.outer << ": " << diff;
  }
  // A function body given as a `$b:block` keeps its group.
  TokenStream body = with_group("$", "{ f(); }");
  Block b = parse_all(body, Span::call_site(), block_of);
  ASSERT_TRUE(b.group);
  // Span 9 is the one `with_group` gave to the invisible group, so this tells it apart from the
  // braces inside, which carry span 7.
  EXPECT_EQ(b.group->span, Span{9});
  EXPECT_EQ(b.stmts.size(), 1u);
  EXPECT_TRUE(tok::same_tokens(to_tokens(b), body));

  TokenStream ts = with_group("$", "let a = 1");
  Stmts s = parse_all(ts, Span::call_site(), stmts_of);
  auto* group = node_as<StmtGroup>(*s.stmts[0]);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->group.span, Span{9});
  auto* local = node_as<StmtLocal>(*group->stmt);
  ASSERT_TRUE(local);
  // The inner `let` may lack its `;` because the group ends it. In the row `$; x` the `;` stands
  // outside the group and is printed after it.
  EXPECT_FALSE(local->semi_token);
}

TEST(Stmt, GeneratedBodiesReparseAsOneTailExpression) {
  // What the body rewrite hands back: one expression without `;`.
  TokenStream ts = tok::lex_at(
      "Box::pin(async move { let __self = self; let __ret: u8 = { __self.x }; "
      "#[allow(unreachable_code)] __ret })");
  // The list parser is passed directly, without the `Stmts` wrapper, since nothing is printed
  // here.
  List<P<Stmt>> stmts = parse_all(ts, Span::call_site(), parse_block_stmts);
  ASSERT_EQ(stmts.size(), 1u);
  auto* tail = node_as<StmtExpr>(*stmts[0]);
  ASSERT_TRUE(tail);
  // Without a `;` the call is the value of the surrounding body; a semicolon would discard it.
  EXPECT_FALSE(tail->semi);
  auto* call = node_as<ExprCall>(*tail->expr);
  ASSERT_TRUE(call);
  auto* fut = node_as<ExprAsync>(*call->args[0]);
  ASSERT_TRUE(fut);
  EXPECT_TRUE(fut->capture);
  // Two `let` statements and the tail `__ret`, whose attribute must end up on the expression, as
  // the last check on this block shows.
  ASSERT_EQ(fut->block.stmts.size(), 3u);
  EXPECT_EQ(fut->block.stmts[2]->kind, StmtKind::Expr);
  EXPECT_EQ(node_as<StmtExpr>(*fut->block.stmts[2])->expr->attrs.size(), 1u);
  // An empty body is valid and gives an empty list, not an error.
  EXPECT_TRUE(parse_all(TokenStream(), Span::call_site(), parse_block_stmts).empty());
}

TEST(Stmt, LongStatementListsAndDeepBlocks) {
  std::string many;
  for (int i = 0; i < 20000; ++i) many += "let x = f(x); if x {} m!(); ";
  TokenStream ts = tok::lex_at(many);
  Stmts s = parse_all(ts, Span::call_site(), stmts_of);
  // Each of the 20000 rounds adds three statements: the `let`, the `if`, which ends without a `;`,
  // and the macro invocation.
  EXPECT_EQ(s.stmts.size(), 60000u);
  EXPECT_TRUE(tok::same_tokens(to_tokens(s), ts));

  // Builds `{ let x = { let x = ... 1; x }; x }` with 1000 balanced levels, so that depth is the
  // sole reason to refuse it.
  std::string deep;
  for (int i = 0; i < 1000; ++i) deep += "{ let x = ";
  deep += "1";
  for (int i = 0; i < 1000; ++i) deep += "; x }";
  // `rfind` with start 0 can match only at the beginning, so this is a prefix test that leaves the
  // reported position open.
  EXPECT_EQ(parse_error(deep, stmts_of).rfind("nesting is too deep @ ", 0), 0u);
}

TEST(Stmt, WalkVisitsStatementsInOrderAndLeavesNestedItemsToTheirHook) {
  // Identifiers in visiting order; nested items and macro invocations are
  // reported through their own hooks and not entered.
  struct Recorder : VisitMut {
    std::vector<std::string> seen;
    // None of these overrides walks on into its node, so whatever lies below an item, a macro or
    // an attribute goes unrecorded.
    void visit_ident(Ident& id) override { seen.push_back(id.text); }
    void visit_item(P<Item>&) override { seen.push_back("<item>"); }
    void visit_macro(Macro& m) override {
      seen.push_back("<" + m.path.segments[0].ident.text + "!>");
    }
    void visit_attribute(Attribute&) override { seen.push_back("<attr>"); }
  };
  const char* src =
      "{ #![inner] let a: T = b else { c }; fn f() {} #[x] m!(y); n! {} d; ; "
      "$ }";
  TokenStream ts = with_group(src, "let e = g");
  // The block must not be const, because the visitor takes its nodes by mutable reference.
  Block b = parse_all(ts, Span::call_site(), block_of);
  Recorder rec;
  rec.visit_block(b);
  std::string got;
  for (const std::string& s : rec.seen) got += (got.empty() ? "" : " ") + s;
  // Neither `f` nor `y` appears, as the item and macro hooks stop there. The attribute `#[x]`
  // comes before `<m!>`, the empty statement adds nothing, and `e g` shows that the walk enters
  // the invisible group.
  EXPECT_EQ(got, "<attr> a T b c <item> <attr> <m!> <n!> d e g");
}

}  // namespace
}  // namespace kestrel::syntax
