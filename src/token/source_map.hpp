// Source positions of tokens lexed from text.
//
// A SpanTable gives every span id a range in the text it was lexed from.
// Id 0 stands for the call site and has no position; the ids handed out by
// `add` start at 1 and grow by one per entry.
#pragma once

#include <cstdint>
#include <vector>

#include "token/token.hpp"

namespace kestrel::tok {

// A position in source text: 1-based line, 1-based column counted in
// characters (UTF-8 code points). {0, 0} means "no position".
struct SourceLoc {
  uint32_t line = 0;
  uint32_t column = 0;

  friend bool operator==(SourceLoc a, SourceLoc b) {
    return a.line == b.line && a.column == b.column;
  }
  friend bool operator!=(SourceLoc a, SourceLoc b) { return !(a == b); }
};

// A range of source text. `end` is the position just past the last
// character, so a one-character token at 1:5 has the range 1:5..1:6.
struct SourceRange {
  SourceLoc start;
  SourceLoc end;

  friend bool operator==(const SourceRange& a, const SourceRange& b) {
    return a.start == b.start && a.end == b.end;
  }
  friend bool operator!=(const SourceRange& a, const SourceRange& b) { return !(a == b); }
};

class SpanTable {
 public:
  // Records a range and returns the span that refers to it.
  Span add(SourceRange range);
  // The range of a span; the resolution flags do not change the location.
  // The call site and ids this table never handed out have no position.
  SourceRange range(Span span) const;
  // Number of ranges recorded (ids 1..size()).
  size_t size() const { return ranges_.size(); }
  void reserve(size_t n) { ranges_.reserve(n); }

 private:
  std::vector<SourceRange> ranges_;  // ranges_[i] belongs to id i + 1
};

}  // namespace kestrel::tok
