// The entry function of the attribute: one call of `#[kestrel(args)] item`,
// tokens in, tokens out. The C entry (bridge/c_api.cpp) and the
// command-line tool call it.
#pragma once

#include <string>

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

// Parses the annotated item, expands it with the argument's `local` flag and
// returns its printed tokens; throws Error when the item does not parse.
tok::TokenStream expand_item(const tok::TokenStream& item, bool local,
                             const syntax::ParseLimits& limits = syntax::kDefaultLimits);

// The tokens `::core::compile_error! { "message" }` for an error, the path
// at its start span and the braces and literal at its end span.
tok::TokenStream error_to_tokens(const Error& err);

// `text` as the source of a Rust string literal, quotes included, with the
// characters Rust requires (or prefers) escaped.
std::string string_literal(const std::string& text);

}  // namespace kestrel
