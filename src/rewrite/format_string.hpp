// Reading the format string of a standard formatting macro (`format!`,
// `println!`, `write!`, `panic!`, ...) the way the compiler's
// `format_args!` reads it, to learn which arguments it refers to.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace kestrel {

// What a format string asks of the macro's arguments.
struct FormatRefs {
  // Some placeholder names `self`: as its argument (`{self}`, `{self:?}`)
  // or as its width or precision (`{:>self$}`, `{:.self$}`).
  bool names_self = false;
  // How many arguments the placeholders take by position: one past the
  // highest index, implicit (`{}`, `.*`) and explicit (`{1}`, `{:0$}`).
  size_t positional = 0;
};

// Scans `literal`, the source text of a string literal (`"..."` with its
// escapes, `r"..."`, `r#"..."#`). Returns nothing for any other literal
// (byte and C strings, numbers, characters) and for a format string that
// the compiler would reject (an unmatched brace, an unknown escape, an
// unfinished placeholder), which is then best left exactly as written.
std::optional<FormatRefs> scan_format_string(std::string_view literal);

}  // namespace kestrel
