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
//   input        tag 6, span id (reply only)
//   repeat       tag 7, group number (reply only)
//
// Delimiters are encoded 0 paren, 1 brace, 2 bracket, 3 none; spacing is
// 0 alone, 1 joint. A span is its table id with the top bit set for the
// mixed-site variant and the next bit set for the call-site variant (at most
// one of the two; ids use the low 30 bits). The request is two streams, the
// attribute's arguments then the item, in which every token has span ids of
// its own (a group three: whole, open, close). The reply is one stream, with
// groups in the whole-span form since the compiler takes only one span for a
// built group.
//
// An input record in the reply stands for the request's token whose span
// (a group's whole span) has that id, sent back as it came: the bridge
// clones the compiler's own token tree instead of building a new one. The
// core sends one only for a token equal to the input token in every field
// above, span flags included (none), and for a group only when its contents
// are, token for token, the input group's contents, each one itself an
// input record.
//
// A repeat record in the reply stands for a copy of a group written
// earlier in the same reply: the group records of a reply (tags 1 and 2)
// are numbered from 0 in the order they start, and a repeat names one
// whose last tree has already been read. The core writes one for a group
// that shares its contents and every span with one already written, such
// as the list of lints each rewritten method is given, so the bridge builds
// the group once and clones it.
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
constexpr uint8_t kInput = 6;
constexpr uint8_t kRepeat = 7;
constexpr uint32_t kMixedBit = 0x80000000u;
constexpr uint32_t kCallSiteBit = 0x40000000u;
constexpr uint32_t kIdMask = 0x3fffffffu;
}  // namespace wire

// Which spans a group record carries.
enum class GroupSpans { All, WholeOnly };

// The tokens of a request by the id of their span (a group's whole span):
// the tokens a reply may send back as input records. Holds pointers into
// the indexed streams, which must outlive it unchanged.
class InputIndex {
 public:
  // Indexes every token of `ts`, groups' contents included. Where two
  // tokens share a span id (never in a request from the bridge), the first
  // indexed keeps it.
  void add(const TokenStream& ts);
  // The token whose span has this id, or null.
  const TokenTree* find(uint32_t id) const { return id < by_id_.size() ? by_id_[id] : nullptr; }
  // The input token that `t` is an unchanged copy of: same kind, text or
  // character, raw flag and spacing, and a span that is the input token's
  // own, without resolution flags. For a group, only its delimiter and
  // spans are compared, not its contents. Null when there is none.
  const TokenTree* same_as_input(const TokenTree& t) const;

 private:
  std::vector<const TokenTree*> by_id_;
};

// Appends `ts` as one stream to `out`. Throws InternalError for a span id
// that does not fit in 30 bits. With `inputs`, a reply: every token or
// group that is an unchanged input token of `inputs` is written as an
// input record.
void encode_stream(const TokenStream& ts, GroupSpans group_spans, std::vector<uint8_t>& out,
                   const InputIndex* inputs = nullptr);

// Reads streams from a buffer, front to back. Every read checks the buffer's
// bounds and the record's fields and throws InternalError on a malformed
// buffer, so a bridge mismatch is reported, never read past.
// An input record is read as a copy of the indexed token it refers to; a
// reader without an index (reading a request) refuses it. The text of the
// tokens read refers to the buffer, which must outlive them.
class WireReader {
 public:
  WireReader(const uint8_t* data, size_t len, const InputIndex* inputs = nullptr)
      : pos_(data), end_(data + len), inputs_(inputs) {}

  TokenStream read_stream();
  bool at_end() const { return pos_ == end_; }

 private:
  uint8_t read_u8();
  uint32_t read_u32();
  Span read_span();
  // The text at the read position, referring to the buffer's own bytes.
  Text read_text();
  Delim read_delim();
  // A stream's token count, checked against the bytes left.
  uint32_t read_count();

  const uint8_t* pos_;
  const uint8_t* end_;
  const InputIndex* inputs_;
  // The group records of a reply read so far, by number; one whose last
  // tree is not read yet is not a group. Empty for a request.
  std::vector<TokenTree> groups_;
};

}  // namespace kestrel::tok
