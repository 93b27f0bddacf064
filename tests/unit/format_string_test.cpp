// Reading format strings: which literals are format strings at all, where
// a placeholder names `self`, and how many arguments the placeholders take
// by position.
#include "rewrite/format_string.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kestrel {
namespace {

struct ScanCase {
  const char* name;
  const char* literal;  // source text, as the lexer keeps it
  bool scanned;         // false: no format string to go by
  bool names_self;
  size_t positional;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.literal; }

class ScanTable : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanTable, ReadsThePlaceholders) {
  const ScanCase& c = GetParam();
  const std::optional<FormatRefs> refs = scan_format_string(c.literal);
  ASSERT_EQ(refs.has_value(), c.scanned);
  if (!refs) return;
  EXPECT_EQ(refs->names_self, c.names_self);
  EXPECT_EQ(refs->positional, c.positional);
}

const ScanCase kScanCases[] = {
    // `self` as the argument, with any formatting options after it.
    {"argument", "\"{self}\"", true, true, 0},
    {"debug", "\"a {self:?} b\"", true, true, 0},
    {"alternate_debug", "\"{self:#?}\"", true, true, 0},
    {"fill_align_width_precision", "\"{self:*^9.2}\"", true, true, 0},
    {"multibyte_fill", "\"{self:\xC3\xA9<4}\"", true, true, 0},
    {"space_before_brace", "\"{self }\"", true, true, 0},
    {"with_positional", "\"{} {self} {}\"", true, true, 2},
    // ... or as a width or precision.
    {"width", "\"{:>self$}\"", true, true, 1},
    {"precision", "\"{:.self$}\"", true, true, 1},
    {"fill_s_then_width", "\"{0:s<self$}\"", true, true, 1},
    {"width_and_precision", "\"{x:self$.self$e}\"", true, true, 0},

    // Names that are not `self`, and text that only looks like it.
    {"other_names", "\"{selfish} {myself} {self_} {Self}\"", true, false, 0},
    {"escaped", "\"{{self}}\"", true, false, 0},
    {"escaped_then_placeholder", "\"{{{self}}}\"", true, true, 0},
    {"plain_text", "\"self: {}\"", true, false, 1},
    {"type_named_like_width", "\"{:x}\"", true, false, 1},
    {"width_without_dollar", "\"{:self}\"", true, false, 1},

    // Positional arguments: implicit, explicit, as counts, `.*`.
    {"implicit", "\"{} {:?} {}\"", true, false, 3},
    {"explicit_index", "\"{2} {}\"", true, false, 3},
    {"count_index", "\"{:1$}\"", true, false, 2},
    {"zero_count", "\"{:0$}\"", true, false, 1},
    {"zero_flag", "\"{:05}\"", true, false, 1},
    {"star_precision", "\"{:.*}\"", true, false, 2},

    // Escapes are resolved before the placeholders are read.
    {"hex_escape_brace", "\"\\x7bself}\"", true, true, 0},
    {"unicode_escape_brace", "\"\\u{7b}self\\u{7D}\"", true, true, 0},
    {"escaped_backslash", "\"\\\\{self}\"", true, true, 0},
    {"newline_escape", "\"\\n{self}\\t\"", true, true, 0},
    {"line_continuation", "\"a\\\n     {self}\"", true, true, 0},

    // Raw strings keep backslashes and may hold quotes.
    {"raw", "r\"\\{self}\"", true, true, 0},
    {"raw_hashes", "r#\"{self}\"#", true, true, 0},
    {"raw_with_inner_quote", "r##\"a\"#{self}\"##", true, true, 0},

    // Not format strings.
    {"byte_string", "b\"{self}\"", false, false, 0},
    {"raw_byte_string", "br\"{self}\"", false, false, 0},
    {"c_string", "c\"{self}\"", false, false, 0},
    {"char", "'s'", false, false, 0},
    {"integer", "5", false, false, 0},

    // Strings the compiler rejects as format strings stay as written.
    {"unfinished", "\"{self\"", false, false, 0},
    {"unmatched_close", "\"self}\"", false, false, 0},
    {"space_after_open", "\"{ self}\"", false, false, 0},
    {"unknown_escape", "\"\\q{self}\"", false, false, 0},
    {"bad_unicode_escape", "\"\\u{d800}{self}\"", false, false, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScanTable, ::testing::ValuesIn(kScanCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel
