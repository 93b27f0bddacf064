// Readable layout of token streams for kestrel-expand's output.
#pragma once

#include <string>

#include "token/token.hpp"

namespace kestrel::tools {

// Rust source text for `ts`: items and statements on their own lines, brace
// bodies indented by four spaces. Lexes back to the same tokens.
std::string pretty(const tok::TokenStream& ts);

}  // namespace kestrel::tools
