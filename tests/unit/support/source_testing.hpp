// Source text lexed with its positions kept, so that a test can name the
// span of a token by where it stands in the text.
//
//   Source src("fn f(&self) {}");
//   src.at("self")           // the span of the token starting at `self`
//   src.where(span)          // "1:7", "1:7 mixed", "1:7 call" or "call site"
//   src.range(span)          // "1:6-1:11" or "call site"
#pragma once

#include <string>

#include "token/source_map.hpp"
#include "token/token.hpp"

namespace kestrel::tok {

struct Source {
  std::string text;
  SpanTable table;
  TokenStream tokens;

  // Lexes `src` on one line of positions; a lexing error fails the test.
  explicit Source(std::string src);

  // "call site", or "line:col" of the span's start, followed by " mixed"
  // for the mixed site and " call" for the call site located there.
  std::string where(Span s) const;
  // "call site", or the span's range as "line:col-line:col".
  std::string range(Span s) const;
  // The column of the span's start.
  int column(Span s) const;
  // The span of the token that starts at the `nth` occurrence of `needle`
  // (the open delimiter, for a group); a missing one fails the test.
  Span at(const std::string& needle, int nth = 0) const;
};

}  // namespace kestrel::tok
