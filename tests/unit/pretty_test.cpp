/*
 * Turns short Rust snippets into tokens, lays them out with pretty() and compares the text exactly
 * with what is expected. Each table row goes through expect_layouts, which passes the actual
 * output on to expect_faithful to be lexed and laid out a second time. The last test applies the
 * same fixed-point check to the golden files under KESTREL_GOLDEN_DIR and also bounds their line
 * length. The tests share no state and can run in any order.
 */
#include "pretty.hpp"

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/token_testing.hpp"

namespace kestrel::tools {
namespace {

// One table row. Many sources put spaces even inside paths and brackets, so the expected spacing
// has to come from the layout rules and not from the input.
struct Case {
  const char* src;
  const char* laid_out;  // without the final newline
};

// What every layout must keep: the output lexes to the input's tokens, and
// laying it out again changes nothing.
void expect_faithful(const std::string& src, const std::string& out) {
  tok::TokenStream in = tok::lex_text(src);
  // Serves both checks below: its tokens are compared with the input's, and it is the input of the
  // second layout.
  tok::TokenStream again = tok::lex_text(out);
  std::string diff;
  EXPECT_TRUE(tok::same_tokens(again, in, &diff)) << diff << "\n" << out;
  // The final newline is part of the comparison, so a second pass may not add or drop one.
  EXPECT_EQ(pretty(again), out) << "not idempotent for\n" << src;
}

void expect_layouts(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string out = pretty(tok::lex_text(c.src));
    // The row's source is the failure message, because every row of a table fails at this same
    // line.
    EXPECT_EQ(out, std::string(c.laid_out) + "\n") << c.src;
    // Checks the actual output, not the expected text, and runs even after a mismatch above. A
    // failure then shows whether only the spacing is off or the tokens changed too.
    expect_faithful(c.src, out);
  }
}

// The same `<` and `>` must be told apart from tokens alone. In the `Box < dyn for < 'a > Fn ...
// -> u8 + Send >` row the `>` of `->` must not count as closing a bracket, and in `a < b && c > d`
// the pair must not be taken for generics.
TEST(Pretty, PathsAndGenerics) {
  expect_layouts({
      {"use :: core :: fmt :: { self , Debug } ;", "use ::core::fmt::{self, Debug};"},
      {"fn f < 'a , T : Debug + 'a > ( x : & 'a T ) -> :: core :: pin :: Pin < Box < T > > ;",
       "fn f<'a, T: Debug + 'a>(x: &'a T) -> ::core::pin::Pin<Box<T>>;"},
      {"let v = x . collect :: < Vec < _ > > ( ) ;", "let v = x.collect::<Vec<_>>();"},
      {"let n = < T as Default > :: default ( ) ; type A = < Self as Tr > :: Out ;",
       "let n = <T as Default>::default();\ntype A = <Self as Tr>::Out;"},
      {"impl < T > Tr for & T where T : Iterator < Item = u8 > { }",
       "impl<T> Tr for &T where T: Iterator<Item = u8> {}"},
      {"type F = Box < dyn for < 'a > Fn ( & 'a u8 ) -> u8 + Send > ;",
       "type F = Box<dyn for<'a> Fn(&'a u8) -> u8 + Send>;"},
      {"let p : fn ( & str ) -> & str = f ; pub ( crate ) struct S ( Self :: A ) ;",
       "let p: fn(&str) -> &str = f;\npub(crate) struct S(Self::A);"},
      // Comparisons, shifts and constants are not generics.
      {"let b = a < b && c > d || x << 2 >> 1 <= MAX < N ;",
       "let b = a < b && c > d || x << 2 >> 1 <= MAX < N;"},
  });
}

// Whether `-`, `*`, `&` or `!` hugs its operand depends on what precedes it: `a - b` is binary,
// while the minus in `&& - 1` is a prefix. The space in `x.0 .1` matters, since `0.1` written
// together would lex as one float literal and change the tokens.
TEST(Pretty, Operators) {
  expect_layouts({
      {"let x = ! a && - 1 < * b || & & c == & mut d ;", "let x = !a && -1 < *b || &&c == &mut d;"},
      {"let y = a - b * c & d | e ^ f ; x += 1 ;", "let y = a - b * c & d | e ^ f;\nx += 1;"},
      {"let r = ( a .. b , c ..= d , .. , .. 5 , x .. ) ;", "let r = (a..b, c..=d, .., ..5, x..);"},
      {"for i in 0 .. n { } match c { 'a' ..= 'z' => 1 , 5 .. => 2 , }",
       "for i in 0..n {}\nmatch c {\n    'a'..='z' => 1,\n    5.. => 2,\n}"},
      {"let q = s ? . t ? . await ? ; fn g < T : ? Sized > ( ) { }",
       "let q = s?.t?.await?;\nfn g<T: ?Sized>() {}"},
      {"let t = x as u8 * - y ; let z = * * p ; let w = x . 0 . 1 + 1 . max ( 2 ) ;",
       "let t = x as u8 * -y;\nlet z = **p;\nlet w = x.0 .1 + 1.max(2);"},
      {"fn h ( ) -> ! { loop { } }", "fn h() -> ! {\n    loop {}\n}"},
  });
}

// A `|` where an operand is expected opens a parameter list, and `||` there is an empty one; after
// an operand both are operators. A block body breaks over lines even inside call parentheses.
TEST(Pretty, Closures) {
  expect_layouts({
      {"v . iter ( ) . find ( | ( n , _ ) | n == name ) . map_or ( 0 , | ( _ , v ) | * v )",
       "v.iter().find(|(n, _)| n == name).map_or(0, |(_, v)| *v)"},
      {"let c = || 5 ; let d = move | a : u8 , b | a + b ; let e = move || x ;",
       "let c = || 5;\nlet d = move |a: u8, b| a + b;\nlet e = move || x;"},
      {"f ( | & x | - x , | x : & mut T | -> u8 { 1 } )",
       "f(|&x| -x, |x: &mut T| -> u8 {\n    1\n})"},
      // An or-pattern and a logical or are operators.
      {"match x { A | B => a || b , }", "match x {\n    A | B => a || b,\n}"},
  });
}

// Position decides the layout here: an attribute before an item takes its own line, but one on a
// parameter stays inline. Likewise `'outer:` is a label while `&'a self` holds a lifetime, and
// `$x:expr` has no space after its colon, unlike `x: u8`.
TEST(Pretty, AttributesMacrosAndKeywords) {
  expect_layouts({
      {"# ! [ allow ( dead_code ) ] # [ derive ( Debug ) ] struct S ;",
       "#![allow(dead_code)]\n#[derive(Debug)]\nstruct S;"},
      {"fn f ( # [ cfg ( all ( ) ) ] & 'a self , # [ allow ( unused ) ] ( a , b ) : & 'b ( u8 , u8 "
       ") ) ;",
       "fn f(#[cfg(all())] &'a self, #[allow(unused)] (a, b): &'b (u8, u8));"},
      {"println ! ( \"{}\" , x ) ; let v = vec ! [ 1 , 2 ] ; m ! { }",
       "println!(\"{}\", x);\nlet v = vec![1, 2];\nm! {}"},
      {"macro_rules ! m { ( $ x : expr , $ ( $ y : tt ) , * ) => { $ x } ; }",
       "macro_rules! m {\n    ($x:expr, $($y:tt),*) => {\n        $x\n    };\n}"},
      {"'outer : loop { break 'outer ; } let w = fut . await ;",
       "'outer: loop {\n    break 'outer;\n}\nlet w = fut.await;"},
      {"fn g ( x : impl Fn ( ) -> u8 ) -> Box < dyn Tr > { Box :: pin ( async move { x ( ) } ) }",
       "fn g(x: impl Fn() -> u8) -> Box<dyn Tr> {\n    Box::pin(async move {\n        x()\n    "
       "})\n}"},
      {"if a { } else if ! b { } else { c }", "if a {} else if !b {} else {\n    c\n}"},
  });
}

// In `y: Vec<(u8, u8)>,` only the last comma ends a line. A `;` after a closing brace stays on the
// brace's line.
TEST(Pretty, Lines) {
  expect_layouts({
      // The commas of a where clause and of generics do not end lines; those
      // of the fields after them do.
      {"struct S < 'a , T > where T : Clone , T : Copy { x : & 'a T , y : Vec < ( u8 , u8 ) > , }",
       "struct S<'a, T> where T: Clone, T: Copy {\n    x: &'a T,\n    y: Vec<(u8, u8)>,\n}"},
      {"let s = S { x , .. Default :: default ( ) } ; unsafe { f ( ) } ;",
       "let s = S {\n    x,\n    ..Default::default()\n};\nunsafe {\n    f()\n};"},
      {"mod m { # [ doc = \" x\" ] pub fn f ( ) { } }",
       "mod m {\n    #[doc = \" x\"]\n    pub fn f() {}\n}"},
  });
}

TEST(Pretty, LongLines) {
  // Breaks are made only as far as needed to fit 100 columns. The `fn short` row would take 102
  // columns on one line and 86 without its where clause, so nothing else breaks. In the `type B`
  // row the contents of `Box<...>` would take 101 columns at their indent of 12, so they break
  // again before each `+`; the similar line in `trait T` takes 86 and stays whole.
  expect_layouts({
      // An attribute list, one item a line.
      {"#[allow(elided_named_lifetimes, clippy::async_yields_async, "
       "clippy::diverging_sub_expression, clippy::let_unit_value)] fn f() {}",
       "#[allow(\n"
       "    elided_named_lifetimes,\n"
       "    clippy::async_yields_async,\n"
       "    clippy::diverging_sub_expression,\n"
       "    clippy::let_unit_value\n"
       ")]\n"
       "fn f() {}"},
      // The where clause first, then the parameters, then the outermost
      // generic brackets of the return type; no token is added.
      {"trait T { fn get<'life0, 'life1, 'kestrel>(&'life0 self, name: &'life1 str) -> "
       "::core::pin::Pin<Box<dyn ::core::future::Future<Output = u8> + ::core::marker::Send + "
       "'kestrel>> where 'life0: 'kestrel, 'life1: 'kestrel, Self: 'kestrel; }",
       "trait T {\n"
       "    fn get<'life0, 'life1, 'kestrel>(\n"
       "        &'life0 self,\n"
       "        name: &'life1 str\n"
       "    ) -> ::core::pin::Pin<\n"
       "        Box<dyn ::core::future::Future<Output = u8> + ::core::marker::Send + 'kestrel>\n"
       "    >\n"
       "    where\n"
       "        'life0: 'kestrel,\n"
       "        'life1: 'kestrel,\n"
       "        Self: 'kestrel;\n"
       "}"},
      // A body's brace goes under a broken where clause; a trailing comma
      // that was written stays.
      {"fn f<T>(x: T) -> u8 where T: Iterator<Item = u8> + Clone + Send + Sync + Unpin + 'static, "
       "u8: Copy, { 0 }",
       "fn f<T>(x: T) -> u8\n"
       "where\n"
       "    T: Iterator<Item = u8> + Clone + Send + Sync + Unpin + 'static,\n"
       "    u8: Copy,\n"
       "{\n"
       "    0\n"
       "}"},
      // A parameter list that fits once the where clause is gone stays.
      {"fn short(&self) -> ::core::pin::Pin<Box<dyn ::core::future::Future<Output = u8> + 'k>> "
       "where Self: 'k;",
       "fn short(&self) -> ::core::pin::Pin<Box<dyn ::core::future::Future<Output = u8> + 'k>>\n"
       "where\n"
       "    Self: 'k;"},
      // `if let` and `let`: the value on its own line, the brace below.
      {"fn f() { { { if let ::core::option::Option::Some(__ret) = "
       "::core::option::Option::None::<Result<u8, String>> { return __ret; } } } }",
       "fn f() {\n"
       "    {\n"
       "        {\n"
       "            if let ::core::option::Option::Some(__ret) =\n"
       "                ::core::option::Option::None::<Result<u8, String>>\n"
       "            {\n"
       "                return __ret;\n"
       "            }\n"
       "        }\n"
       "    }\n"
       "}"},
      {"let value_with_a_long_name: Vec<u8> = some_function_with_a_long_name(first_argument, "
       "second_argument);",
       "let value_with_a_long_name: Vec<u8> =\n"
       "    some_function_with_a_long_name(first_argument, second_argument);"},
      // Bounds and conditions break before their operators, the lowest
      // binding first; a block's brace goes below.
      {"mod a { mod b { type B = Box<dyn ::core::future::Future<Output = Result<u8, String>> + "
       "::core::marker::Send + 'kestrel>; } }",
       "mod a {\n"
       "    mod b {\n"
       "        type B = Box<\n"
       "            dyn ::core::future::Future<Output = Result<u8, String>>\n"
       "                + ::core::marker::Send\n"
       "                + 'kestrel\n"
       "        >;\n"
       "    }\n"
       "}"},
      {"if first_condition_with_a_long_name && second_condition_with_a_long_name || "
       "third_condition_with_a_long_name { x }",
       "if first_condition_with_a_long_name && second_condition_with_a_long_name\n"
       "    || third_condition_with_a_long_name\n"
       "{\n"
       "    x\n"
       "}"},
      // Nothing to break at: the line stays long.
      {"const S: &str = \"a string literal that is longer than a line of one hundred columns "
       "ever is\";",
       "const S: &str = \"a string literal that is longer than a line of one hundred columns "
       "ever is\";"},
  });
}

// Binary mode keeps line endings as they are on disk, which the exact comparison needs. A file
// that cannot be opened gives an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The golden expansions are this layout's output: laid out again they stay
// the same, and every line fits.
TEST(Pretty, GoldensAreFixedPoints) {
  const std::string dir = KESTREL_GOLDEN_DIR;
  DIR* d = opendir(dir.c_str());
  // Has to stop the test, because readdir needs a valid handle.
  ASSERT_NE(d, nullptr) << dir;
  std::vector<std::string> names;
  while (dirent* entry = readdir(d)) {
    // Copied at once, since the next readdir call may overwrite the entry.
    std::string name = entry->d_name;
    const std::string suffix = ".expanded.rs";
    // The size test comes first so that the unsigned subtraction cannot wrap: `.` has size 1 and
    // the suffix 12. A name that is just the suffix is skipped.
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      names.push_back(name);
  }
  // Closed before the next assertion, which can return early.
  closedir(d);
  // With no names the loop below would pass without checking anything.
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    std::string golden = read_file(dir + "/" + name);
    EXPECT_EQ(pretty(tok::lex_text(golden)), golden) << name;
    std::istringstream lines(golden);
    std::string line;
    // Counts from 1 so that the message reads as file and line.
    for (int n = 1; std::getline(lines, line); ++n) {
      // getline has removed the newline, so it is not counted. The size is in bytes, so a
      // non-ASCII character counts as more than one column.
      EXPECT_LE(line.size(), 100u) << name << ":" << n << ": " << line;
    }
  }
}

}  // namespace
}  // namespace kestrel::tools
