// One attribute call with its errors thrown instead of turned into tokens,
// for the command-line tool, which reports them with a file position, and
// the tests. The macro's entry is kestrel() (bridge/entry.hpp).
#pragma once

#include "syntax/cursor.hpp"
#include "token/token.hpp"

namespace kestrel {

// Parses the arguments, then the item, expands it and prints it. Throws the
// first Error met. `limits` bound the nesting of the item's syntax (see
// syntax/cursor.hpp).
tok::TokenStream expand_call(const tok::TokenStream& args, const tok::TokenStream& item,
                             const syntax::ParseLimits& limits = syntax::kDefaultLimits);

}  // namespace kestrel
