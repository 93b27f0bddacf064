// Items, signatures, trait and impl members, foreign items, use trees and
// source files: what each form parses into, how it prints back, which
// members stay raw tokens, the errors, and the walk.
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

// Runs the parser over small Rust sources and checks the resulting trees by kind, by printed
// tokens and by spans. The one-line wrappers give the parse functions a plain one-cursor form, so
// that the same name can be handed to the printing helper, to the error helper or to `parse_text`,
// and can be stored in a table. Most tests are tables: a row's text is lexed, parsed to its end,
// and compared with the row's expectation. Tests of invisible groups build their token streams by
// hand instead, and the last test runs visitors over parsed trees.
P<Item> item(Cursor& c) { return parse_item(c); }
File file(Cursor& c) { return parse_file(c); }
P<ItemTrait> trait_def(Cursor& c) { return parse_item_trait(c); }
P<ItemImpl> impl_block(Cursor& c) { return parse_item_impl(c); }
Signature signature(Cursor& c) { return parse_signature(c); }

// Kinds are compared as text, so a failing row shows the name of the kind it got. A value that
// matches no case falls through to `?`, which no row expects.
const char* item_kind(ItemKind k) {
  switch (k) {
    case ItemKind::Const: return "Const";
    case ItemKind::Enum: return "Enum";
    case ItemKind::ExternCrate: return "ExternCrate";
    case ItemKind::Fn: return "Fn";
    case ItemKind::ForeignMod: return "ForeignMod";
    case ItemKind::Impl: return "Impl";
    case ItemKind::Macro: return "Macro";
    case ItemKind::Mod: return "Mod";
    case ItemKind::Static: return "Static";
    case ItemKind::Struct: return "Struct";
    case ItemKind::Trait: return "Trait";
    case ItemKind::TraitAlias: return "TraitAlias";
    case ItemKind::Type: return "Type";
    case ItemKind::Union: return "Union";
    case ItemKind::Use: return "Use";
    case ItemKind::Raw: return "Raw";
  }
  return "?";
}

// Returns whatever `f` yields: an owned node, a `File` or a `Signature`. A parse error leaves as
// an exception, so this is for text that is expected to parse; rows that expect an error use
// `parse_error` instead.
template <class F>
auto parse_text(const testing::Lexed& lexed, F&& f) {
  return parse_all(lexed.tokens, Span::call_site(), f);
}

