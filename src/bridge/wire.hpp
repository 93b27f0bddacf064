// The byte format in which token streams cross between the Rust bridge
// (src/lib.rs) and the C++ core, in one buffer per direction.
//
// All integers are 32-bit little-endian. A stream is its count of token
// trees followed by that many records; each record starts with a tag byte:
//
//   group        tag 1, delimiter, whole span, open span, close span, stream
//   group/whole  tag 2, delimiter, whole span, stream   (open = close = whole)
//   ident        tag 3, raw flag, span, text length, text (without `r#`)
//   punct        tag 4, character, spacing, span
//   literal      tag 5, span, text length, text (as written in source)
//
// Delimiters are encoded 0 paren, 1 brace, 2 bracket, 3 none; spacing is
// 0 alone, 1 joint. A span is its table id with the top bit set for the
// mixed-site variant and the next bit set for the call-site variant (at most
// one of the two; ids use the low 30 bits). The request is two streams, the attribute's arguments
// then the item; the reply is one stream, with groups in the whole-span
// form since the compiler takes only one span for a built group.
//
// src/lib.rs holds the Rust half of this format; the two must change
// together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "token/token.hpp"

namespace kestrel::tok {

namespace wire {
constexpr uint8_t kGroup = 1;
constexpr uint8_t kGroupWhole = 2;
constexpr uint8_t kIdent = 3;
constexpr uint8_t kPunct = 4;
constexpr uint8_t kLiteral = 5;
constexpr uint32_t kMixedBit = 0x80000000u;
constexpr uint32_t kCallSiteBit = 0x40000000u;
constexpr uint32_t kIdMask = 0x3fffffffu;
}  // namespace wire

// Which spans a group record carries.
enum class GroupSpans { All, WholeOnly };

// Appends `ts` as one stream to `out`. Throws InternalError for a span id
// that does not fit in 30 bits.
void encode_stream(const TokenStream& ts, GroupSpans group_spans, std::vector<uint8_t>& out);

// Reads streams from a buffer, front to back. Every read checks the buffer's
// bounds and the record's fields and throws InternalError on a malformed
// buffer, so a bridge mismatch is reported, never read past.
class WireReader {
 public:
  WireReader(const uint8_t* data, size_t len) : pos_(data), end_(data + len) {}

  TokenStream read_stream();
  bool at_end() const { return pos_ == end_; }

 private:
  uint8_t read_u8();
  uint32_t read_u32();
  Span read_span();
  std::string read_text();
  Delim read_delim();
  // A stream's token count, checked against the bytes left.
  uint32_t read_count();

  const uint8_t* pos_;
  const uint8_t* end_;
};

}  // namespace kestrel::tok
