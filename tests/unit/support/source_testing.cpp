/*
 * Lexes a text at construction, then translates between spans and positions through the table the
 * lexer filled. Pass only spans of this object's own tokens, since their ids are looked up in its
 * table.
 */
#include "support/source_testing.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "token/lexer.hpp"

namespace kestrel::tok {

Source::Source(std::string src) : text(std::move(src)) {
  LexError err;
  // Reads the member, because `src` has been moved from by now.
  if (!lex(text, table, tokens, err)) {
    ADD_FAILURE() << "does not lex: " << err.message << "\n  " << text;
  }
}

std::string Source::where(Span s) const {
  if (s.is_call_site()) return "call site";
  const SourceRange r = table.range(s);
  return std::to_string(r.start.line) + ":" + std::to_string(r.start.column) +
         (s.mixed ? " mixed" : "") + (s.call ? " call" : "");
}

std::string Source::range(Span s) const {
  if (s.is_call_site()) return "call site";
  const SourceRange r = table.range(s);
  return std::to_string(r.start.line) + ":" + std::to_string(r.start.column) + "-" +
         std::to_string(r.end.line) + ":" + std::to_string(r.end.column);
}

int Source::column(Span s) const { return static_cast<int>(table.range(s).start.column); }

Span Source::at(const std::string& needle, int nth) const {
  size_t pos = text.find(needle);
  for (int i = 0; i < nth && pos != std::string::npos; ++i) pos = text.find(needle, pos + 1);
  if (pos == std::string::npos) {
    ADD_FAILURE() << "`" << needle << "` #" << nth << " not in " << text;
    return Span::call_site();
  }
  // Offsets count from 0 and columns from 1; the line is fixed, so only tokens on the first line
  // can be found.
  const SourceLoc want{1, static_cast<uint32_t>(pos + 1)};
  // Ids start at 1 and the lowest match wins: an open delimiter is numbered before its whole
  // group, which starts at the same place.
  for (uint32_t id = 1; id <= table.size(); ++id) {
    if (table.range(Span{id, false}).start == want) return Span{id, false};
  }
  ADD_FAILURE() << "no token starts at `" << needle << "` in " << text;
  return Span::call_site();
}

}  // namespace kestrel::tok