// Every item form parses as its kind and prints back token for token with
// the spans it was parsed from.
TEST(ItemTest, ItemFormsParseAndPrintBack) {
  struct Case {
    const char* src;
    const char* kind;
  };
  // Several rows pin down near neighbours. `impl ! {}` is an impl for the never type, while `impl
  // !! {}` and `impl !A {}` stay raw. `union` is still usable as a function name. A type alias may
  // have its where clause before or after the `=`, and each form must print back in the place it
  // was written. A function without a body is no structured item at this level, so `fn f();` is
  // raw.
  const Case cases[] = {
      {"fn f() {}", "Fn"},
      {"pub(crate) async unsafe fn f<'a, T>(x: &'a T) -> u8 where T: Copy { 0 }", "Fn"},
      {"const unsafe extern \"C\" fn f() {}", "Fn"},
      {"extern fn f() {}", "Fn"},
      {"#[inline] #[must_use] pub fn f() -> ! { loop {} }", "Fn"},
      {"fn union() {}", "Fn"},
      {"const _: () = ();", "Const"},
      {"pub const X: u8 = 1 + 2;", "Const"},
      {"static mut X: u8 = 0;", "Static"},
      {"struct S;", "Struct"},
      {"struct S<T>(pub T, u8) where T: Copy;", "Struct"},
      {"pub struct S<T> where T: Copy { pub a: T, #[doc = \"x\"] pub(crate) b: u8, }", "Struct"},
      {"struct S<T> where T: Copy;", "Struct"},
      {"enum E<T> { A, B(T), #[x] C { x: u8 }, D = 3, }", "Enum"},
      {"union U<T: Copy> { a: u8, b: T }", "Union"},
      {"type A<T> = Vec<T>;", "Type"},
      {"type A<T> = Vec<T> where T: Copy;", "Type"},
      {"type A<T> where T: Copy = Vec<T>;", "Type"},
      {"trait T<'a>: A + B<'a> where Self: C { const X: u8 = 1; type Y: Z; fn f(&self); fn g() {} "
       "m! {} }",
       "Trait"},
      {"pub unsafe auto trait T {}", "Trait"},
      {"trait T: {}", "Trait"},
      {"trait A<T> = B + C<T> where T: D;", "TraitAlias"},
      {"impl<T> Tr for S<T> where T: X { type A = u8; fn f(&self) {} }", "Impl"},
      {"unsafe impl<'a> !Send for S<'a> {}", "Impl"},
      {"default impl<T> Tr for T {}", "Impl"},
      {"impl<T> S<T> { pub const N: usize = 1; }", "Impl"},
      {"impl <T as X>::Y {}", "Impl"},
      {"impl dyn Tr + Send {}", "Impl"},
      {"impl ! {}", "Impl"},
      {"impl !! {}", "Raw"},
      {"impl !A {}", "Raw"},
      {"mod m;", "Mod"},
      {"pub mod m { #![allow(x)] fn f() {} mod n {} }", "Mod"},
      {"use a::{b, c::*, d as e, self, f::{g as _}};", "Use"},
      {"use ::x;", "Use"},
      {"pub use super::*;", "Use"},
      {"use {a, b::{}};", "Use"},
      {"extern crate foo;", "ExternCrate"},
      {"extern crate self as bar;", "ExternCrate"},
      {"pub extern crate foo as _;", "ExternCrate"},
      {"extern \"C\" { #![x] fn f(x: u8, ...) -> i32; static X: u8; static mut Y: u8; type T; "
       "safe fn s(); pub unsafe static Z: u8; m!(); }",
       "ForeignMod"},
      {"unsafe extern {}", "ForeignMod"},
      {"macro_rules! m { () => {} }", "Macro"},
      {"macro_rules! m ( () => {} );", "Macro"},
      {"m!(a b);", "Macro"},
      {"a::m! { }", "Macro"},
      {"m! [x];", "Macro"},
      {"fn f();", "Raw"},
      {"#[cfg(x)] pub fn f();", "Raw"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.src);
    testing::Outcome out = parse_and_print(tc.src, item);
    // A failed ASSERT ends the whole test and not just this row, so the rows after it go unchecked
    // until it is mended.
    ASSERT_EQ(out.error, "");
    EXPECT_EQ(out.printed, normalized(tc.src));
    EXPECT_TRUE(out.spans_kept);
    // The outcome above is used for the text, spans and error only, so the source is parsed a
    // second time to get at the node and its kind.
    testing::Lexed lexed = testing::lex_source(tc.src);
    EXPECT_STREQ(item_kind(parse_text(lexed, item)->kind), tc.kind);
  }
}

