// kestrel-expand's expand mode: a Rust source file with every #[kestrel]
// item replaced by what the attribute makes of it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "token/source_map.hpp"

namespace kestrel::tools {

// Reads a whole file, or standard input for "-". On failure returns false
// and sets `error` to a one-line message.
bool read_source(const std::string& path, std::string& text, std::string& error);

// An error at a place in the source; {0, 0} when it has none.
struct Diagnostic {
  tok::SourceLoc at;
  std::string message;
};

struct Expansion {
  std::string output;              // the expanded file, when `errors` is empty
  std::vector<Diagnostic> errors;  // in source order
  bool found = true;               // false when `only` named no annotated item
};

// "NAME:LINE:COL: message", then the source line of the position and a line
// with a caret under its column, each line ending in a newline. A position
// past the end of its line puts the caret just after the line; one outside
// `src` (or none) leaves out the two lines.
std::string format_diagnostic(const std::string& name, std::string_view src, const Diagnostic& d);

// Lexes `src`, runs the attribute on every item that carries #[kestrel],
// #[kestrel(...)] or #[kestrel::kestrel(...)] at the top level or in an
// inline module, and prints the whole file; with `only`, just the expansions
// of the annotated items it names (a trait's name, or an impl's trait or
// type, the last identifier of its path), in source order. Throws
// kestrel::InternalError from the core.
Expansion expand_source(std::string_view src, const std::string* only = nullptr);

// `kestrel-expand FILE`: prints the expansion or the errors; returns the
// exit status.
int run_expand(const std::vector<std::string>& args);

// `kestrel-expand --only NAME FILE`: the same, printing only the items
// named NAME.
int run_only(const std::vector<std::string>& args);

}  // namespace kestrel::tools
