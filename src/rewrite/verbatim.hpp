// Impl functions written with `;` instead of a body.
//
// The impl parser keeps such a member as raw tokens, and beside them the
// parts it parsed (syntax::VerbatimFn). The expansion rewrites the parts'
// signature like any other, then prints them back into the member's
// tokens. `parse_verbatim_fn` reads the same parts from a member's tokens
// alone.
#pragma once

#include <optional>
#include <vector>

#include "syntax/tree.hpp"

namespace kestrel {

using syntax::VerbatimFn;

// verbatim_fn: outer_attr* visibility? 'default'? signature ';'
// For the tests (rewrite/verbatim_parse.cpp, not in the macro's library).
// Parses all of `tokens`; throws Error on a malformed function and
// "unexpected token" on tokens left after the `;`.
VerbatimFn parse_verbatim_fn(const tok::TokenStream& tokens);

// Appends the attributes, visibility, `default`, signature and `;`.
void print(syntax::Printer& p, const VerbatimFn& f);

}  // namespace kestrel
