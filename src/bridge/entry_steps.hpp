// The steps of one attribute call, for the entry function (bridge/entry.cpp)
// and the command-line tool.
#pragma once

#include <string>

#include "base/error.hpp"
#include "syntax/cursor.hpp"
#include "token/token.hpp"

namespace kestrel {

// Parses the arguments, then the item, expands it and prints it. Throws the
// first Error met; kestrel() turns it into tokens, the command-line tool
// reports it with a file position.
// `limits` bound the nesting of the item's syntax (see syntax/cursor.hpp).
tok::TokenStream expand_call(const tok::TokenStream& args, const tok::TokenStream& item,
                             const syntax::ParseLimits& limits = syntax::kDefaultLimits);

// Parses the annotated item, expands it with the argument's `local` flag and
// returns its printed tokens; throws Error when the item does not parse.
// Defined in entry_item.cpp.
tok::TokenStream expand_item(const tok::TokenStream& item, bool local,
                             const syntax::ParseLimits& limits = syntax::kDefaultLimits);

// `text` as the source of a Rust string literal, quotes included, with the
// characters Rust requires (or prefers) escaped.
std::string string_literal(const std::string& text);

}  // namespace kestrel
