// Renaming `self` to `__self` in method bodies: which uses are renamed in
// the tree and in macro tokens, the spans of the new identifiers, and when a
// macro's token stream is rebuilt and when it is left untouched.
#include "rewrite/replace_self.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "support/source_testing.hpp"
#include "support/token_testing.hpp"
#include "support/syntax_testing.hpp"
#include "syntax/tree.hpp"
#include "token/lexer.hpp"
#include "token/source_map.hpp"

namespace kestrel {
namespace {

using namespace syntax;
using tok::TokenStream;
using tok::TokenTree;

Block parse_block_text(const TokenStream& tokens) {
  return parse_all(tokens, Span::call_site(), parse_block);
}

struct RenameCase {
  const char* name;
  const char* block;
  const char* expected;  // nullptr: unchanged
};

void PrintTo(const RenameCase& c, std::ostream* os) { *os << c.block; }

class RenameTable : public ::testing::TestWithParam<RenameCase> {};

// `RECEIVER_FROM_2021` in an expected text stands for the value of the
// named argument `self` that a lone panic string gets: the receiver from
// edition 2021 on, an error before.
std::string with_shorthands(std::string text) {
  const std::string block =
      "{ macro_rules! __kestrel_edition { ($p:pat) => { __self }; ($($t:tt)*) => { "
      "::core::compile_error!(\"before edition 2021 a lone panic string is the message as "
      "written and names no argument; `#[kestrel]` cannot keep that with the receiver moved "
      "into the future: pass it as an argument (`\\\"{}\\\", self`)\") }; } "
      "__kestrel_edition!(_ | _) }";
  const std::string name = "RECEIVER_FROM_2021";
  for (size_t at; (at = text.find(name)) != std::string::npos;)
    text.replace(at, name.size(), block);
  return text;
}

TEST_P(RenameTable, RenamesTheReceiver) {
  const RenameCase& c = GetParam();
  Block block = parse_block_text(tok::lex_text(c.block));
  ReplaceSelf().visit_block(block);
  EXPECT_TOKENS(to_tokens(block), with_shorthands(c.expected ? c.expected : c.block));
}

const RenameCase kRenameCases[] = {
    // The value `self` in expressions.
    {"plain", "{ self }", "{ __self }"},
    {"field", "{ self.x }", "{ __self.x }"},
    {"method_receiver", "{ self.method() }", "{ __self.method() }"},
    {"argument", "{ f(self) }", "{ f(__self) }"},
    {"borrowed_field", "{ g(&mut self.buf) }", "{ g(&mut __self.buf) }"},
    {"struct_field_value", "{ S { a: self.a, b } }", "{ S { a: __self.a, b } }"},
    {"let_initializer", "{ let n: u8 = self.len(); n }", "{ let n: u8 = __self.len(); n }"},
    {"closure", "{ v.iter().map(|x| self.f(x)) }", "{ v.iter().map(|x| __self.f(x)) }"},
    {"async_block", "{ async move { self.f().await } }", "{ async move { __self.f().await } }"},
    {"match_arms", "{ match self.k { K::A if self.b => self.c, _ => d } }",
     "{ match __self.k { K::A if __self.b => __self.c, _ => d } }"},
    {"let_else", "{ let Some(v) = self.v else { return self.z; }; }",
     "{ let Some(v) = __self.v else { return __self.z; }; }"},
    {"cast_and_index", "{ (self as *const Self, self[0]) }",
     "{ (__self as *const Self, __self[0]) }"},
    // Generic arguments are walked on every segment of a path.
    {"const_argument_one_segment", "{ f::<{ self.n }>() }", "{ f::<{ __self.n }>() }"},
    {"const_argument_two_segments", "{ A::<{ self.n }>::f() }", "{ A::<{ __self.n }>::f() }"},

    // `Self` and paths of two or more segments stay.
    {"self_type_paths", "{ let a: Self = Self::new(); Self { x: 1 }; Vec::<Self>::new() }",
     nullptr},
    {"module_self_path", "{ self::util() }", nullptr},
    {"labels", "{ 'a: loop { break 'a; } }", nullptr},

    // Macro invocations: token by token, paths included, literals never.
    {"macro_tokens", "{ log!(\"{}\", self.x) }", "{ log!(\"{}\", __self.x) }"},
    {"macro_inline_format", "{ log!(\"{self:?}\") }", nullptr},
    // A `self` that starts a path, or stands in a use tree or a visibility,
    // is no value.
    {"macro_module_path", "{ m!(self::util()) }", nullptr},
    {"macro_module_path_and_value", "{ vec![self::codes::OK, self.x] }",
     "{ vec![self::codes::OK, __self.x] }"},
    {"macro_use_tree", "{ m!(use a::{self, b}; self.c) }", "{ m!(use a::{self, b}; __self.c) }"},
    {"macro_visibility", "{ m!(pub(self) struct S; self.c) }",
     "{ m!(pub(self) struct S; __self.c) }"},
    {"macro_nested_groups", "{ m!((a, [self], {self.b})); }", "{ m!((a, [__self], {__self.b})); }"},
    {"macro_statement", "{ m! { self.x } }", "{ m! { __self.x } }"},
    {"macro_in_pattern_and_type", "{ let m!(self): t!(self) = x; }",
     "{ let m!(__self): t!(__self) = x; }"},
    {"macro_path_not_renamed", "{ self::m!(self) }", "{ self::m!(__self) }"},
    // A function defined among the tokens keeps its own `self`, from `fn`
    // to its body; the rest is renamed. A `fn` pointer type is no item.
    {"macro_with_fn", "{ m!(self.x, fn g() {}) }", "{ m!(__self.x, fn g() {}) }"},
    {"macro_with_fn_using_self", "{ m!(impl S { fn g(&self) -> u8 { self.0 } } self.x) }",
     "{ m!(impl S { fn g(&self) -> u8 { self.0 } } __self.x) }"},
    {"macro_with_fn_declaration", "{ m!(fn g(&self); self.x) }", "{ m!(fn g(&self); __self.x) }"},
    {"macro_with_nested_fn", "{ m!(self.x, [fn]) }", "{ m!(__self.x, [fn]) }"},
    {"macro_with_fn_pointer", "{ m!(let f: fn(u8) = self.f) }", "{ m!(let f: fn(u8) = __self.f) }"},
    // `stringify!` shows its tokens as written.
    {"stringify", "{ stringify!(self.x) }", nullptr},
    {"stringify_in_macro", "{ m!(stringify!(self.x), self.y) }",
     "{ m!(stringify!(self.x), __self.y) }"},
    // A pattern cannot bind `self`: the compiler says so.
    {"closure_binding_self", "{ |self| 1 }", nullptr},
    {"macro_in_closure", "{ || m!(self) }", "{ || m!(__self) }"},

    // Formatting macros: a format string that names `self` gets the named
    // argument `self = __self` after the others. The string keeps its text.
    {"format_self", "{ format!(\"{self}\") }", "{ format!(\"{self}\", self = __self) }"},
    {"println_debug", "{ println!(\"{self:?}\") }", "{ println!(\"{self:?}\", self = __self) }"},
    {"path_last_segment", "{ ::std::println!(\"{self:#?}\") }",
     "{ ::std::println!(\"{self:#?}\", self = __self) }"},
    {"other_args_renamed_first", "{ format!(\"{self} {} {x}\", self.a, x = self.b) }",
     "{ format!(\"{self} {} {x}\", __self.a, x = __self.b, self = __self) }"},
    {"trailing_comma", "{ eprint!(\"{self}\",) }", "{ eprint!(\"{self}\", self = __self) }"},
    {"raw_string", "{ format_args!(r#\"{self}\"#) }",
     "{ format_args!(r#\"{self}\"#, self = __self) }"},
    {"width_argument", "{ print!(\"{:>self$}\", 1) }",
     "{ print!(\"{:>self$}\", 1, self = __self) }"},
    {"write_destination", "{ write!(self.out, \"{self:>8}\") }",
     "{ write!(__self.out, \"{self:>8}\", self = __self) }"},
    {"writeln_destination", "{ writeln!(&mut *f, \"{self}\")? }",
     "{ writeln!(&mut *f, \"{self}\", self = __self)? }"},
    {"assert_message", "{ assert!(self.ok(), \"{self}\") }",
     "{ assert!(__self.ok(), \"{self}\", self = RECEIVER_FROM_2021) }"},
    {"assert_message_with_argument", "{ assert!(self.ok(), \"{self} {}\", 1) }",
     "{ assert!(__self.ok(), \"{self} {}\", 1, self = __self) }"},
    {"assert_eq_message_after_turbofish", "{ assert_eq!(f::<u8, u8>(), self.b, \"{self}\") }",
     "{ assert_eq!(f::<u8, u8>(), __self.b, \"{self}\", self = __self) }"},
    {"debug_assert_ne_closure", "{ debug_assert_ne!(|a, b| a, self.b, \"{self}\"); }",
     "{ debug_assert_ne!(|a, b| a, __self.b, \"{self}\", self = __self); }"},
    // A lone string is a format string from edition 2021 on, and the
    // message as written before: the receiver only where it is read so.
    {"panic_family", "{ panic!(\"{self}\"); unreachable!(\"{self}\"); todo!(\"{self}\") }",
     "{ panic!(\"{self}\", self = RECEIVER_FROM_2021); "
     "unreachable!(\"{self}\", self = RECEIVER_FROM_2021); todo!(\"{self}\", self = __self) }"},
    {"panic_with_argument", "{ panic!(\"{self} {}\", 1); std::panic!(\"{self}\", ) }",
     "{ panic!(\"{self} {}\", 1, self = __self); std::panic!(\"{self}\", self = "
     "RECEIVER_FROM_2021) }"},
    {"nested_in_other_macro", "{ assert_eq!(format!(\"{self}\"), s); m!(print![\"{self}\"]) }",
     "{ assert_eq!(format!(\"{self}\", self = __self), s); m!(print![\"{self}\", self = "
     "__self]) }"},
    {"in_macro_rules", "{ macro_rules! show { () => { format!(\"{self}\") }; } }",
     "{ macro_rules! show { () => { format!(\"{self}\", self = __self) }; } }"},
    {"in_macro_rules_with_fragment",
     "{ macro_rules! show { ($e:expr) => { format!(\"{self}{}\", $e) }; } }",
     "{ macro_rules! show { ($e:expr) => { format!(\"{self}{}\", $e, self = __self) }; } }"},
    // ... and nothing else: no `self` in the string, an escaped brace, a
    // `self` of the user's own, a string that is not the format string, a
    // macro that is not a formatting one, arguments too few for the
    // placeholders (the compiler's error stays), a `fn` in the tokens.
    {"no_self_in_string", "{ format!(\"{} self\", self) }", "{ format!(\"{} self\", __self) }"},
    {"escaped_braces", "{ format!(\"{{self}}\") }", nullptr},
    {"users_named_self", "{ format!(\"{self}\", self = self.0) }",
     "{ format!(\"{self}\", self = __self.0) }"},
    // Without a message of its own, an assertion gets the one it would have
    // made of the condition as written.
    {"assert_without_message", "{ assert!(self.ok()) }",
     "{ assert!(__self.ok(), \"{}\", ::core::concat!(\"assertion failed: \", "
     "::core::stringify!(self.ok()))) }"},
    {"debug_assert_trailing_comma", "{ debug_assert!(self.a == 1,) }",
     "{ debug_assert!(__self.a == 1, \"{}\", ::core::concat!(\"assertion failed: \", "
     "::core::stringify!(self.a == 1))) }"},
    {"assert_in_macro", "{ m!(assert!(!self.b)) }",
     "{ m!(assert!(!__self.b, \"{}\", ::core::concat!(\"assertion failed: \", "
     "::core::stringify!(!self.b)))) }"},
    // A comma between generic arguments does not end the condition.
    {"assert_generic_arguments", "{ assert!(self.m::<A, B>()) }",
     "{ assert!(__self.m::<A, B>(), \"{}\", ::core::concat!(\"assertion failed: \", "
     "::core::stringify!(self.m::<A, B>()))) }"},
    {"assert_with_message", "{ assert!(self.ok(), \"bad {}\", self.x) }",
     "{ assert!(__self.ok(), \"bad {}\", __self.x) }"},
    // A formatting macro named as a raw identifier is the same macro.
    {"raw_format_name", "{ r#format!(\"{self}\") }", "{ r#format!(\"{self}\", self = __self) }"},
    {"assert_condition_string", "{ assert!(\"{self}\" != s) }", nullptr},
    {"write_destination_string", "{ write!(\"{self}\", \"x\") }", nullptr},
    {"byte_string", "{ print!(b\"{self}\") }", nullptr},
    {"not_a_literal", "{ print!(concat!(\"{self}\", \"x\")) }", nullptr},
    {"too_few_arguments", "{ format!(\"{} {self}\") }", nullptr},
    {"invalid_format_string", "{ format!(\"{self\") }", nullptr},
    {"format_with_fn", "{ print!(\"{self}\", { fn f() {} 1 }) }",
     "{ print!(\"{self}\", { fn f() {} 1 }, self = __self) }"},
    {"macro_rules_repetition",
     "{ macro_rules! m { ($($e:expr),*) => { print!(\"{self}\", $($e),*) }; } }", nullptr},

    // Nested items have a scope of their own; `macro_rules!` does not.
    {"nested_fn", "{ fn util() { self.x; } self.y }", "{ fn util() { self.x; } __self.y }"},
    {"nested_impl", "{ impl Tr for X { fn f(&self) { self.g() } } }", nullptr},
    {"nested_const_static", "{ const C: u8 = self.c; static S: u8 = self.s; }", nullptr},
    {"nested_struct_and_mod", "{ struct S(u8); mod m { fn f(&self) {} } }", nullptr},
    {"macro_rules", "{ macro_rules! get { () => { self.value }; } get!() }",
     "{ macro_rules! get { () => { __self.value }; } get!() }"},
    {"macro_rules_with_fn", "{ macro_rules! get { () => { fn f() {} self.value }; } }",
     "{ macro_rules! get { () => { fn f() {} __self.value }; } }"},

    // The worked example: expressions, a closure and a macro renamed, the
    // nested `fn` left alone.
    {"worked_example",
     "{ let n = self.len(); log!(\"{} {}\", self.name, n); fn util() {} "
     "self.items.iter().map(|i| self.f(i)).count() }",
     "{ let n = __self.len(); log!(\"{} {}\", __self.name, n); fn util() {} "
     "__self.items.iter().map(|i| __self.f(i)).count() }"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RenameTable, ::testing::ValuesIn(kRenameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrependUnderscoreToSelf, OnlyTheIdentifierSelf) {
  struct Row {
    const char* text;
    bool raw;
    bool renamed;
  };
  const Row rows[] = {{"self", false, true},    {"Self", false, false},  {"selfish", false, false},
                      {"__self", false, false}, {"self_", false, false}, {"r", false, false}};
  for (const Row& r : rows) {
    const Span at{7, false};
    Ident id(r.text, at, r.raw);
    EXPECT_EQ(prepend_underscore_to_self(id), r.renamed) << r.text;
    EXPECT_EQ(id.text, r.renamed ? "__self" : r.text) << r.text;
    EXPECT_FALSE(id.raw) << r.text;
    // The new name carries the span of the `self`, its resolution included.
    EXPECT_EQ(id.span, at) << r.text;
  }
}

void spans_of(const TokenStream& ts, const std::string& text, std::vector<Span>& out);

// The receiver's name is one the method does not use: what the walk of a
// block, or the signature, noted.
TEST(ReceiverName, SkipsTheNamesTheMethodUses) {
  struct Row {
    const char* block;
    const char* name;
  };
  const Row rows[] = {
      {"{ self.x }", "__self"},
      {"{ let __self = 1; self.x + __self }", "__self1"},
      {"{ m!(__self, __self1); self.x }", "__self2"},
      {"{ s.__self2; __self; self }", "__self1"},
      // Not a name of that form.
      {"{ __self01; __selfish; __self_; self }", "__self"},
  };
  for (const Row& r : rows) {
    Block block = parse_block_text(tok::lex_text(r.block));
    ReplaceSelf rename;
    rename.visit_block(block);
    rename.settle();
    EXPECT_EQ(rename.name().text(), r.name) << r.block;
    // Every renamed use shows the settled name.
    std::vector<Span> spans;
    spans_of(to_tokens(block), r.name, spans);
    EXPECT_FALSE(spans.empty()) << r.block;
  }
}

using tok::Source;

// The spans of every identifier `text`, depth first.
void spans_of(const TokenStream& ts, const std::string& text, std::vector<Span>& out) {
  for (const TokenTree& t : ts) {
    if (t.is_ident() && t.text() == text) out.push_back(t.span);
    if (t.is_group()) spans_of(*t.stream(), text, out);
  }
}

TEST(ReplaceSelfSpans, NewIdentifiersCarryTheSpanOfTheSelfTheyReplace) {
  Source src("{ self.a; f(self); m!(x, self); |y| self }");
  Block block = parse_block_text(src.tokens);
  ReplaceSelf().visit_block(block);
  std::vector<Span> spans;
  spans_of(to_tokens(block), "__self", spans);
  std::vector<int> columns;
  for (Span s : spans) {
    EXPECT_FALSE(s.mixed || s.call);
    columns.push_back(src.column(s));
  }
  EXPECT_EQ(columns, (std::vector<int>{3, 13, 26, 37}));
}

// Whether `a` and `b` share every group's contents, at every depth.
bool shares_groups(const TokenStream& a, const TokenStream& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].is_group() != b[i].is_group()) return false;
    if (!a[i].is_group()) continue;
    if (a[i].stream() != b[i].stream()) return false;
    if (!shares_groups(*a[i].stream(), *b[i].stream())) return false;
  }
  return true;
}

TEST(VisitTokenStream, LeavesAStreamWithoutSelfUntouched) {
  for (const char* text : {"a (b [c] {d}) \"self\" Self selfish", "(((x)))", ""}) {
    Source src(text);
    TokenStream ts = src.tokens;
    EXPECT_FALSE(ReplaceSelf().visit_token_stream(ts)) << text;
    EXPECT_TRUE(shares_groups(ts, src.tokens)) << text;
    std::string where;
    EXPECT_TRUE(syntax::testing::same_spans(ts, src.tokens, &where)) << text << ": " << where;
  }
}

TEST(VisitTokenStream, RebuildsEveryGroupOfAStreamWithARename) {
  Source src("a (b [self] {d}) x");
  TokenStream ts = src.tokens;
  EXPECT_TRUE(ReplaceSelf().visit_token_stream(ts));
  EXPECT_TOKENS(ts, "a (b [__self] {d}) x");
  // Delimiters, the groups' spans and the other tokens' spans stay. A
  // rebuilt group has one span for itself and both delimiters, as a group
  // built through the compiler interface does.
  ASSERT_EQ(ts.size(), 3u);
  const TokenTree& paren = ts[1];
  EXPECT_TRUE(paren.is_group(tok::Delim::Paren));
  EXPECT_EQ(paren.span, src.tokens[1].span);
  const TokenStream& inner = *paren.stream();
  const TokenStream& old_inner = *src.tokens[1].stream();
  ASSERT_EQ(inner.size(), 3u);
  EXPECT_TRUE(inner[1].is_group(tok::Delim::Bracket));
  EXPECT_TRUE(inner[2].is_group(tok::Delim::Brace));
  EXPECT_EQ(inner[1].span, old_inner[1].span);
  EXPECT_EQ(inner[2].span, old_inner[2].span);
  for (const TokenTree* g : {&paren, &inner[1], &inner[2]}) {
    EXPECT_EQ(g->open(), g->span);
    EXPECT_EQ(g->close(), g->span);
  }
  EXPECT_NE(paren.open(), src.tokens[1].open());
  EXPECT_EQ(inner[0].span, old_inner[0].span);
  EXPECT_EQ((*inner[1].stream())[0].span, (*old_inner[1].stream())[0].span);
  EXPECT_EQ(ts[0].span, src.tokens[0].span);
  EXPECT_EQ(ts[2].span, src.tokens[2].span);
}

TEST(VisitTokenStream, MacroWithoutSelfKeepsItsTokens) {
  Source src("{ m!((a), [b] {c}); n!(fn f(&self) {}); }");
  Block block = parse_block_text(src.tokens);
  ASSERT_EQ(block.stmts.size(), 2u);
  ASSERT_NE(node_as<StmtMacro>(*block.stmts[0]), nullptr);
  ASSERT_NE(node_as<StmtMacro>(*block.stmts[1]), nullptr);
  const auto& first = node_as<StmtMacro>(*block.stmts[0])->mac;
  const auto& second = node_as<StmtMacro>(*block.stmts[1])->mac;
  const TokenStream first_before = first.tokens;
  const TokenStream second_before = second.tokens;
  ReplaceSelf().visit_block(block);
  EXPECT_TRUE(shares_groups(first.tokens, first_before));
  EXPECT_TRUE(shares_groups(second.tokens, second_before));
  EXPECT_TOKENS(second.tokens, "fn f(&self) {}");
}

// A block holding one item-position macro invocation `path! { self.x }`,
// built by hand: the parser makes such items only of `macro_rules!`.
Block block_with_item_macro(const std::vector<const char*>& segments) {
  auto item = make_node<ItemMacro>();
  for (const char* s : segments) item->mac.path.segments.push(PathSegment(Ident(s, Span{})));
  item->mac.delim = tok::Delim::Brace;
  item->mac.tokens = tok::lex_text("self.x");
  item->attrs.push_back(parse_all(tok::lex_text("#[self]"), Span::call_site(), [](Cursor& c) {
    List<Attribute> attrs;
    parse_outer_attrs(c, attrs);
    return std::move(attrs[0]);
  }));
  auto stmt = make_node<StmtItem>();
  stmt->item = std::move(item);
  Block block;
  block.stmts.push_back(std::move(stmt));
  return block;
}

TEST(ReplaceSelfItems, SelectMacroItemsAreRenamedOtherMacroItemsAreNot) {
  struct Row {
    std::vector<const char*> path;
    const char* expected;
  };
  const Row rows[] = {
      {{"select"}, "__self.x"},
      {{"futures", "select"}, "__self.x"},
      {{"select", "inner"}, "self.x"},
      {{"m"}, "self.x"},
  };
  for (const Row& r : rows) {
    Block block = block_with_item_macro(r.path);
    ReplaceSelf().visit_block(block);
    const auto& item = static_cast<const ItemMacro&>(*node_as<StmtItem>(*block.stmts[0])->item);
    EXPECT_TOKENS(item.mac.tokens, r.expected) << r.path.back();
    // The attributes of a macro item are not walked.
    EXPECT_EQ(item.attrs[0].path.segments[0].ident.text, "self") << r.path.back();
  }
}

TEST(ReplaceSelfItems, MacroItemWithoutPathIsAnInternalError) {
  Block block = block_with_item_macro({});
  try {
    ReplaceSelf().visit_block(block);
    ADD_FAILURE() << "no error";
  } catch (const InternalError& err) {
    EXPECT_EQ(err.message, "ReplaceSelf: a macro path without segments");
  }
}

}  // namespace
}  // namespace kestrel
