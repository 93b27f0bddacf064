// Rust's keywords, and their texts for the printers.
#pragma once

#include <string_view>

#include "token/text.hpp"

namespace kestrel::syntax {

// True for Rust's strict and reserved keywords (2018 and later editions),
// which cannot be used as plain identifiers unless written raw.
bool is_keyword(std::string_view text);

// The text of `word` for a printed token: static bytes when it is a keyword
// or one of the weak keywords the printers spell (`union`, `default`, `_`),
// so printing one copies nothing; otherwise a copy in the current arena.
tok::Text keyword_text(std::string_view word);

}  // namespace kestrel::syntax
