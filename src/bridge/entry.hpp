// The entry function of the attribute, shared by the Rust bridge and the
// command-line tool.
#pragma once

#include "base/error.hpp"
#include "syntax/cursor.hpp"
#include "token/token.hpp"

namespace kestrel {

// Runs one call of `#[kestrel(args)] item`: parses the arguments and the
// item, expands it and prints the result. A parse error comes back as the
// tokens of one `::core::compile_error!` invocation. An InternalError
// propagates to the caller, and so does syntax::NeedsLargerStack when the
// item nests past `limits` and they allow a retry. Token streams may nest
// to any depth; the syntax in them to `limits`, which must suit the stack
// the call runs on (see syntax/cursor.hpp).
tok::TokenStream kestrel(const tok::TokenStream& args, const tok::TokenStream& item,
                         const syntax::ParseLimits& limits = syntax::kDefaultLimits);

// The tokens `::core::compile_error! { "message" }` for an error, the path
// at its start span and the braces and literal at its end span.
tok::TokenStream error_to_tokens(const Error& err);

}  // namespace kestrel