// Which members of a trait or impl block are structured, and which stay
// raw tokens: in a trait, members with a visibility or `default` and
// generic consts; in an impl block, functions without a body and consts
// and types the structured shapes do not hold.
TEST(ItemTest, MemberKindsAndRawTokenMembers) {
  struct Case {
    const char* member;
    const char* in_trait;
    const char* in_impl;
  };
  // The same text can land differently in the two blocks. `type T: Clone = u8;` is a `Type` in a
  // trait, where an associated type may have both bounds and a default, but raw in an impl,
  // because of the bounds. `pub fn f() {}` goes the other way: raw in a trait, `Fn` in an impl.
  const Case cases[] = {
      {"const X: u8;", "Const", "Raw"},
      {"const X: u8 = 1;", "Const", "Const"},
      {"const C<T>: u8 = 1;", "Raw", "Raw"},
      {"type T;", "Type", "Raw"},
      {"type T: Clone;", "Type", "Raw"},
      {"type T = u8;", "Type", "Type"},
      {"type T<'a> = &'a u8 where Self: 'a;", "Type", "Type"},
      {"type T: Clone = u8;", "Type", "Raw"},
      {"fn f(&self);", "Fn", "Raw"},
      {"async fn f(&self);", "Fn", "Raw"},
      {"#[doc = \"x\"] async fn f(&self) -> u8;", "Fn", "Raw"},
      {"async fn f(&self) {}", "Fn", "Fn"},
      {"pub fn f() {}", "Raw", "Fn"},
      {"pub(crate) const X: u8 = 1;", "Raw", "Const"},
      {"default fn f() {}", "Raw", "Fn"},
      {"default type T = u8;", "Raw", "Type"},
      {"#[doc = \"x\"] pub default async fn f(&self) -> u8;", "Raw", "Raw"},
      {"m! {}", "Macro", "Macro"},
      {"m!();", "Macro", "Macro"},
  };
  auto kind_of_trait_member = [](const TraitItem& m) {
    switch (m.kind) {
      case TraitItemKind::Const: return "Const";
      case TraitItemKind::Fn: return "Fn";
      case TraitItemKind::Type: return "Type";
      case TraitItemKind::Macro: return "Macro";
      case TraitItemKind::Raw: return "Raw";
    }
    return "?";
  };
  auto kind_of_impl_member = [](const ImplItem& m) {
    switch (m.kind) {
      case ImplItemKind::Const: return "Const";
      case ImplItemKind::Fn: return "Fn";
      case ImplItemKind::Type: return "Type";
      case ImplItemKind::Macro: return "Macro";
      case ImplItemKind::Raw: return "Raw";
    }
    return "?";
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.member);
    std::string member = tc.member;
    // Each member is wrapped as the only content of its block, so `items[0]` is the member under
    // test, and a size other than 1 means it was split or dropped.
    std::string trait_src = "trait T { " + member + " }";
    std::string impl_src = "impl Tr for S { " + member + " }";
    testing::Lexed t = testing::lex_source(trait_src);
    P<ItemTrait> tr = parse_text(t, trait_def);
    ASSERT_EQ(tr->items.size(), 1u);
    EXPECT_STREQ(kind_of_trait_member(*tr->items[0]), tc.in_trait);
    testing::Lexed i = testing::lex_source(impl_src);
    P<ItemImpl> im = parse_text(i, impl_block);
    ASSERT_EQ(im->items.size(), 1u);
    EXPECT_STREQ(kind_of_impl_member(*im->items[0]), tc.in_impl);

    // A raw-token member holds the member's own tokens, its attributes
    // included, with their spans; structured ones print back the same.
    testing::Lexed alone = testing::lex_source(member);
    // Only the impl's member is printed on its own here. It is compared with the member lexed
    // alone, whose positions differ from those inside the block, so this check is about tokens;
    // spans are compared separately below.
    TokenStream printed = to_tokens(*im->items[0]);
    std::string diff;
    EXPECT_TRUE(tok::same_tokens(printed, alone.tokens, &diff)) << diff;
    // `node_as` gives null for a structured member, which skips the span check; it applies to rows
    // whose impl column says `Raw`.
    if (auto* raw = node_as<ImplItemRaw>(*im->items[0])) {
      EXPECT_TRUE(raw->attrs.empty());
      // Index 4 is the body: `impl`, `Tr`, `for` and `S` are tokens 0 to 3, and the brace group
      // follows. Its stream holds nothing but the member, so it can be compared whole with the raw
      // tokens.
      EXPECT_TRUE(testing::same_spans(raw->tokens, *i.tokens[4].stream(), &diff)) << diff;
    }
    // The member check above does not print the trait's version, so both blocks are also parsed
    // and printed whole, which covers the spans of structured members too.
    EXPECT_TRUE(parse_and_print(trait_src, trait_def).spans_kept);
    EXPECT_TRUE(parse_and_print(impl_src, impl_block).spans_kept);
  }
}

