// Token streams back to Rust source text.
#pragma once

#include <string>

#include "token/token.hpp"

namespace kestrel::tok {

// Rust source text that lexes back to the same tokens. Tokens are separated
// by one space, except after a joint punctuation character (so `::` stays
// `::`) and after the `'` of a lifetime; a group prints its delimiters with
// no space inside them (`f (a , b)`), and a group without delimiters prints
// its contents only. Raw identifiers print with `r#`.
std::string to_string(const TokenStream& ts);

// One token per line, indented by nesting, for test failure messages:
//   ident r#fn @1
//   punct : joint @2
//   literal "x" @3
//   group () @7 open @4 close @6
//     ident a @5
// A group shows its delimiters (`()`, `[]`, `{}` or `none`) and its whole,
// open and close spans; its contents follow, indented. A span prints as
// `@id`, followed by `m` when it resolves at the mixed site and by `c` when
// it resolves at the call site.
std::string debug_dump(const TokenStream& ts);

}  // namespace kestrel::tok
