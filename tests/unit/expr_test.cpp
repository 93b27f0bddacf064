// Expressions: precedence and associativity as a tree shape; every form
// parses to its kind and prints back with its spans; the restrictions that
// depend on position (struct literals in heads, `let` in conditions);
// tuple fields split from float literals; attributes; invisible groups;
// errors; long chains and deep nesting; walk order and slot replacement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/syntax_dump.hpp"
#include "support/token_testing.hpp"
#include "support/syntax_testing.hpp"

namespace kestrel::syntax {
namespace {

using testing::normalized;
using testing::parse_and_print;
using testing::parse_error;

// The test helpers and `parse_all` take the parser as a function of one `Cursor`. These two
// wrappers give them the general entry point and the one for heads in that form.
P<Expr> expr_of(Cursor& c) { return parse_expr(c); }
P<Expr> no_struct_of(Cursor& c) { return parse_expr_no_struct(c); }

P<Expr> parse_ok(const testing::Lexed& lexed) { return testing::parse_ok(lexed, expr_of); }

// The printed tokens as text, with their spacing (`::` and `..` joint).
std::string text_of(const Expr& e) { return tok::to_string(to_tokens(e)); }

// The operator structure of `src` parsed as an expression, read off the
// tree dump (support/syntax_dump.hpp): `a + b * c` is `(+ a (* b c))`.
std::string shape_of(std::string_view src) {
  auto lexed = testing::lex_source(src);
  // A parse error is turned into text, so a row that fails to parse shows its message next to the
  // expected shape, and the rows after it still run.
  try {
    return shape(*parse_ok(lexed));
  } catch (const Error& err) {
    return "error: " + err.message;
  }
}

TEST(Expr, PrecedenceAndAssociativity) {
  // `shape` is the whole tree written as nested lists, so a wrong grouping shows up even where the
  // printed tokens would be the same.
  struct Case {
    const char* src;
    const char* shape;
  };
  // In a shape the operator comes first, and `nil` stands for a missing range bound. Operators of
  // one level group to the left, so `a % b * c / d` is `(/ (* (% a b) c) d)`. Some rows turn on
  // how tokens are split: `&&x` is one token but two references, and `&raw` without `const` or
  // `mut` borrows a variable named `raw`. A closure with a declared return type ends at the brace
  // of its block, so the `()` in `|| -> u8 { 1 }()` calls the closure.
  const Case cases[] = {
      // Arithmetic, left-associative, `*` over `+`.
      {"a + b * c", "(+ a (* b c))"},
      {"a * b + c", "(+ (* a b) c)"},
      {"a - b - c", "(- (- a b) c)"},
      {"a % b * c / d", "(/ (* (% a b) c) d)"},
      // Shifts between `+` and `&`.
      {"a << b + c", "(<< a (+ b c))"},
      {"a + b >> c", "(>> (+ a b) c)"},
      {"a & b << c", "(& a (<< b c))"},
      // Bit operators: `&` over `^` over `|`, all over comparisons.
      {"a | b ^ c & d", "(| a (^ b (& c d)))"},
      {"a & b == c", "(== (& a b) c)"},
      {"a | b < c", "(< (| a b) c)"},
      // Logic: `&&` over `||`, both under comparisons.
      {"a || b && c", "(|| a (&& b c))"},
      {"a && b || c", "(|| (&& a b) c)"},
      {"a == b && c < d", "(&& (== a b) (< c d))"},
      {"a || b || c", "(|| (|| a b) c)"},
      // Assignment: lowest and right-associative; compound forms alike.
      {"x = y = z", "(= x (= y z))"},
      {"x += y = z", "(+= x (= y z))"},
      {"x = y += z", "(= x (+= y z))"},
      {"x <<= y || z", "(<<= x (|| y z))"},
      {"x = a..b", "(= x (.. a b))"},
      // Ranges: under `||`, over assignment; bounds bind tighter.
      {"a..b.c", "(.. a (field b c))"},
      {"a..b + c", "(.. a (+ b c))"},
      {"a || b..c", "(.. (|| a b) c)"},
      {"a..=b", "(..= a b)"},
      {"..a + b", "(.. nil (+ a b))"},
      {"..", "(.. nil nil)"},
      {"a..", "(.. a nil)"},
      {"..=b", "(..= nil b)"},
      // Casts: tighter than binary operators, looser than unary ones.
      {"-a as u8 + b", "(+ (as (- a) u8) b)"},
      {"a * b as u8", "(* a (as b u8))"},
      {"a as u8 as u16", "(as (as a u8) u16)"},
      {"x as i64 >> 2", "(>> (as x i64) 2)"},
      {"(a as u8) < b", "(< (paren (as a u8)) b)"},
      {"a as Vec<u8> < b", "(< (as a Vec u8) b)"},
      {"a as u8 > b", "(> (as a u8) b)"},
      {"&x as *const u8", "(as (& x) *const u8)"},
      // Unary operators take a postfix chain.
      {"-x.pow(2)", "(- (method_call x pow 2))"},
      {"&a.b", "(& (field a b))"},
      {"&mut *x", "(&mut (* x))"},
      {"&&x", "(& (& x))"},
      {"&&mut x", "(& (&mut x))"},
      {"!a?", "(! (try a))"},
      {"*a.b[c]", "(* (index (field a b) c))"},
      {"- -a", "(- (- a))"},
      {"a - -b", "(- a (- b))"},
      {"a < -b", "(< a (- b))"},
      {"&raw const x.f", "(&raw const (field x f))"},
      {"&raw mut x", "(&raw mut x)"},
      {"&raw", "(& raw)"},
      // Postfix chains, left to right.
      {"f(a)(b)[c]", "(index (call (call f a) b) c)"},
      {"x.a.await?", "(try (await (field x a)))"},
      {"x.f::<u8>(y).g()", "(method_call (method_call x f u8 y) g)"},
      {"x.0", "(field x 0)"},
      {"x.0.1", "(field (field x 0) 1)"},
      {"x.0.1.2", "(field (field (field x 0) 1) 2)"},
      {"x.0 .1", "(field (field x 0) 1)"},
      {"1.f()", "(method_call 1 f)"},
      // Closures, `return` and `break` take everything after them.
      {"|x| x + 1", "(closure x (+ x 1))"},
      {"a + |x| x + 1", "(+ a (closure x (+ x 1)))"},
      {"|| a = b", "(closure (= a b))"},
      {"|| -> u8 { 1 }()", "(call (closure u8 (block 1)))"},
      {"return a || b", "(return (|| a b))"},
      {"return", "return"},
      {"a + return b + c", "(+ a (return (+ b c)))"},
      {"break 'a a + b", "(break a (+ a b))"},
      {"!return", "(! return)"},
  };
  // `EXPECT_EQ` lets the loop go on after a mismatch, and the source added to the message
  // identifies the row.
  for (const Case& tc : cases) EXPECT_EQ(shape_of(tc.src), tc.shape) << tc.src;
}

TEST(Expr, EveryFormParsesToItsKindAndPrintsBack) {
  struct Case {
    const char* src;
    ExprKind kind;
  };
  // Several neighbours differ by little. `(a)` is a `Paren`, while `()` and `(a,)` are tuples. `a
  // = b` is an `Assign`, while `a += 1` is a `Binary`. `[0; 4]` is a `Repeat` and `[]` an `Array`.
  // Optional tokens are part of the input on purpose, such as the last comma of `[1, 2, 3,]` or
  // the leading `|` of a pattern: the tree has to keep them for the printed form to match.
  const Case cases[] = {
      {"[]", ExprKind::Array},
      {"[1, 2, 3,]", ExprKind::Array},
      {"[#[cfg(a)] 1, 2]", ExprKind::Array},
      {"a = b", ExprKind::Assign},
      {"async {}", ExprKind::Async},
      {"async move { x.await }", ExprKind::Async},
      {"f().await", ExprKind::Await},
      {"a += 1", ExprKind::Binary},
      {"a >>= 1", ExprKind::Binary},
      {"a != b", ExprKind::Binary},
      {"{ let x = 1; x }", ExprKind::Block},
      {"'a: { break 'a 1 }", ExprKind::Block},
      {"{ #![allow(unused)] }", ExprKind::Block},
      {"break", ExprKind::Break},
      {"break 'outer", ExprKind::Break},
      {"break 'outer value", ExprKind::Break},
      {"f()", ExprKind::Call},
      {"f(a, b,)", ExprKind::Call},
      {"x as u8", ExprKind::Cast},
      {"x as Box<dyn Fn() -> u8>", ExprKind::Cast},
      {"|| 1", ExprKind::Closure},
      {"| | 1", ExprKind::Closure},
      {"|x, (a, b): (u8, u8), #[cfg(x)] mut y,| x", ExprKind::Closure},
      {"move |x: &u8| -> u8 { *x }", ExprKind::Closure},
      {"async || 1", ExprKind::Closure},
      {"async move |x| x.await", ExprKind::Closure},
      {"|&x| x", ExprKind::Closure},
      {"const { 1 + 1 }", ExprKind::Const},
      {"continue", ExprKind::Continue},
      {"continue 'a", ExprKind::Continue},
      {"x.field", ExprKind::Field},
      {"x.r#type", ExprKind::Field},
      {"x.0", ExprKind::Field},
      {"for x in xs {}", ExprKind::ForLoop},
      {"'a: for (i, x) in xs.iter().enumerate() { continue 'a; }", ExprKind::ForLoop},
      {"for A | B in xs {}", ExprKind::ForLoop},
      {"if a {}", ExprKind::If},
      {"if a { 1 } else { 2 }", ExprKind::If},
      {"if a {} else if b {} else {}", ExprKind::If},
      {"if let Some(x) = y {} else {}", ExprKind::If},
      {"if let A | B = x {}", ExprKind::If},
      {"if let | A = x {}", ExprKind::If},
      {"x[0]", ExprKind::Index},
      {"x[..]", ExprKind::Index},
      {"_", ExprKind::Infer},
      {"1", ExprKind::Lit},
      {"\"s\"", ExprKind::Lit},
      {"b'x'", ExprKind::Lit},
      {"1.5e3f64", ExprKind::Lit},
      {"true", ExprKind::Lit},
      {"false", ExprKind::Lit},
      {"loop {}", ExprKind::Loop},
      {"'a: loop { break 'a; }", ExprKind::Loop},
      {"vec![1, 2]", ExprKind::Macro},
      {"::std::println!(\"{}\", x)", ExprKind::Macro},
      {"m! { a b c }", ExprKind::Macro},
      {"match x {}", ExprKind::Match},
      {"match x { #![allow(x)] _ => 1 }", ExprKind::Match},
      {"match x { A => 1, B => {} C => 2 }", ExprKind::Match},
      {"match x { Some(y) if y > 0 => 1, _ => 2, }", ExprKind::Match},
      {"match x { | A | B => 1 }", ExprKind::Match},
      {"match x { #[cfg(a)] A => 1, _ => loop {} }", ExprKind::Match},
      {"match x { A if let Some(b) = c && let Ok(d) = b => d, _ => 0 }", ExprKind::Match},
      {"match x { _ => if a {} else {} _ => unsafe {} _ => 'a: {} _ => const {} }",
       ExprKind::Match},
      {"x.f()", ExprKind::MethodCall},
      {"x.f::<u8, _>(1)", ExprKind::MethodCall},
      {"(a)", ExprKind::Paren},
      {"x", ExprKind::Path},
      {"self", ExprKind::Path},
      {"Self", ExprKind::Path},
      {"super::x", ExprKind::Path},
      {"crate::x::y", ExprKind::Path},
      {"Vec::<u8>::new", ExprKind::Path},
      {"<T as Trait>::f", ExprKind::Path},
      {"<[u8]>::len", ExprKind::Path},
      {"a..b", ExprKind::Range},
      {"&raw const x", ExprKind::RawAddr},
      {"&mut x", ExprKind::Reference},
      {"[0; 4]", ExprKind::Repeat},
      {"[S {}; N + 1]", ExprKind::Repeat},
      {"return x", ExprKind::Return},
      {"become f(x)", ExprKind::Become},
      {"become self.g::<T>(1, 2)", ExprKind::Become},
      {"S {}", ExprKind::Struct},
      {"S { a, b: 1, }", ExprKind::Struct},
      {"S { a: 1, ..base }", ExprKind::Struct},
      {"S { a, .. }", ExprKind::Struct},
      {"S { .. }", ExprKind::Struct},
      {"S { 0: a, 1: b }", ExprKind::Struct},
      {"S { #[cfg(a)] a: 1 }", ExprKind::Struct},
      {"Self { x }", ExprKind::Struct},
      {"a::B::<T> { x }", ExprKind::Struct},
      {"<S as Tr>::Assoc { x }", ExprKind::Struct},
      {"f()?", ExprKind::Try},
      {"()", ExprKind::Tuple},
      {"(a,)", ExprKind::Tuple},
      {"(a, b)", ExprKind::Tuple},
      {"!x", ExprKind::Unary},
      {"*x", ExprKind::Unary},
      {"-1", ExprKind::Unary},
      {"unsafe { f() }", ExprKind::Unsafe},
      {"while x {}", ExprKind::While},
      {"while let Some(x) = it.next() {}", ExprKind::While},
      {"'a: while true { break 'a }", ExprKind::While},
  };
  for (const Case& tc : cases) {
    auto out = parse_and_print(tc.src, expr_of);
    EXPECT_EQ(out.error, "") << tc.src;
    // The source is normalized before the comparison, so its spacing does not count but each of
    // its tokens does.
    EXPECT_EQ(out.printed, normalized(tc.src)) << tc.src;
    // Equal text is not enough: a token printed with another span would make the compiler point
    // its messages at the wrong place.
    EXPECT_TRUE(out.spans_kept) << tc.src;
    // The kind is read from a second parse, which is tried only after the first one succeeded, so
    // a broken row is reported once by its error.
    if (out.error.empty()) {
      auto lexed = testing::lex_source(tc.src);
      EXPECT_EQ(parse_ok(lexed)->kind, tc.kind) << tc.src;
    }
  }
}

TEST(Expr, StructLiteralsAreNotParsedInHeads) {
  // In `if`, `while`, `match` and `for` heads, `x {` starts the body;
  // delimiters lift the restriction.
  struct Case {
    // The source is a complete `if`, `while`, `match` or `for`, of which just the head's kind is
    // of interest.
    const char* src;
    ExprKind head_kind;  // the condition, scrutinee or iterated expression
  };
  // With `if S {}` the head is the path `S` and the braces are the body. In `for x in 0.. {}` the
  // range must stay open, since taking `{}` as its end would leave the loop without a body.
  // Parentheses, call arguments and brackets bring struct literals back. The `S { a }` after `let`
  // is a pattern, which the restriction does not touch.
  const Case cases[] = {
      {"if S {}", ExprKind::Path},
      {"while S {}", ExprKind::Path},
      {"match S {}", ExprKind::Path},
      {"for x in S {}", ExprKind::Path},
      {"for x in 0.. {}", ExprKind::Range},
      {"if x == S {}", ExprKind::Binary},
      {"if (S {}) {}", ExprKind::Paren},
      {"if f(S {}) {}", ExprKind::Call},
      {"match [S { a }] {}", ExprKind::Array},
      {"if let S { a } = (S { a: 1 }) {}", ExprKind::Let},
  };
  for (const Case& tc : cases) {
    auto out = parse_and_print(tc.src, expr_of);
    // The row's tree is taken apart below, so there is no point in going on after a parse error.
    ASSERT_EQ(out.error, "") << tc.src;
    EXPECT_EQ(out.printed, normalized(tc.src)) << tc.src;
    auto lexed = testing::lex_source(tc.src);
    P<Expr> e = parse_ok(lexed);
    // Each source is one of the four forms and `node_as` gives null for the others, so one of the
    // assignments runs. The pointer refers into the tree owned by `e`.
    const Expr* head = nullptr;
    if (auto* n = node_as<ExprIf>(*e)) head = n->cond.get();
    if (auto* n = node_as<ExprWhile>(*e)) head = n->cond.get();
    if (auto* n = node_as<ExprMatch>(*e)) head = n->expr.get();
    if (auto* n = node_as<ExprForLoop>(*e)) head = n->expr.get();
    ASSERT_TRUE(head) << tc.src;
    EXPECT_EQ(head->kind, tc.head_kind) << tc.src;
  }
  // The entry point for heads stops before the brace; the general one
  // takes a struct literal.
  EXPECT_EQ(parse_error("S { a }", no_struct_of), "unexpected token @ 3");
  EXPECT_EQ(parse_error("S { a }", expr_of), "");
  EXPECT_EQ(parse_error("x == S { a: 1 }", no_struct_of), "unexpected token @ 8");
}

TEST(Expr, LetStandsOnlyWhereConditionsAllowIt) {
  // An empty `error` means that the source has to parse. Otherwise the message and its position
  // must both match.
  struct Case {
    const char* src;
    const char* error;  // "" when it parses
  };
  // The position tells which token is blamed. In `if let A = b && c || d {}` it is the `||` at 19,
  // because a chain had begun. In `if let A = b..c {}` it is the `let` at 4, because the range
  // makes the `let` an operand, where it may not stand. Parentheses, `!` and `==` do the same to
  // it.
  const Case cases[] = {
      {"if let Some(x) = y {}", ""},
      {"while let Some(x) = y.next() {}", ""},
      // The scrutinee binds tighter than `&&`: a comparison is inside it.
      {"if let true = a == b {}", ""},
      // Let chains in `if` and `while` (edition 2024; the compiler rejects
      // them in older editions, which the parser cannot tell apart).
      {"if let A = b && c {}", ""},
      {"if a && let B = c {}", ""},
      {"while let A = b && let C = d {}", ""},
      {"if let A = b && c || d {}",
       "`||` operators are not supported in let chain conditions @ 19"},
      {"if a && let B = c..d {}", "expected expression, found `let` statement @ 9"},
      {"if let A = b || c {}", "`||` operators are not supported in let chain conditions @ 14"},
      {"if let A = b..c {}", "expected expression, found `let` statement @ 4"},
      {"while let A = b = c {}", "expected expression, found `let` statement @ 7"},
      {"if (let A = b) {}", "expected expression, found `let` statement @ 5"},
      {"if !let A = b {}", "expected expression, found `let` statement @ 5"},
      {"if a == let B = c {}", "expected expression, found `let` statement @ 9"},
      {"let x = 1", "expected expression, found `let` statement @ 1"},
      {"f(let x = 1)", "expected expression, found `let` statement @ 3"},
      // Match guards may chain `let`s with `&&`, not with `||`.
      {"match x { A if let B = c && d && let E = f => 1 }", ""},
      {"match x { A if let B = c || d => 1 }",
       "`||` operators are not supported in let chain conditions @ 26"},
      {"match x { A if (let B = c) => 1 }", "expected expression, found `let` statement @ 17"},
  };
  for (const Case& tc : cases) EXPECT_EQ(parse_error(tc.src, expr_of), tc.error) << tc.src;

  // The scrutinee ends at the first `&&`, so `Some(x)` is matched against `a` alone. The chain
  // then groups to the left like any other `&&`.
  auto chain = testing::lex_source("if let Some(x) = a && b && let C = d {}");
  P<Expr> chained = parse_ok(chain);
  EXPECT_EQ(shape(*node_as<ExprIf>(*chained)->cond), "(&& (&& (let Some x a) b) (let C d))");
  auto guard = testing::lex_source("match v { A if let B = c && d => 1 }");
  P<Expr> e = parse_ok(guard);
  // The reference points into the tree, so `e` has to stay alive until the shape has been read.
  const Expr& cond = *node_as<ExprMatch>(*e)->arms[0].guard;
  EXPECT_EQ(shape(cond), "(&& (let B c) d)");
}

TEST(Expr, Errors) {
  struct Case {
    const char* src;
    const char* error;
  };
  // The number after `@` is the character the error points at, counted from 1. For `a < b < c`
  // that is 7, the second operator. Input that ends too early gives 0 at the top level, as in `1
  // +`, but the closing delimiter inside a group, as in `S { 0 }` with 7. In `match x { A => {} +
  // 1 }` the arm is complete at its brace, so the `+` at 19 is read as the start of the next
  // pattern. An `async` block or a macro call does not end an arm that way and needs the comma.
  const Case cases[] = {
      {"a < b < c", "comparison operators cannot be chained @ 7"},
      {"a == b == c", "comparison operators cannot be chained @ 8"},
      {"a < b == c", "comparison operators cannot be chained @ 7"},
      {"a >= b > c", "comparison operators cannot be chained @ 8"},
      // The type after `as` takes `<` as the start of generic arguments.
      {"a as u8 < b",
       "`<` is interpreted as a start of generic arguments for `u8`, not a comparison @ 9"},
      {"a as ::std::primitive::u8 << b",
       "`<<` is interpreted as a start of generic arguments for `::std::primitive::u8`, "
       "not a shift @ 27"},
      {"x as u8.f()", "cast cannot be followed by a method call @ 8"},
      {"x as u8.f::<T>()", "cast cannot be followed by a method call @ 8"},
      {"x as u8.0", "cast cannot be followed by a field access @ 8"},
      {"x as u8.await", "cast cannot be followed by `.await` @ 8"},
      {"x as u8?", "cast cannot be followed by `?` @ 8"},
      {"x as u8[0]", "cast cannot be followed by indexing @ 8"},
      {"x.0u8", "suffixes on a tuple index are invalid @ 3"},
      {"x.0.1f32", "suffixes on a tuple index are invalid @ 3"},
      {"x.\"s\"", "unexpected token @ 3"},
      {"x.", "unexpected end of input, expected one of: `await`, identifier, literal @ 0"},
      {"x.self", "expected one of: `await`, identifier, literal @ 3"},
      {"x.f::<u8>", "field expressions cannot have generic arguments @ 4"},
      {"x.await()", "incorrect use of `await` @ 8"},
      {"a..=", "inclusive range with no end @ 2"},
      {"..=", "inclusive range with no end @ 1"},
      {"a..b..c", "unexpected token @ 5"},
      {"a..b = c", "unexpected token @ 6"},
      {"a...b", "unexpected token @ 4"},
      {"|x| -> u8 x", "expected curly braces @ 11"},
      {"|x", "unexpected end of input, expected `,` or `|` @ 0"},
      {"|x y| 1", "expected `,` or `|` @ 4"},
      {"async x", "expected `|` @ 7"},
      {"static || 1", "expected expression @ 1"},
      {"const || 1", "expected curly braces @ 7"},
      {"unsafe f()", "expected curly braces @ 8"},
      {"'a: x", "expected one of: `loop`, `while`, `for`, curly braces @ 5"},
      {"if a {} else b", "expected `if` or curly braces @ 14"},
      {"if a", "unexpected end of input, expected curly braces @ 0"},
      {"while a b", "expected curly braces @ 9"},
      {"for x xs {}", "expected `in` @ 7"},
      {"match x { A => 1 B => 2 }", "expected `,` following `match` arm @ 18"},
      {"match x { A => m! {} B => 2 }", "expected `,` following `match` arm @ 22"},
      {"match x { A => async {} B => 2 }", "expected `,` following `match` arm @ 25"},
      {"match x { A => {}.f() B => 2 }", "expected `,` following `match` arm @ 23"},
      {"match x { A => {} + 1 }", "expected pattern @ 19"},
      {"f(a b)", "expected `,` @ 5"},
      {"(a b)", "expected `,` @ 4"},
      {"[a b]", "expected `,` @ 4"},
      {"[a; b; c]", "unexpected token @ 6"},
      {"S { 0 }", "unexpected end of input, expected `:` @ 7"},
      {"S { a b }", "expected `,` @ 7"},
      {"S { ..a, b }", "unexpected token @ 8"},
      {"S { \"a\": 1 }", "expected identifier @ 5"},
      {"1 +", "unexpected end of input, expected expression @ 0"},
      {"try { 1 }", "expected expression @ 1"},
      {"yield 1", "expected expression @ 1"},
      {"fn f() {}", "expected expression @ 1"},
  };
  for (const Case& tc : cases) EXPECT_EQ(parse_error(tc.src, expr_of), tc.error) << tc.src;
}

TEST(Expr, TupleFieldsSplitFromAFloatLiteralPrintBackAsOneToken) {
  // The lexer reads `0.1` as one float literal, so the parser has to make two field accesses out
  // of a single token.
  auto lexed = testing::lex_source("x.0.1");
  ASSERT_EQ(lexed.tokens.size(), 3u);  // `x`, `.`, `0.1`
  P<Expr> e = parse_ok(lexed);
  auto* outer = node_as<ExprField>(*e);
  ASSERT_TRUE(outer);
  // The flag stands on the outer access, whose dot and index both come out of the literal. The
  // inner access has a dot token of its own.
  EXPECT_TRUE(outer->from_float);
  auto* inner = node_as<ExprField>(*outer->base);
  ASSERT_TRUE(inner);
  EXPECT_FALSE(inner->from_float);
  EXPECT_EQ(inner->member.index.text, "0");
  EXPECT_EQ(outer->member.index.text, "1");
  // The dot inside the literal has no token, so both indices and the outer dot take the span of
  // the whole literal.
  const Span lit_span = lexed.tokens[2].span;
  EXPECT_EQ(inner->dot_token.span(), lexed.tokens[1].span);
  EXPECT_EQ(inner->member.span(), lit_span);
  EXPECT_EQ(outer->dot_token.span(), lit_span);
  EXPECT_EQ(outer->member.span(), lit_span);

  // Printing joins the two accesses again: three tokens go in and three come out, not the five
  // that `x . 0 . 1` would take.
  TokenStream printed = to_tokens(*e);
  ASSERT_EQ(printed.size(), 3u);
  EXPECT_TRUE(printed[2].is_literal());
  EXPECT_EQ(printed[2].text(), "0.1");
  EXPECT_EQ(printed[2].span, lit_span);

  // A rewrite that puts another expression under the outer access breaks
  // the pair up: the accesses print as separate tokens.
  outer->base = make_node<ExprPath>();
  // The cast is valid because the slot was given an `ExprPath` on the line before.
  static_cast<ExprPath&>(*outer->base).path = Path(Ident("y", Span{}));
  EXPECT_TOKENS(to_tokens(*e), "y . 1");
}

TEST(Expr, AttributesGoToTheLeftmostOperand) {
  struct Case {
    const char* src;
    // The owner is printed without the attribute itself, and the spaces follow the token printer.
    const char* owner;  // the printed expression holding the attribute
  };
  // An attribute binds tighter than binary operators, `=` and `as`, so in `#[a] x + y` it belongs
  // to `x`. It covers a postfix chain as a whole, as in `#[a] x.f() * 2`, and also a prefix
  // expression, as in `#[a] -x`.
  const Case cases[] = {
      {"#[a] x + y", "x"}, {"x + #[a] y", "y"},   {"#[a] x.f() * 2", "x . f ()"},
      {"#[a] -x", "- x"},  {"- #[a] x", "x"},     {"#[a] ..b", ".. b"},
      {"#[a] x = y", "x"}, {"#[a] x as u8", "x"},
  };
  // Walks the tree and remembers the expression that carries attributes. A later find would
  // overwrite an earlier one, which is fine for rows with one attribute each.
  struct FindAttr : VisitMut {
    std::string owner;
    void visit_expr(P<Expr>& slot) override {
      if (!slot->attrs.empty()) {
        // The attributes are taken off while the expression is printed, so that `owner` shows the
        // bare expression, and put back afterwards because the whole tree is printed again below.
        List<Attribute> attrs = std::move(slot->attrs);
        // A list that was moved from may still hold something, so it is cleared explicitly.
        slot->attrs.clear();
        owner = text_of(*slot);
        slot->attrs = std::move(attrs);
      }
      // Without this call the walk would end at the root and miss an attribute on an operand, as
      // in `x + #[a] y`.
      walk_expr(*this, slot);
    }
  };
  for (const Case& tc : cases) {
    auto lexed = testing::lex_source(tc.src);
    P<Expr> e = parse_ok(lexed);
    FindAttr find;
    find.visit_expr(e);
    EXPECT_EQ(find.owner, tc.owner) << tc.src;
    EXPECT_EQ(testing::text(to_tokens(*e)), normalized(tc.src)) << tc.src;
  }
}

// `outer` with `group` in place of every `$`, inside groups too.
TokenStream substitute(const TokenStream& outer, const TokenTree& group) {
  // The result is built as a new stream, and `outer` stays as it was. The recursion into groups
  // lets a `$` stand inside a loop body or an argument list.
  TokenStream out;
  for (const TokenTree& t : outer) {
    if (t.is_punct('$')) {
      out.push(group);
    } else if (t.is_group()) {
      // The copy keeps the delimiter and the spans of the group, and just its content is
      // exchanged.
      TokenTree copy = t;
      copy.set_stream(make_stream(substitute(*t.stream(), group)));
      out.push(std::move(copy));
    } else {
      out.push(t);
    }
  }
  return out;
}

// `inner` wrapped in an invisible group, as a `macro_rules!` fragment
// reaches a macro, placed where `$` stands in `outer`.
TokenStream with_group(std::string_view outer, std::string_view inner) {
  // The three spans tell the sources apart: 3 for the surrounding tokens, 7 for the content and 9
  // for the invisible group. The tests look for 9 to see that the group itself was kept.
  TokenTree group = TokenTree::group(Delim::None, tok::lex_at(inner, Span{7}), Span{9});
  return substitute(tok::lex_at(outer, Span{3}), group);
}

TEST(Expr, InvisibleGroupsStandForTheirContent) {
  struct Case {
    const char* outer;
    const char* inner;
    const char* shape;
    // The printed form, when it is not the input: where the content would
    // regroup without its group, the group prints in parentheses.
    const char* printed = nullptr;
  };
  // Where `printed` is missing, the output must equal the input token for token, invisible group
  // included. `$ * c` and `$.f()` cannot do that: without its group, `a + b * c` would multiply
  // `b` alone, so those rows state the parenthesized form.
  const Case cases[] = {
      // `$e * c` with $e = `a + b` keeps the group as one operand.
      {"$ * c", "a + b", "(* (group (+ a b)) c)", "(a + b) * c"},
      {"$.f()", "a + b", "(method_call (group (+ a b)) f)", "(a + b).f()"},
      {"-$", "1", "(- (group 1))"},
      {"x = $", "if a { 1 } else { 2 }", "(= x (group (if a 1 (block 2))))"},
      // `$p { .. }` with $p = `a::B` is a struct literal.
      {"$ { x: 1 }", "a::B", "(struct a B x 1)"},
      // A `$l:lifetime` names a label, and the `break` or `continue` to it.
      {"$: loop { break $ 1; }", "'a", "(loop a (break a 1))"},
      {"$: for x in y { continue $; }", "'a", "(for_loop a x y (continue a))"},
      {"$: { break $ }", "'a", "(block a (break a))"},
  };
  for (const Case& tc : cases) {
    TokenStream ts = with_group(tc.outer, tc.inner);
    P<Expr> e = parse_all(ts, Span::call_site(), expr_of);
    EXPECT_EQ(shape(*e), tc.shape) << tc.outer << " / " << tc.inner;
    // Rows with a printed form are compared as text and skip the exact comparison below, which
    // they would fail because their group has become parentheses.
    if (tc.printed) {
      EXPECT_EQ(testing::text(to_tokens(*e)), normalized(tc.printed)) << tc.outer;
      continue;
    }
    std::string diff;
    EXPECT_TRUE(tok::same_tokens(to_tokens(*e), ts, &diff)) << tc.outer << ": " << diff;
  }
  // The path and the label each remember the group they came in, which is how printing can give it
  // back.
  TokenStream ts = with_group("$ { x: 1 }", "a::B");
  P<Expr> e = parse_all(ts, Span::call_site(), expr_of);
  auto* lit = node_as<ExprStruct>(*e);
  ASSERT_TRUE(lit);
  ASSERT_TRUE(lit->path.group);
  EXPECT_EQ(lit->path.group->span, Span{9});

  TokenStream labelled = with_group("$: { break $ }", "'a");
  P<Expr> b = parse_all(labelled, Span::call_site(), expr_of);
  auto* block = node_as<ExprBlock>(*b);
  // The conditions are tested from left to right, so the label is not touched before the block is
  // known to exist.
  ASSERT_TRUE(block && block->label && block->label->group);
  EXPECT_EQ(block->label->group->span, Span{9});
  // The name of a lifetime is stored without its quote mark.
  EXPECT_EQ(block->label->name.ident.text, "a");
  auto* brk = node_as<ExprBreak>(*node_as<StmtExpr>(*block->block.stmts[0])->expr);
  // For `break` the group is held next to the label, in `label_group`, and not inside it as for a
  // block's label.
  ASSERT_TRUE(brk && brk->label && brk->label_group);
  EXPECT_EQ(brk->label->ident.text, "a");
}

// The compiler reads a macro's output without its invisible groups, so a
// group whose content would regroup with the tokens around it prints as a
// parenthesized group at the group's spans; a group whose content binds
// tightly enough for its place prints as the group it is.
TEST(Expr, InvisibleGroupsPrintInParenthesesWhereTheirContentWouldRegroup) {
  struct Case {
    const char* outer;
    const char* inner;
    const char* printed;  // « » marks an invisible group
  };
  // Dropping the group from `$ * 10` with `1 + 2` would give `1 + 2 * 10`, which is 21 instead of
  // 30, so parentheses are needed. In `10 - $` the same content would yield 11 instead of 7,
  // because subtraction groups to the left. In `$ + 10` it regroups to the same tree, so the
  // invisible group can stay. Closures, `return` and `become` would take in the operator that
  // follows them, and a range next to `..` would not parse at all.
  const Case cases[] = {
      // Binary operands, by precedence and associativity.
      {"$ * 10", "1 + 2", "(1 + 2) * 10"},
      {"10 - $", "1 + 2", "10 - (1 + 2)"},
      {"10 - $", "1 * 2", "10 - «1 * 2»"},
      {"$ + 10", "1 + 2", "«1 + 2» + 10"},
      {"$ + 10", "1 * 2", "«1 * 2» + 10"},
      {"$ == b", "a == c", "(a == c) == b"},
      {"b == $", "a == c", "b == (a == c)"},
      {"$ && b", "a || c", "(a || c) && b"},
      {"$ || b", "a && c", "«a && c» || b"},
      {"$ << 1", "a + b", "«a + b» << 1"},
      {"$ & 1", "a == b", "(a == b) & 1"},
      {"$ + 1", "x..y", "(x..y) + 1"},
      {"$ + 1", "|| 2", "(|| 2) + 1"},
      {"$ + 1", "return 2", "(return 2) + 1"},
      {"$ + 1", "become f()", "(become f()) + 1"},
      {"$ + 1", "continue", "(continue) + 1"},
      // A cast's type takes a `<` that follows as generic arguments.
      {"$ < b", "x as u8", "(x as u8) < b"},
      {"$ << b", "a + x as u8", "(a + x as u8) << b"},
      {"$ > b", "x as u8", "«x as u8» > b"},
      {"a + $", "x as u8", "a + (x as u8)"},
      // Assignments.
      {"x = $", "a = b", "x = «a = b»"},
      {"x += $", "a..b", "x += «a..b»"},
      {"$ = 1", "a..b", "(a..b) = 1"},
      {"$ += 1", "*a", "«* a» += 1"},
      // Prefix operators and casts.
      {"-$", "a + b", "- (a + b)"},
      {"!$", "a.b()", "! «a.b()»"},
      {"&$", "a as u8", "& (a as u8)"},
      {"&mut $", "-a", "& mut «- a»"},
      {"&raw const $", "a + b", "& raw const (a + b)"},
      {"$ as u16", "a + b", "(a + b) as u16"},
      {"$ as u16", "-a", "«- a» as u16"},
      {"$ as u16", "a as u8", "«a as u8» as u16"},
      // Postfix forms.
      {"$.f()", "-a", "(- a).f()"},
      {"$?", "-a", "(- a)?"},
      {"$.await", "a.b()", "«a.b()».await"},
      {"$.0", "a + b", "(a + b).0"},
      {"$[0]", "&a", "(& a)[0]"},
      {"$[0]", "a[1]", "«a[1]»[0]"},
      {"$()", "a.f", "(a.f)()"},
      {"$()", "a.f()", "«a.f()»()"},
      {"$.f", "1", "«1».f"},
      {"$.f", "(a + b)", "«(a + b)».f"},
      {"$.f", "{ a }", "«{a}».f"},
      // Ranges do not chain.
      {"$..b", "a..c", "(a..c)..b"},
      {"a..$", "b || c", "a..«b || c»"},
      {"a..=$", "|| c", "a..=(|| c)"},
      // Nested groups: the outer one takes the parentheses.
      {"$ * 10", "«1 + 2»", "(«1 + 2») * 10"},
      // A cast to a `$t:ty` path followed by `<` or `<<` goes in
      // parentheses itself (the spans are the type's group's).
      {"x as $ < b", "u8", "(x as «u8») < b"},
      {"x as $ << b << c", "u8", "(x as «u8») << b << c"},
      {"-x as $ < b", "a::U", "(- x as «a::U») < b"},
      {"x as $ < b", "Vec<u8>", "x as «Vec<u8>» < b"},
      {"x as $ > b", "u8", "x as «u8» > b"},
      // Elsewhere a group prints as it is.
      {"f($, b)", "a + b", "f(«a + b», b)"},
      {"[$; 2]", "a + b", "[«a + b»; 2]"},
      {"{ $ }", "a = b", "{«a = b»}"},
      {"(x, $)", "|| 1", "(x, «|| 1»)"},
      {"a[$]", "b..c", "a[«b..c»]"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(std::string(tc.outer) + " / " + tc.inner);
    std::string inner = tc.inner;
    TokenStream ts;
    // The marks « and » take two bytes each in UTF-8, so the content starts at byte 2 and is four
    // bytes shorter than the string. `«1 + 2»` has nine bytes, of which five are content.
    if (inner.rfind("«", 0) == 0) {
      // A group inside the group.
      std::string body = inner.substr(2, inner.size() - 4);
      // The inner group gets spans of its own, 5 for its content and 6 for itself, so it cannot be
      // mistaken for the outer one with 9.
      TokenStream nested;
      nested.push(TokenTree::group(Delim::None, tok::lex_at(body, Span{5}), Span{6}));
      ts = substitute(tok::lex_at(tc.outer, Span{3}),
                      TokenTree::group(Delim::None, nested, Span{9}));
    } else {
      ts = with_group(tc.outer, tc.inner);
    }
    P<Expr> e = parse_all(ts, Span::call_site(), expr_of);
    TokenStream printed = to_tokens(*e);
    // Spaces are removed on both sides, so the table can be spaced for reading. The « » marks
    // remain and show which groups stayed invisible.
    EXPECT_EQ(testing::without_spaces(testing::text_with_groups(printed)),
              testing::without_spaces(tc.printed));
  }
  // The parentheses carry the group's spans, and the printed form parses
  // to the same shape with a parenthesized operand.
  TokenStream ts = with_group("$ * 10", "1 + 2");
  // The `$` is the first token of the source, so the group is token 0 both in the input and in the
  // output.
  TokenStream printed = to_tokens(*parse_all(ts, Span::call_site(), expr_of));
  ASSERT_TRUE(printed[0].is_group(Delim::Paren));
  EXPECT_EQ(printed[0].span, ts[0].span);
  // The delimiters have spans of their own, and a message about a parenthesis needs them to lead
  // back to the group.
  EXPECT_EQ(printed[0].open(), ts[0].open());
  EXPECT_EQ(printed[0].close(), ts[0].close());
  // Reading the output again gives a `paren` node where the first parse had a `group` node, with
  // the addition still below the multiplication.
  EXPECT_EQ(shape(*parse_all(printed, Span::call_site(), expr_of)), "(* (paren (+ 1 2)) 10)");
}

// In the head of `if`, `while`, `match` and `for`, a struct literal outside
// of delimiters would lose its braces to the body; in a `let` of a
// condition, `&&` and `||` would end the scrutinee.
TEST(Expr, InvisibleGroupsInHeadsKeepTheirStructLiteralsAndChains) {
  struct Case {
    const char* outer;
    const char* inner;
    const char* printed;
  };
  // Without parentheses, `if S { x: 1 } == s {}` would take `S` as the condition and `{ x: 1 }` as
  // the body. It makes no difference whether the literal stands at the left or the right end of
  // the content. In `f(S {})` the call's own parentheses already protect it, so the group stays.
  // After `let x =` a bare `a && b` would match against `a` and leave `b` as a second condition.
  const Case cases[] = {
      {"if $ {}", "S { x: 1 } == s", "if (S {x : 1} == s) {}"},
      {"if $ {}", "s == S { x: 1 }", "if (s == S {x : 1}) {}"},
      {"while $ {}", "S {}.ok()", "while (S {}.ok()) {}"},
      {"match $ {}", "S {}", "match (S {}) {}"},
      {"for x in $ {}", "a..S {}.n", "for x in (a..S {}.n) {}"},
      {"if $ {}", "a == b", "if «a == b» {}"},
      {"if $ {}", "f(S {})", "if «f(S {})» {}"},
      {"if let x = $ {}", "a && b", "if let x = (a && b) {}"},
      {"if let x = $ {}", "a || b", "if let x = (a || b) {}"},
      {"if let x = $ {}", "a == b", "if let x = «a == b» {}"},
      {"if let x = $ {}", "S {}", "if let x = (S {}) {}"},
      {"if a && $ {}", "b || c", "if a && (b || c) {}"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(std::string(tc.outer) + " / " + tc.inner);
    TokenStream ts = with_group(tc.outer, tc.inner);
    P<Expr> e = parse_all(ts, Span::call_site(), expr_of);
    EXPECT_EQ(testing::without_spaces(testing::text_with_groups(to_tokens(*e))),
              testing::without_spaces(tc.printed));
  }
}

TEST(Expr, WhatStartsAnExpressionAndWhatIsBlockLike) {
  struct Start {
    const char* src;
    bool starts;
  };
  // `let` counts as a start although it is accepted only in conditions, so the parser can report a
  // misplaced one by name. Words such as `as`, `else` and `fn` do not count, and neither does the
  // end of the input.
  const Start starts[] = {
      {"x", true},     {"1", true},      {"(a)", true},    {"[a]", true},  {"{}", true},
      {"!x", true},    {"-x", true},     {"*x", true},     {"&x", true},   {"&&x", true},
      {"|x| x", true}, {"|| x", true},   {"..", true},     {"..=x", true}, {"<T>::f", true},
      {"::a", true},   {"#[a] x", true}, {"'a: {}", true}, {"self", true}, {"Self", true},
      {"if", true},    {"match", true},  {"let", true},    {"move", true}, {"_", true},
      {";", false},    {",", false},     {"=>", false},    {"as", false},  {"fn", false},
      {".", false},    {"?", false},     {"=", false},     {"+", false},   {"else", false},
      {"", false},
  };
  for (const Start& tc : starts) {
    TokenStream ts = tok::lex_at(tc.src);
    // The cursor keeps pointers to the stream and the state, so both are declared before it and
    // outlive it.
    ParseState state;
    Cursor c(ts, Span::call_site(), &state);
    EXPECT_EQ(peek_expr_start(c), tc.starts) << tc.src;
  }
  struct BlockLike {
    const char* src;
    bool block_like;
  };
  // These are the forms that complete a `match` arm without a comma. `async {}` and `m! {}` end in
  // a brace too but are not among them, in line with the errors expected for such arms in the
  // `Errors` test. A method call on a block is not block-like either, nor is an `if` in
  // parentheses.
  const BlockLike block_likes[] = {
      {"if a {}", true},    {"match a {}", true},    {"loop {}", true},
      {"while a {}", true}, {"for x in y {}", true}, {"{}", true},
      {"'a: {}", true},     {"unsafe {}", true},     {"const {}", true},
      {"async {}", false},  {"m! {}", false},        {"S {}", false},
      {"|| {}", false},     {"{}.f()", false},       {"(if a {} else {})", false},
  };
  for (const BlockLike& tc : block_likes) {
    auto lexed = testing::lex_source(tc.src);
    EXPECT_EQ(expr_is_block_like(*parse_ok(lexed)), tc.block_like) << tc.src;
  }
}

TEST(Expr, LongChainsParseAndPrintWithoutRecursingPerLink) {
  // With one stack frame or more per link, 50000 links would be likely to overflow the stack, so a
  // recursive parser, printer or destructor shows up as a crash.
  const int n = 50000;
  struct Case {
    std::string head, link, tail;
  };
  // The source is `head`, then `link` repeated `n` times, then `tail`. The link `.y?` holds two
  // postfix operators, so that row makes a chain of 100000.
  const Case cases[] = {
      {"a", " + a", ""}, {"x", ".f()", ""},   {"x", ".y?", ""},
      {"x", "[0]", ""},  {"x", " as u8", ""}, {"if a {}", " else if a {}", " else {}"},
  };
  for (const Case& tc : cases) {
    std::string src = tc.head;
    for (int i = 0; i < n; ++i) src += tc.link;
    src += tc.tail;
    TokenStream ts = tok::lex_at(src);
    P<Expr> e = parse_all(ts, Span::call_site(), expr_of);
    // Comparing tokens avoids building a second long string, and the message names the link
    // instead of the whole source.
    EXPECT_TRUE(tok::same_tokens(to_tokens(*e), ts)) << tc.link;
    e.reset();  // destroyed in a loop as well
  }
  // A long chain in an invisible group whose place asks about its content
  // (the head of `if`, an operand) is looked through in a loop too.
  for (const char* outer : {"if $ {}", "$ * 2", "$.f()"}) {
    // The struct literal stands at the far left end of the additions, so for the head of `if` the
    // search has to go down the whole chain before it finds it.
    std::string inner = "S {}";
    for (int i = 0; i < n; ++i) inner += " + a";
    TokenStream ts = testing::fragment_in(outer, inner);
    P<Expr> e = parse_all(ts, Span::call_site(), expr_of);
    TokenStream printed = to_tokens(*e);
    // What matters is that the printing comes to an end. The exact output for such groups is
    // checked on short inputs above.
    EXPECT_GT(printed.size(), 0u) << outer;
  }
}

TEST(Expr, AbsurdNestingIsAnError) {
  for (const char* open_close : {"()", "[]", "{}"}) {
    std::string src;
    // The sources are well formed, so the depth is the one reason for rejecting them.
    for (int i = 0; i < 1000; ++i) src += open_close[0];
    src += "x";
    for (int i = 0; i < 1000; ++i) src += open_close[1];
    // `rfind` with start 0 tests for a prefix. The position after it is left open, since it
    // depends on the depth at which the limit is reached.
    EXPECT_EQ(parse_error(src, expr_of).rfind("nesting is too deep @ ", 0), 0u) << open_close;
  }
  std::string unary(1000, '-');
  EXPECT_EQ(parse_error(unary + "x", expr_of).rfind("nesting is too deep @ ", 0), 0u);
  // Assignment groups to the right, so each `= a` nests one level deeper. It therefore runs into
  // the depth limit, unlike the left-grouping chains of the test above.
  std::string assign = "a";
  for (int i = 0; i < 1000; ++i) assign += " = a";
  EXPECT_EQ(parse_error(assign, expr_of).rfind("nesting is too deep @ ", 0), 0u);
}

// Chain links count against a limit of their own, since the walkers recurse
// once per link; the links of chains inside a link's operands add up.
TEST(Expr, ChainsPastTheLinkLimitAreAnError) {
  // The second value allows 1000 links. The `false` asks for an ordinary error at the limit, and
  // the last check of this test sets it to `true`.
  const ParseLimits limits{kMaxDepth, 1000, false};
  // `reps` links make reps * per + open links: `open` counts the links of
  // the chain around this one (the call of `f(...)`).
  struct Case {
    std::string head, link, tail;
    // `per` is the number of links that one repetition adds. It is 2 for `.y?`, a field access and
    // a `?`.
    int per, open;
  };
  const Case cases[] = {
      {"a", " + a", "", 1, 0},    {"x", ".f()", "", 1, 0},
      {"x", ".y?", "", 2, 0},     {"x", "[0]", "", 1, 0},
      {"x", " as u8", "", 1, 0},  {"if a {}", " else if a {}", " else {}", 1, 0},
      {"f(x", ".g()", ")", 1, 1},
  };
  for (const Case& tc : cases) {
    // The first count fills the limit exactly and the second goes past it. For `.y?` these are 500
    // repetitions with 1000 links and 501 with 1002. For `f(x` the call around the chain takes one
    // link, so 999 still fit and 1000 do not.
    for (int reps : {(1000 - tc.open) / tc.per, (1000 - tc.open) / tc.per + 1}) {
      std::string src = tc.head;
      for (int i = 0; i < reps; ++i) src += tc.link;
      src += tc.tail;
      TokenStream ts = tok::lex_at(src);
      bool over = reps * tc.per + tc.open > 1000;
      try {
        parse_all(ts, Span::call_site(), expr_of, limits);
        // This line is reached only when the parse did not throw, so it fails for a count above
        // the limit.
        EXPECT_FALSE(over) << tc.link << " " << reps;
      } catch (const Error& e) {
        EXPECT_TRUE(over) << tc.link << " " << reps << ": " << e.message;
        EXPECT_EQ(e.message, "nesting is too deep");
      }
    }
  }
  // Limits that allow a retry on a larger stack say so instead.
  std::string src = "x";
  // One link more than the limit of 1000 is enough. The parse now has to throw another type, which
  // a caller can tell from an error in the source.
  for (int i = 0; i < 1001; ++i) src += ".f()";
  TokenStream ts = tok::lex_at(src);
  EXPECT_THROW(parse_all(ts, Span::call_site(), expr_of, ParseLimits{kMaxDepth, 1000, true}),
               NeedsLargerStack);
}

// Records identifiers, lifetimes and literals in visiting order.
struct Recorder : VisitMut {
  std::vector<std::string> seen;
  void visit_ident(Ident& id) override { seen.push_back(id.text); }
  void visit_lit(Lit& lit) override { seen.push_back(lit.text); }
  void visit_lifetime(Lifetime& lt) override { seen.push_back("'" + lt.ident.text); }
};

// The space goes in front of each entry but the first, so the result has none at its ends.
std::string join(const std::vector<std::string>& v) {
  std::string out;
  for (const std::string& s : v) out += (out.empty() ? "" : " ") + s;
  return out;
}

TEST(Expr, WalkVisitsChildrenInSourceOrder) {
  struct Case {
    const char* src;
    const char* seen;
  };
  // Attributes come before the expression they stand on, a label before the loop's body, and the
  // base of a struct literal after its fields. In `x.0.1` the two indices are visited separately
  // although they share one literal token.
  const Case cases[] = {
      {"a.b(c)[d] + e.0", "a b c d e 0"},
      {"S { f: g, h, ..i }", "S f g h i"},
      {"|p: T| q", "p T q"},
      {"'l: loop { break 'l r; continue 'l }", "'l 'l r 'l"},
      {"match s { A(b) if c => d, _ => e }", "s A b c d e"},
      {"if let Some(x) = y { z } else { w }", "Some x y z w"},
      {"for i in j { k }", "i j k"},
      {"x.m::<T>(a) as U", "x m T a U"},
      {"[a; b]", "a b"},
      {"<A as B>::c", "A B c"},
      {"#[attr] x", "attr x"},
      {"x.0.1", "x 0 1"},
  };
  for (const Case& tc : cases) {
    auto lexed = testing::lex_source(tc.src);
    P<Expr> e = parse_ok(lexed);
    Recorder rec;
    rec.visit_expr(e);
    EXPECT_EQ(join(rec.seen), tc.seen) << tc.src;
  }
}

TEST(Expr, WalkerCanReplaceExpressionsInTheirSlots) {
  // Every path `x` becomes `(y)`, wherever it stands.
  struct Replace : VisitMut {
    // The walker receives the owning slot and not the node, which is what allows it to put a node
    // of another kind there.
    void visit_expr(P<Expr>& slot) override {
      if (auto* path = node_as<ExprPath>(*slot)) {
        if (path->path.is_ident("x")) {
          auto paren = make_node<ExprParen>();
          auto y = make_node<ExprPath>();
          y->path = Path(Ident("y", Span{}));
          paren->expr = std::move(y);
          // This destroys the old path, so `path` is dangling afterwards. The function returns at
          // once, which also keeps the walk out of the new parentheses.
          slot = std::move(paren);
          return;
        }
      }
      // Expressions that are not the path `x` are kept, and the walk goes on into their children.
      walk_expr(*this, slot);
    }
  };
  // The source puts `x` in a scrutinee, a guard, a closure body, a struct field's value, an
  // argument and an index. The field name `f`, the shorthand `g` and the method name `m` have to
  // come through unchanged.
  const char* src = "match x { _ if x => |a| x + a, _ => S { f: x, g }.m(x)[x] } as u8";
  auto lexed = testing::lex_source(src);
  P<Expr> e = parse_ok(lexed);
  Replace r;
  r.visit_expr(e);
  // In `.m((y))` the outer parentheses are those of the call and the inner ones come from the
  // replacement.
  EXPECT_EQ(testing::text(to_tokens(*e)), normalized("match (y) { _ if (y) => |a| (y) + a, "
                                                     "_ => S { f: (y), g }.m((y))[(y)] } as u8"));
}

}  // namespace
}  // namespace kestrel::syntax