// The trait and impl entry points as the attribute uses them: no outer
// attributes of their own, inner attributes of the body appended to the
// item's list, and the messages for the item kinds they do not take.
TEST(ItemTest, TraitAndImplEntryPoints) {
  {
    testing::Lexed lexed = testing::lex_source(
        "pub(crate) unsafe trait T<A>: Send { #![doc = \"x\"] #![y] fn f(&self); }");
    P<ItemTrait> tr = parse_text(lexed, trait_def);
    // Both attributes come from inside the braces, since this entry point is given none in front
    // of the trait. Their order is the written one, so index 1 is `y`.
    ASSERT_EQ(tr->attrs.size(), 2u);
    EXPECT_EQ(tr->attrs[0].style, AttrStyle::Inner);
    EXPECT_TRUE(tr->attrs[1].path.is_ident("y"));
    EXPECT_TRUE(tr->unsafety.has_value());
    EXPECT_FALSE(tr->vis.is_inherited());
    EXPECT_EQ(tr->supertraits.size(), 1u);
  }
  {
    // Through parse_item the outer attributes come first, the inner ones
    // after them, and each prints back where it was written.
    testing::Outcome out = parse_and_print("#[a] trait T { #![b] }", item);
    EXPECT_EQ(out.printed, normalized("#[a] trait T { #![b] }"));
    testing::Lexed lexed = testing::lex_source("#[a] trait T { #![b] }");
    P<Item> it = parse_text(lexed, item);
    ASSERT_EQ(it->attrs.size(), 2u);
    EXPECT_EQ(it->attrs[0].style, AttrStyle::Outer);
    EXPECT_EQ(it->attrs[1].style, AttrStyle::Inner);
  }
  {
    testing::Lexed lexed = testing::lex_source("unsafe impl<T> Tr<T> for S where T: X { #![a] }");
    P<ItemImpl> im = parse_text(lexed, impl_block);
    EXPECT_TRUE(im->unsafety.has_value());
    EXPECT_EQ(im->generics.params.size(), 1u);
    // The assertion has to come before the lines that look into `trait_`, which is empty for an
    // inherent impl, as in the `impl<T> S<T> {}` block further down.
    ASSERT_TRUE(im->trait_.has_value());
    EXPECT_FALSE(im->trait_->bang.has_value());
    EXPECT_EQ(im->trait_->path.segments[0].ident.text, "Tr");
    ASSERT_TRUE(im->generics.where_clause.has_value());
    EXPECT_EQ(im->generics.where_clause->predicates.size(), 1u);
    EXPECT_EQ(im->attrs.size(), 1u);
  }
  {
    testing::Lexed lexed = testing::lex_source("impl !Send for S {}");
    P<ItemImpl> im = parse_text(lexed, impl_block);
    ASSERT_TRUE(im->trait_.has_value());
    // The `!` of a negative impl is kept beside the trait path. Having `trait_` set is therefore
    // not enough to tell a positive impl from a negative one; `bang` has to be looked at as well.
    EXPECT_TRUE(im->trait_->bang.has_value());
  }
  {
    testing::Lexed lexed = testing::lex_source("impl<T> S<T> {}");
    EXPECT_FALSE(parse_text(lexed, impl_block)->trait_.has_value());
  }
  struct Case {
    const char* src;
    // Exactly one of the two parsers is set in each row. They need separate fields because their
    // return types differ, and the loop picks the one that is not null.
    P<ItemTrait> (*trait_parser)(Cursor&);
    P<ItemImpl> (*impl_parser)(Cursor&);
    const char* error;
  };
  // These entry points are stricter than `parse_item`. `trait A = B;` is a `TraitAlias` there but
  // an error here at the `=`, column 9, and `impl !A {}` is raw there but here lacks its `for` at
  // the brace, also column 9. When input runs out inside a group, the position is the closing
  // delimiter: column 18 in `trait T { fn f() }`.
  const Case cases[] = {
      {"pub struct S;", trait_def, nullptr, "expected `trait` @ 5"},
      {"pub impl Tr for S {}", trait_def, nullptr, "expected `trait` @ 5"},
      {"trait A = B;", trait_def, nullptr, "expected curly braces @ 9"},
      {"trait T { fn f() }", trait_def, nullptr,
       "unexpected end of input, expected curly braces @ 18"},
      {"impl !A {}", nullptr, impl_block, "expected `for` @ 9"},
      {"impl dyn A for B {}", nullptr, impl_block, "expected a path @ 6"},
      {"impl Tr for {}", nullptr, impl_block, "expected type @ 13"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.src);
    if (tc.trait_parser) {
      EXPECT_EQ(parse_error(tc.src, tc.trait_parser), tc.error);
    } else {
      EXPECT_EQ(parse_error(tc.src, tc.impl_parser), tc.error);
    }
  }
}

