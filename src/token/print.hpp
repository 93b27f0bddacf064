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
//   ident fn @1
//   punct : joint @2
//   literal "x" @3
//   group ( @6 open @4 close @5
//     ...
// A span prints as `@id`, followed by `m` when it resolves at the mixed site.
std::string debug_dump(const TokenStream& ts);

}  // namespace kestrel::tok
