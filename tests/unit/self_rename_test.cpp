// Renaming `self` to `__self` in method bodies: which uses are renamed in
// the tree and in macro tokens, the spans of the new identifiers, and when a
// macro's token stream is rebuilt and when it is left untouched.
#include "rewrite/self_rename.hpp"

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

// Takes tokens rather than text so that a caller who checks positions can pass the tokens of its
// own `Source` and compare against them later. Nothing is caught here: a block that does not parse
// throws out of the test, and gtest reports that as a failure.
Block parse_block_text(const TokenStream& tokens) {
  return parse_all(tokens, Span::call_site(), parse_block);
}

// One row of the rename table. `name` becomes the last part of the gtest test name, so it must be
// unique in the table and hold only characters gtest accepts there.
struct RenameCase {
  const char* name;
  const char* block;
  const char* expected;  // nullptr: unchanged
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `RenameCase`. Without it a failing row would be shown as raw bytes instead of its source block.
void PrintTo(const RenameCase& c, std::ostream* os) { *os << c.block; }

class RenameTable : public ::testing::TestWithParam<RenameCase> {};

TEST_P(RenameTable, RenamesTheReceiver) {
  const RenameCase& c = GetParam();
  Block block = parse_block_text(tok::lex_text(c.block));
  // The visitor edits the block in place, and each row gets a fresh one, so no row can influence
  // the next.
  ReplaceSelf().visit_block(block);
  // A row without an expected text is compared with its own input, so it fails on a wrong rename
  // and also on a token lost between parsing and printing.
  EXPECT_TOKENS(to_tokens(block), c.expected ? c.expected : c.block);
}

// The rows for formatting macros depend on where the format string stands: first for `format!`,
// after the destination for `write!`, after the condition for `assert!`, third for `assert_eq!`.
// Arguments are not simply split at commas: in `assert_eq!(f::<u8, u8>(), self.b, "{self}")` the
// comma inside `<u8, u8>` separates nothing, so the string is still the third argument and gets
// `self = __self` after it. In `self = self.0` only the value is renamed, because the name must go
// on matching `{self}` in the string.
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
    {"macro_module_path", "{ m!(self::util()) }", "{ m!(__self::util()) }"},
    {"macro_nested_groups", "{ m!((a, [self], {self.b})); }", "{ m!((a, [__self], {__self.b})); }"},
    {"macro_statement", "{ m! { self.x } }", "{ m! { __self.x } }"},
    {"macro_in_pattern_and_type", "{ let m!(self): t!(self) = x; }",
     "{ let m!(__self): t!(__self) = x; }"},
    {"macro_path_not_renamed", "{ self::m!(self) }", "{ self::m!(__self) }"},
    {"macro_with_fn", "{ m!(self.x, fn g() {}) }", nullptr},
    {"macro_with_nested_fn", "{ m!(self.x, [fn]) }", nullptr},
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
     "{ assert!(__self.ok(), \"{self}\", self = __self) }"},
    {"assert_eq_message_after_turbofish", "{ assert_eq!(f::<u8, u8>(), self.b, \"{self}\") }",
     "{ assert_eq!(f::<u8, u8>(), __self.b, \"{self}\", self = __self) }"},
    {"debug_assert_ne_closure", "{ debug_assert_ne!(|a, b| a, self.b, \"{self}\"); }",
     "{ debug_assert_ne!(|a, b| a, __self.b, \"{self}\", self = __self); }"},
    {"panic_family", "{ panic!(\"{self}\"); unreachable!(\"{self}\"); todo!(\"{self}\") }",
     "{ panic!(\"{self}\", self = __self); unreachable!(\"{self}\", self = __self); "
     "todo!(\"{self}\", self = __self) }"},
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
    {"assert_without_message", "{ assert!(self.ok()) }", "{ assert!(__self.ok()) }"},
    {"assert_condition_string", "{ assert!(\"{self}\" != s) }", nullptr},
    {"write_destination_string", "{ write!(\"{self}\", \"x\") }", nullptr},
    {"byte_string", "{ print!(b\"{self}\") }", nullptr},
    {"not_a_literal", "{ print!(concat!(\"{self}\", \"x\")) }", nullptr},
    {"too_few_arguments", "{ format!(\"{} {self}\") }", nullptr},
    {"invalid_format_string", "{ format!(\"{self\") }", nullptr},
    {"format_with_fn", "{ print!(\"{self}\", { fn f() {} 1 }) }", nullptr},
    {"macro_rules_repetition",
     "{ macro_rules! m { ($($e:expr),*) => { print!(\"{self}\", $($e),*) }; } }", nullptr},

    // Nested items have a scope of their own; `macro_rules!` does not.
    {"nested_fn", "{ fn util() { self.x; } self.y }", "{ fn util() { self.x; } __self.y }"},
    {"nested_impl", "{ impl Tr for X { fn f(&self) { self.g() } } }", nullptr},
    {"nested_const_static", "{ const C: u8 = self.c; static S: u8 = self.s; }", nullptr},
    {"nested_struct_and_mod", "{ struct S(u8); mod m { fn f(&self) {} } }", nullptr},
    {"macro_rules", "{ macro_rules! get { () => { self.value }; } get!() }",
     "{ macro_rules! get { () => { __self.value }; } get!() }"},
    {"macro_rules_with_fn", "{ macro_rules! get { () => { fn f() {} self.value }; } }", nullptr},

    // The worked example: expressions, a closure and a macro renamed, the
    // nested `fn` left alone.
    {"worked_example",
     "{ let n = self.len(); log!(\"{} {}\", self.name, n); fn util() {} "
     "self.items.iter().map(|i| self.f(i)).count() }",
     "{ let n = __self.len(); log!(\"{} {}\", __self.name, n); fn util() {} "
     "__self.items.iter().map(|i| __self.f(i)).count() }"},
};