// A picture of a signature's inputs: the receiver's form or `typed`, then
// the variadic.
std::string describe_inputs(const Signature& sig) {
  std::string out;
  for (const P<FnArg>& arg : sig.inputs) {
    if (!out.empty()) out += ", ";
    // The attribute count goes in front of the input it belongs to, so `#[a] #[b] y: u8` reads `#2
    // typed`. This shows that attributes stay with their own input and are not gathered on the
    // signature.
    if (!arg->attrs.empty()) out += "#" + std::to_string(arg->attrs.size()) + " ";
    if (auto* r = node_as<Receiver>(*arg)) {
      out += "receiver";
      if (r->reference)
        out += r->reference->lifetime ? " &'" + r->reference->lifetime->ident.text : " &";
      if (r->mutability) out += " mut";
      if (r->ty) out += " : type";
    } else {
      out += "typed";
    }
  }
  // The comma is added even when no input precedes it, so `fn f(...)` gives `, ...`. The variadic
  // is stored apart from `inputs`, which is empty in that case.
  if (sig.variadic) out += sig.variadic->pat ? ", named ..." : ", ...";
  return out;
}

TEST(ItemTest, SignaturesReceiversAndVariadics) {
  struct Case {
    const char* src;
    const char* inputs;
  };
  // Two rows only look like receivers at the start. `&mut x: &mut u8` opens with `&mut` but goes
  // on with another name, and `self::X(a): T` opens with `self` but is a path pattern. Deciding on
  // the first token or two alone would get these wrong.
  const Case cases[] = {
      {"fn f(&self, x: u8)", "receiver &, typed"},
      {"fn f(&'a mut self)", "receiver &'a mut"},
      {"fn f(self)", "receiver"},
      {"fn f(mut self)", "receiver mut"},
      {"fn f(self: Box<Self>)", "receiver : type"},
      {"fn f(mut self: Pin<&mut Self>)", "receiver mut : type"},
      {"fn f(&mut x: &mut u8)", "typed"},
      {"fn f(self::X(a): T)", "typed"},
      {"fn f(#[cfg(x)] &self, #[a] #[b] y: u8,)", "#1 receiver &, #2 typed"},
      {"fn f((a, b): (u8, u8), S { x, .. }: S, [c, ..]: [u8; 2], _: u8)",
       "typed, typed, typed, typed"},
      {"unsafe extern \"C\" fn f(x: u8, ...)", "typed, ..."},
      {"fn f(x: u8, args: ..., )", "typed, named ..."},
      {"fn f(...)", ", ..."},
      {"const async unsafe extern \"C\" fn f<T>() -> T where T: Default", ""},
      {"safe fn f()", ""},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.src);
    testing::Outcome out = parse_and_print(tc.src, signature);
    ASSERT_EQ(out.error, "");
    EXPECT_EQ(out.printed, normalized(tc.src));
    EXPECT_TRUE(out.spans_kept);
    testing::Lexed lexed = testing::lex_source(tc.src);
    Signature sig = parse_text(lexed, signature);
    EXPECT_EQ(describe_inputs(sig), tc.inputs);
    // `receiver()` must agree with the inputs: non-null exactly when the description contains the
    // word `receiver`, and null for signatures with typed inputs alone or with none.
    EXPECT_EQ(sig.receiver() != nullptr,
              std::string(tc.inputs).find("receiver") != std::string::npos);
  }

  testing::Lexed lexed =
      testing::lex_source("const async unsafe extern \"C\" fn f<T>() -> T where T: Default");
  Signature sig = parse_text(lexed, signature);
  // The table's description covers inputs only, so the qualifiers, ABI, generics and return type
  // are checked here on the fullest signature. `safe` has its own field, which must stay empty
  // when `unsafe` is written.
  EXPECT_TRUE(sig.constness && sig.asyncness && sig.unsafety && sig.abi && sig.abi->name);
  EXPECT_FALSE(sig.safe_token.has_value());
  ASSERT_TRUE(sig.generics.where_clause.has_value());
  EXPECT_EQ(sig.generics.where_clause->predicates.size(), 1u);
  EXPECT_NE(sig.output.ty, nullptr);
}

