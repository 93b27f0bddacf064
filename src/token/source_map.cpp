/*
 * Records ranges in order and finds them again by span id.
 */
#include "token/source_map.hpp"

namespace kestrel::tok {

Span SpanTable::add(SourceRange range) {
  ranges_.push_back(range);
  return Span{static_cast<uint32_t>(ranges_.size()), false};
}

SourceRange SpanTable::range(Span span) const {
  // Without the zero check, `span.id - 1` would index outside the vector.
  if (span.id == 0 || span.id > ranges_.size()) return SourceRange{};
  return ranges_[span.id - 1];
}

}  // namespace kestrel::tok