// The generator lambda names each instance after its row, so the row `plain` runs as
// `Cases/RenameTable.RenamesTheReceiver/plain` and can be picked with a filter. gtest refuses
// duplicate names when it registers the tests.
INSTANTIATE_TEST_SUITE_P(Cases, RenameTable, ::testing::ValuesIn(kRenameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The function edits the identifier in place and returns whether it did. The match is on the whole
// text and is case-sensitive, so `selfish`, `self_` and `Self` stay, and `__self` does not get a
// second prefix.
TEST(PrependUnderscoreToSelf, OnlyTheIdentifierSelf) {
  struct Row {
    const char* text;
    bool raw;
    bool renamed;
  };
  const Row rows[] = {{"self", false, true},    {"Self", false, false},  {"selfish", false, false},
                      {"__self", false, false}, {"self_", false, false}, {"r", false, false}};
  for (const Row& r : rows) {
    // The span starts out not mixed, so the last check can tell a renamed identifier, which must
    // carry the mixed-site form, from the others, which must keep exactly this span.
    const Span at{7, false};
    Ident id(r.text, at, r.raw);
    EXPECT_EQ(prepend_underscore_to_self(id), r.renamed) << r.text;
    EXPECT_EQ(id.text, r.renamed ? "__self" : r.text) << r.text;
    EXPECT_FALSE(id.raw) << r.text;
    // The new name resolves at the mixed site, located where `self` was.
    EXPECT_EQ(id.span, r.renamed ? at.mixed_site_at() : at) << r.text;
  }
}

using tok::Source;

// The spans of every identifier `text`, depth first.
void spans_of(const TokenStream& ts, const std::string& text, std::vector<Span>& out) {
  // Groups are entered at the place where they stand, so the spans come out in source order. The
  // column check in the test below relies on that.
  for (const TokenTree& t : ts) {
    if (t.is_ident() && t.text() == text) out.push_back(t.span);
    if (t.is_group()) spans_of(*t.stream(), text, out);
  }
}

TEST(ReplaceSelfSpans, NewIdentifiersAreMixedSiteAtTheSelfTheyReplace) {
  // Columns count from 1, so the opening brace is column 1 and the four `self` start at 3, 13, 26
  // and 37. They cover a field access, a call argument, macro tokens and a closure body.
  Source src("{ self.a; f(self); m!(x, self); |y| self }");
  Block block = parse_block_text(src.tokens);
  ReplaceSelf().visit_block(block);
  std::vector<Span> spans;
  // The printed stream is a temporary, but `spans_of` copies the spans out, so nothing refers to
  // it afterwards.
  spans_of(to_tokens(block), "__self", spans);
  std::vector<int> columns;
  for (Span s : spans) {
    EXPECT_TRUE(s.mixed);
    columns.push_back(src.column(s));
  }
  // Comparing the whole vector checks the number of renames as well as their places: a missed or
  // an extra `__self` changes its length.
  EXPECT_EQ(columns, (std::vector<int>{3, 13, 26, 37}));
}

// Whether `a` and `b` share every group's contents, at every depth.
bool shares_groups(const TokenStream& a, const TokenStream& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].is_group() != b[i].is_group()) return false;
    if (!a[i].is_group()) continue;
    // Compares which stream object each group points to, not what it contains: a group rebuilt
    // with equal tokens counts as not shared. Tokens outside groups are skipped above, so a test
    // that cares about them has to check them separately.
    if (a[i].stream() != b[i].stream()) return false;
    if (!shares_groups(*a[i].stream(), *b[i].stream())) return false;
  }
  return true;
}

TEST(VisitTokenStream, LeavesAStreamWithoutSelfUntouched) {
  for (const char* text : {"a (b [c] {d}) \"self\" Self selfish", "(((x)))", ""}) {
    Source src(text);
    // The copy shares its groups with `src.tokens`, which stays as the reference. Had the visit
    // rebuilt even one group, the check for sharing would fail although the text is the same.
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
  // One rename is enough to rebuild the whole stream: `{d}` holds no `self`, yet it is rebuilt
  // together with `[self]` and the parentheses around both.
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
  // Must be an ASSERT, since the lines below index up to `inner[2]`.
  ASSERT_EQ(inner.size(), 3u);
  EXPECT_TRUE(inner[1].is_group(tok::Delim::Bracket));
  EXPECT_TRUE(inner[2].is_group(tok::Delim::Brace));
  EXPECT_EQ(inner[1].span, old_inner[1].span);
  EXPECT_EQ(inner[2].span, old_inner[2].span);
  // The untouched `{d}` is in this list on purpose: its delimiters having the group's own span is
  // what shows that it was rebuilt too.
  for (const TokenTree* g : {&paren, &inner[1], &inner[2]}) {
    EXPECT_EQ(g->open(), g->span);
    EXPECT_EQ(g->close(), g->span);
  }
  // The lexed group has a span of its own for the opening parenthesis, different from the span of
  // the whole group. The rebuilt one does not, so the two must differ.
  EXPECT_NE(paren.open(), src.tokens[1].open());
  EXPECT_EQ(inner[0].span, old_inner[0].span);
  EXPECT_EQ((*inner[1].stream())[0].span, (*old_inner[1].stream())[0].span.mixed_site_at());
  EXPECT_EQ(ts[0].span, src.tokens[0].span);
  EXPECT_EQ(ts[2].span, src.tokens[2].span);
}

TEST(VisitTokenStream, MacroWithoutSelfKeepsItsTokens) {
  // The two macros keep their tokens for different reasons: the first has no `self` at all, while
  // the second has one but also an `fn`, which rules out renaming anywhere in that invocation.
  Source src("{ m!((a), [b] {c}); n!(fn f(&self) {}); }");
  Block block = parse_block_text(src.tokens);
  ASSERT_EQ(block.stmts.size(), 2u);
  ASSERT_NE(node_as<StmtMacro>(*block.stmts[0]), nullptr);
  ASSERT_NE(node_as<StmtMacro>(*block.stmts[1]), nullptr);
  // These are references into the block, so they show the macros after the visit, while the copies
  // below keep the state before it.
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
  // An empty `segments` leaves the path with no segments at all, which the internal error test at
  // the end needs.
  for (const char* s : segments) item->mac.path.segments.push(PathSegment(Ident(s, Span{})));
  item->mac.delim = tok::Delim::Brace;
  item->mac.tokens = tok::lex_text("self.x");
  // The attribute is itself named `self`, so a visitor that walked the attributes of the item
  // would leave a visible trace in it.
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

// The last path segment decides: `futures::select` is renamed, while `select::inner` is not,
// although `select` occurs in it.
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
    // The unchecked cast is valid because `block_with_item_macro` puts an `ItemMacro` into its
    // only statement.
    const auto& item = static_cast<const ItemMacro&>(*node_as<StmtItem>(*block.stmts[0])->item);
    EXPECT_TOKENS(item.mac.tokens, r.expected) << r.path.back();
    // The attributes of a macro item are not walked.
    EXPECT_EQ(item.attrs[0].path.segments[0].ident.text, "self") << r.path.back();
  }
}

TEST(ReplaceSelfItems, MacroItemWithoutPathIsAnInternalError) {
  Block block = block_with_item_macro({});
  // Caught by hand instead of with `EXPECT_THROW` so that the message can be compared. An
  // exception of another type leaves the test and is reported by gtest as a failure.
  try {
    ReplaceSelf().visit_block(block);
    ADD_FAILURE() << "no error";
  } catch (const InternalError& err) {
    EXPECT_EQ(err.message, "ReplaceSelf: a macro path without segments");
  }
}

}  // namespace
}  // namespace kestrel
