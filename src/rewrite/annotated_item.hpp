// The annotated item: a trait definition or a trait impl block.
#pragma once

#include <cstddef>

#include "syntax/cursor.hpp"
#include "syntax/fwd.hpp"
#include "token/token.hpp"

namespace kestrel {

// Exactly one of the two is set. The item's attribute list holds only the
// outer attributes written on it; inner attributes of its body are dropped.
struct AnnotatedItem {
  syntax::P<syntax::ItemTrait> trait_def;
  syntax::P<syntax::ItemImpl> impl_block;
};

// Parses the whole item stream. Throws Error: "expected one of: ..." when the
// item is neither a trait nor an impl, "expected a trait impl" at the call
// site for an inherent impl, the trait or impl parser's own errors, and
// "unexpected token" at the first token left after a complete item.
// `limits` bound the nesting (see syntax/cursor.hpp).
AnnotatedItem parse_annotated_item(const tok::TokenStream& item,
                                   const syntax::ParseLimits& limits = syntax::kDefaultLimits);

// The error for tokens left after a complete item: "unexpected token" at the
// first of them. `rest` is the item stream and `consumed` how many of its
// top-level trees the item took; returns normally when nothing is left.
void expect_item_end(const tok::TokenStream& rest, size_t consumed);

// Appends the tokens of the trait definition or impl block to `out`.
void print_item(const AnnotatedItem& item, tok::TokenStream& out);

}  // namespace kestrel
