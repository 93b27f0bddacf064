// kestrel-expand's expand mode: a Rust source file with every #[kestrel]
// item replaced by what the attribute makes of it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrel::tools {

// Reads a whole file, or standard input for "-". On failure returns false
// and sets `error` to a one-line message.
bool read_source(const std::string& path, std::string& text, std::string& error);

struct Expansion {
  std::string output;               // the expanded file, when `errors` is empty
  std::vector<std::string> errors;  // "NAME:LINE:COL: message", in source order
};

// Lexes `src`, runs the attribute on every item that carries #[kestrel],
// #[kestrel(...)] or #[kestrel::kestrel(...)] at the top level or in an
// inline module, and prints the whole file. `name` prefixes error positions.
// Throws kestrel::InternalError from the core.
Expansion expand_source(std::string_view src, const std::string& name);

// `kestrel-expand FILE`: prints the expansion or the errors; returns the
// exit status.
int run_expand(const std::vector<std::string>& args);

}  // namespace kestrel::tools
