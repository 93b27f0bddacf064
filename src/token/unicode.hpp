// Character classes of Rust's lexical grammar beyond ASCII.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrel::tok {

// Unicode XID_Start / XID_Continue (identifier characters), for any code
// point; `_` is not XID_Start (the lexer allows it separately).
bool is_xid_start(char32_t c);
bool is_xid_continue(char32_t c);

// Whether a character is written as `\u{...}` when a string is escaped for
// display: unprintable characters (controls, format characters, separators
// other than the space, unassigned code points) and grapheme extenders.
bool needs_unicode_escape(char32_t c);

namespace detail {
struct CodeRange {
  uint32_t lo, hi;  // inclusive
};
extern const CodeRange kXidStart[];
extern const size_t kXidStart_size;
extern const CodeRange kXidContinue[];
extern const size_t kXidContinue_size;
extern const CodeRange kUnicodeEscaped[];
extern const size_t kUnicodeEscaped_size;
}  // namespace detail

}  // namespace kestrel::tok
