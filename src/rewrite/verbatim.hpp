// Impl functions written with `;` instead of a body.
//
// The impl parser keeps such a member as raw tokens. The expansion re-parses
// them as a VerbatimFn so that their signature can be rewritten like any
// other, then prints them back into the member's tokens.
#pragma once

#include <optional>
#include <vector>

#include "syntax/tree.hpp"

namespace kestrel {

struct VerbatimFn {
  std::vector<syntax::Attribute> attrs;  // outer attributes, in order
  syntax::Visibility vis;                // Inherited when none is written
  std::optional<syntax::Tok> defaultness;
  syntax::Signature sig;
  syntax::Tok semi;
};

// verbatim_fn: outer_attr* visibility? 'default'? signature ';'
// Parses all of `tokens`; throws Error on a malformed function and
// "unexpected token" on tokens left after the `;`.
VerbatimFn parse_verbatim_fn(const tok::TokenStream& tokens);

// Appends the attributes, visibility, `default`, signature and `;`.
void print(syntax::Printer& p, const VerbatimFn& f);

}  // namespace kestrel