// Items and members that arrive inside invisible groups (`$i:item` from
// macro_rules!) parse as what the group holds; the group is not printed.
TEST(ItemTest, ItemsInInvisibleGroups) {
  // An invisible group has no spelling in source text, so the stream is assembled: the tokens of
  // `before`, the group around `inner`, then `after`. An empty string adds no tokens on its side.
  auto grouped = [](const char* before, const char* inner, const char* after) {
    TokenStream body = tok::lex_text(before);
    body.push(TokenTree::group(Delim::None, tok::lex_text(inner), Span{9}));
    body.append(tok::lex_text(after));
    return body;
  };
  TokenStream trait_src = tok::lex_text("trait T");
  // The grouped member comes first here and last in the impl below, so the parser has to both
  // carry on after leaving a group and enter one after an ordinary member.
  trait_src.push(
      TokenTree::group(Delim::Brace, grouped("", "async fn f(&self);", "fn g();"), Span{8}));
  P<ItemTrait> tr = parse_all(trait_src, Span::call_site(), trait_def);
  ASSERT_EQ(tr->items.size(), 2u);
  EXPECT_EQ(tr->items[0]->kind, TraitItemKind::Fn);
  EXPECT_TOKENS(to_tokens(*tr), "trait T { async fn f(&self); fn g(); }");

  TokenStream impl_src = tok::lex_text("impl A for B");
  impl_src.push(
      TokenTree::group(Delim::Brace, grouped("const X: u8 = 1;", "fn f() {}", ""), Span{8}));
  P<ItemImpl> im = parse_all(impl_src, Span::call_site(), impl_block);
  ASSERT_EQ(im->items.size(), 2u);
  EXPECT_EQ(im->items[1]->kind, ImplItemKind::Fn);

  // A file has no braces around its items, so the group stands at the top level of the stream.
  File f = parse_all(grouped("", "pub struct S;", "fn main() {}"), Span::call_site(), file);
  ASSERT_EQ(f.items.size(), 2u);
  EXPECT_EQ(f.items[0]->kind, ItemKind::Struct);
  // A group stands for exactly one member.
  TokenStream bad = grouped("", "fn f() {} fn g() {}", "");
  // The member parser is called directly on a cursor, without a block around it. After the first
  // function a second one is left inside the group, and that leftover must raise the error. The
  // failure line is reached only if nothing was thrown.
  try {
    ParseState state;
    Cursor c(bad, Span::call_site(), &state);
    parse_trait_item(c);
    ADD_FAILURE() << "two members in one group parsed";
  } catch (const Error& e) {
    EXPECT_EQ(e.message, "unexpected token");
  }
}

