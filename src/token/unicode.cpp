/*
 * Answers character-class questions by testing ASCII directly and binary-searching a table of code
 * point ranges for the rest.
 */
#include "token/unicode.hpp"

namespace kestrel::tok {
namespace {

// The ranges must be ascending and disjoint, or a step may discard the half that holds `c`; an
// empty table gives false.
bool in_table(const detail::CodeRange* table, size_t size, char32_t c) {
  size_t lo = 0, hi = size;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (c > table[mid].hi) {
      lo = mid + 1;
    } else if (c < table[mid].lo) {
      hi = mid;
    } else {
      return true;
    }
  }
  return false;
}

}  // namespace

bool is_xid_start(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return in_table(detail::kXidStart, detail::kXidStart_size, c);
}

bool is_xid_continue(char32_t c) {
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  return in_table(detail::kXidContinue, detail::kXidContinue_size, c);
}

bool needs_unicode_escape(char32_t c) {
  // ASCII is settled here without the table: 0x1F and 0x7F are escaped, the space (0x20) is not.
  if (c < 0x80) return c < 0x20 || c == 0x7F;
  return in_table(detail::kUnicodeEscaped, detail::kUnicodeEscaped_size, c);
}

}  // namespace kestrel::tok
