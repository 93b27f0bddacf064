// The annotated item: choosing between a trait definition and a trait impl
// block, and rejecting everything else.
#include "rewrite/annotated_item.hpp"

#include <utility>
#include <vector>

#include "base/error.hpp"
#include "syntax/tree.hpp"

namespace kestrel {

namespace {

using syntax::Cursor;
using syntax::Lookahead1;

enum class AnnotatedKind { Trait, Impl };

// A visibility that a declarative macro passed in as `$vis:vis`: an
// invisible group holding nothing (no visibility written) or starting with
// `pub`. rustc forwards such a fragment through further macros as the same
// one group, never nested.
bool is_visibility_group(const tok::TokenTree& t) {
  if (!t.is_group(tok::Delim::None)) return false;
  return t.stream()->empty() || (*t.stream())[0].is_keyword("pub");
}

// Tests for `pub`, seeing through such a group: `#[kestrel] $vis trait T`
// in a macro must reach the trait parser, which reads the group as the
// trait's visibility. The record says `pub` either way.
bool look_for_pub(Lookahead1& look, const Cursor& c) {
  const tok::TokenTree* t = c.peek();
  if (t != nullptr && is_visibility_group(*t)) return true;
  return look.keyword("pub");
}

// item_kind: 'unsafe'? ('pub' | 'trait' | 'impl'), looked at without moving
// the cursor. A leading `unsafe` moves the look one token further with a
// fresh record, so a later error lists only what may follow `unsafe`.
AnnotatedKind peek_annotated_kind(const Cursor& c) {
  Lookahead1 first(c);
  if (first.keyword("unsafe")) {
    Cursor after_unsafe = c;
    after_unsafe.next();
    Lookahead1 second(after_unsafe);
    if (look_for_pub(second, after_unsafe) || second.keyword("trait")) {
      return AnnotatedKind::Trait;
    }
    if (second.keyword("impl")) return AnnotatedKind::Impl;
    second.error();
  }
  if (look_for_pub(first, c) || first.keyword("trait")) return AnnotatedKind::Trait;
  if (first.keyword("impl")) return AnnotatedKind::Impl;
  first.error();
}

// annotated_item: outer_attr* (trait | trait_impl)
AnnotatedItem parse_annotated_item(Cursor& c) {
  syntax::List<syntax::Attribute> attrs;
  syntax::parse_outer_attrs(c, attrs);
  AnnotatedItem item;
  if (peek_annotated_kind(c) == AnnotatedKind::Trait) {
    item.trait_def = syntax::parse_item_trait(c);
    // The trait parser put the body's inner attributes here; they are
    // dropped, and the outer ones take their place.
    item.trait_def->attrs = std::move(attrs);
  } else {
    item.impl_block = syntax::parse_item_impl(c);
    if (!item.impl_block->trait_) throw Error("expected a trait impl", tok::Span::call_site());
    item.impl_block->attrs = std::move(attrs);
  }
  return item;
}

}  // namespace

void expect_item_end(const tok::TokenStream& rest, size_t consumed) {
  if (consumed < rest.size()) throw Error("unexpected token", rest[consumed].span);
}

// item: annotated_item EOF
AnnotatedItem parse_annotated_item(const tok::TokenStream& item,
                                   const syntax::ParseLimits& limits) {
  syntax::ParseState state;
  state.limits = limits;
  Cursor c(item, tok::Span::call_site(), &state);
  AnnotatedItem parsed = parse_annotated_item(c);
  // A leftover group is blamed as a whole, not at its open delimiter.
  expect_item_end(item, c.pos());
  return parsed;
}

void print_item(const AnnotatedItem& item, tok::TokenStream& out) {
  syntax::Printer p(out);
  if (item.trait_def) {
    syntax::print(p, *item.trait_def);
  } else if (item.impl_block) {
    syntax::print(p, *item.impl_block);
  } else {
    throw InternalError{"print_item: the item holds neither a trait nor an impl block"};
  }
}

}  // namespace kestrel