// A `$vis:vis` in front of a member or nested item arrives as an invisible
// group holding only the visibility, empty when none was written. The
// member goes on after the group, so the group is its visibility and not a
// whole member.
TEST(ItemTest, VisibilityGroupInFrontOfAMember) {
  struct Case {
    const char* head;  // `trait T`, `impl A for B`, or "" for a file
    const char* vis;   // what the invisible group holds
    const char* rest;  // the member after the group
    const char* kind;  // what the member parses as
    const char* printed;
  };
  // An empty group counts as no visibility. That is why the bodyless function in a trait is `Fn`
  // with an empty group, while the row whose group holds `pub` is raw. In each row the visibility
  // must print as ordinary tokens, with nothing left of the group.
  const Case cases[] = {
      {"impl A for B", "", "async fn f(&self) {}", "Fn", "impl A for B { async fn f(&self) {} }"},
      {"impl A for B", "pub(crate)", "const X: u8 = 1;", "Const",
       "impl A for B { pub(crate) const X: u8 = 1; }"},
      {"impl A for B", "", "async fn f(&self);", "Raw", "impl A for B { async fn f(&self); }"},
      {"impl A for B", "pub", "type T = u8;", "Type", "impl A for B { pub type T = u8; }"},
      {"trait T", "", "async fn f(&self);", "Fn", "trait T { async fn f(&self); }"},
      // A visibility on a trait member keeps it raw tokens, as written.
      {"trait T", "pub", "fn f();", "Raw", "trait T { pub fn f(); }"},
      {"", "pub(in crate::m)", "struct S;", "Struct", "pub(in crate::m) struct S;"},
      {"", "", "fn f() {}", "Fn", "fn f() {}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.head) + " / " + c.vis + " / " + c.rest);
    TokenStream member;
    member.push(TokenTree::group(Delim::None, tok::lex_text(c.vis), Span{9}));
    member.append(tok::lex_text(c.rest));
    std::string kind;
    TokenStream printed;
    try {
      if (std::string(c.head).empty()) {
        File f = parse_all(member, Span::call_site(), file);
        ASSERT_EQ(f.items.size(), 1u);
        kind = item_kind(f.items[0]->kind);
        printed = to_tokens(f);
      } else {
        TokenStream src = tok::lex_text(c.head);
        src.push(TokenTree::group(Delim::Brace, member, Span{8}));
        // `rfind` with start position 0 can match only at the beginning, so this tests whether the
        // head starts with `trait`. Other non-empty heads are taken as an impl.
        if (std::string(c.head).rfind("trait", 0) == 0) {
          P<ItemTrait> tr = parse_all(src, Span::call_site(), trait_def);
          ASSERT_EQ(tr->items.size(), 1u);
          TraitItemKind k = tr->items[0]->kind;
          // The trait rows expect only `Fn` or `Raw`; any other kind becomes `?` and fails the
          // comparison below.
          kind = k == TraitItemKind::Fn ? "Fn" : k == TraitItemKind::Raw ? "Raw" : "?";
          printed = to_tokens(*tr);
        } else {
          P<ItemImpl> im = parse_all(src, Span::call_site(), impl_block);
          ASSERT_EQ(im->items.size(), 1u);
          // The array is indexed by the enum's numeric value, so its order must match the
          // declaration order of `ImplItemKind`. Reordering or inserting a kind there would give
          // wrong names here, or an index past the end, without a compile error.
          const char* names[] = {"Const", "Fn", "Type", "Macro", "Raw"};
          kind = names[static_cast<int>(im->items[0]->kind)];
          printed = to_tokens(*im);
        }
      }
    } catch (const Error& e) {
      ADD_FAILURE() << "error: " << e.message;
      // There is nothing to compare after an error, so the row is reported as failed and the loop
      // moves on to the next one.
      continue;
    }
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(testing::text(printed), testing::text(tok::lex_text(c.printed)));
  }
}

TEST(ItemTest, Errors) {
  struct Case {
    const char* src;
    const char* error;
  };
  // Columns count from 1. Input that ends inside a group is reported at the closing delimiter, so
  // `fn f(a) {}` misses its `:` at the `)`, column 7. Input that ends outside any group has no
  // token to point at and gives column 0, as in `mod m`. A comma after the variadic is accepted,
  // so the error in `fn f(x: u8, ..., y: u8);` falls on `y`, column 18.
  const Case cases[] = {
      {"fn f(a) {}", "unexpected end of input, expected `:` @ 7"},
      {"fn f(a b) {}", "expected `:` @ 8"},
      {"fn (x: u8) {}", "expected identifier @ 4"},
      {"fn f(x: u8, ..., y: u8);", "unexpected token @ 18"},
      {"async fn f", "unexpected end of input, expected parentheses @ 0"},
      {"struct S { a }", "unexpected end of input, expected `:` @ 14"},
      {"struct S", "unexpected end of input, expected curly braces or `;` @ 0"},
      {"enum E { A B }", "expected `,` @ 12"},
      {"use a::;", "expected one of: identifier, `*`, curly braces @ 8"},
      {"pub m!();", "expected item @ 5"},
      {"mod m", "unexpected end of input, expected `;` or curly braces @ 0"},
      {"extern crate;", "expected identifier @ 13"},
      {"m!()", "unexpected end of input, expected `;` @ 0"},
      {"trait T { pub }", "unexpected end of input, expected one of: `const`, `fn`, `type` @ 15"},
      {"impl X for Y { let x = 1; }", "expected one of: `const`, `fn`, `type` @ 16"},
      {"extern \"C\" { fn f() }", "unexpected end of input, expected `;` @ 21"},
      {"extern \"C\" { let x: u8; }", "expected one of: `fn`, `static`, `type` @ 14"},
      {"let x = 1;", "expected item @ 1"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.src);
    EXPECT_EQ(parse_error(tc.src, item), tc.error);
  }
}

TEST(ItemTest, FilesAndNesting) {
  testing::Outcome out = parse_and_print("#![a] #![b] fn f() {} mod m { #![c] struct S; }", file);
  EXPECT_EQ(out.error, "");
  EXPECT_TRUE(out.spans_kept);
  testing::Lexed lexed = testing::lex_source("#![a] #![b] fn f() {} mod m { #![c] struct S; }");
  File f = parse_text(lexed, file);
  // Only the two attributes at the top are the file's own; `#![c]` belongs to the module it is
  // written in.
  EXPECT_EQ(f.attrs.size(), 2u);
  EXPECT_EQ(f.items.size(), 2u);

  // Inner attributes are taken only ahead of the first item. After `fn f() {}` the `#` at column
  // 11 is an error and not a third file attribute.
  EXPECT_EQ(parse_error("fn f() {} #![a]", file), "an inner attribute is not allowed here @ 11");

  // 500 nested modules must end in an ordinary parse error and not in exhausted stack. The closing
  // braces keep the delimiters balanced, so the text still lexes and the depth is what fails.
  std::string deep;
  for (int i = 0; i < 500; ++i) deep += "mod m { ";
  for (int i = 0; i < 500; ++i) deep += "} ";
  std::string err = parse_error(deep, file);
  // The text is cut at ` @`, so the test does not depend on the exact depth at which the parser
  // gives up.
  EXPECT_EQ(err.substr(0, err.find(" @")), "nesting is too deep");
}

// The walk reaches every function signature in source order, through
// modules, traits, impl blocks and extern blocks, but not into raw-token
// members; a walker can change a signature in place.
TEST(ItemTest, WalkReachesSignaturesInOrder) {
  struct Names : VisitMut {
    std::vector<std::string> names;
    int receivers = 0;
    int typed = 0;
    // An override replaces the default descent, so it has to call the matching walk function
    // itself. Without `walk_signature` the names would still be collected, but both counters would
    // stay at 0.
    void visit_signature(Signature& sig) override {
      names.push_back(sig.ident.text);
      walk_signature(*this, sig);
    }
    void visit_receiver(Receiver& r) override {
      ++receivers;
      walk_receiver(*this, r);
    }
    void visit_fn_arg_typed(FnArgTyped& a) override {
      ++typed;
      walk_fn_arg_typed(*this, a);
    }
  };
  // The receivers are those of `b`, `c` and `d`, and the typed arguments are `x`, `y` and `z`,
  // three of each. `skipped` has no body, so in an impl it is a raw member: neither its name nor
  // its `&self` is seen.
  testing::Lexed lexed = testing::lex_source(
      "fn a(x: u8) {} mod m { fn b(&self) {} } trait T { fn c(self, y: u8); } "
      "impl X for Y { fn d(&mut self) {} fn skipped(&self); } extern \"C\" { fn e(z: u8); }");
  File f = parse_text(lexed, file);
  Names n;
  n.visit_file(f);
  EXPECT_EQ(n.names, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(n.receivers, 3);
  EXPECT_EQ(n.typed, 3);

  struct DropAsync : VisitMut {
    // No walk call is needed here, since the change concerns the signature itself and nothing
    // below it.
    void visit_signature(Signature& sig) override { sig.asyncness.reset(); }
  };
  testing::Lexed trait_src =
      testing::lex_source("trait T { async fn f(&self); #[x] async fn g() {} }");
  P<Item> tr = parse_text(trait_src, item);
  DropAsync d;
  d.visit_item(tr);
  // Both the bodyless function and the one with a body lose `async`, while the attribute and the
  // rest of the trait print as before.
  EXPECT_TOKENS(to_tokens(*tr), "trait T { fn f(&self); #[x] fn g() {} }");
}

}  // namespace
}  // namespace kestrel::syntax
