// The byte format in which token streams cross between the Rust bridge
// (src/lib.rs) and the C++ core, in one buffer per direction. This comment
// is its one description; src/lib.rs holds the Rust half (the request's
// writer, the reply's reader), this header and wire.cpp the core's half
// (the request's reader, the reply's writer), and the two must change
// together. wire_peer.hpp mirrors the Rust half in C++ for the tests.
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
//   group/kept   tag 8, as group/whole (reply only)
//   ident again  tag 9, span, identifier number (reply only)
//
// Delimiters are encoded 0 paren, 1 brace, 2 bracket, 3 none; spacing is
// 0 alone, 1 joint. A span is its table id with the top bit set for the mixed-site
// variant and the next bit set for the call-site variant (at most one of
// the two; ids use the low 30 bits). The request is two streams, the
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
// earlier in the same reply: the group records of a reply (tags 1, 2 and
// 8) are numbered from 0 in the order they start, and a repeat names one
// whose last tree has already been read, and whose record is a kept one
// (tag 8). The core writes one for a group that shares its contents and
// every span with one already written, such as the list of lints each
// rewritten method is given, so the bridge builds the group once and
// clones it; the first record of such a group is the kept one, so the
// bridge holds on to only the groups that a repeat names.
//
// An ident-again record in the reply stands for an identifier with the
// text and raw flag of an identifier record (tag 3) written earlier in the
// same reply, at its own span: the identifier records of a reply are
// numbered from 0 in the order they come, and the core writes each text
// and raw flag once, as an identifier record, and every later identifier
// with them as an ident-again record. A reply uses a few dozen names many
// times over (`core`, `Pin`, `__self`), and the bridge copies the
// identifier it made for the first instead of validating and interning the
// text again.

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "token/token.hpp"

namespace kestrel::bridge {

namespace wire {
constexpr uint8_t kGroup = 1;
constexpr uint8_t kGroupWhole = 2;
constexpr uint8_t kIdent = 3;
constexpr uint8_t kPunct = 4;
constexpr uint8_t kLiteral = 5;
constexpr uint8_t kInput = 6;
constexpr uint8_t kRepeat = 7;
constexpr uint8_t kGroupKept = 8;
constexpr uint8_t kIdentAgain = 9;
constexpr uint32_t kMixedBit = 0x80000000u;
constexpr uint32_t kCallSiteBit = 0x40000000u;
constexpr uint32_t kIdMask = 0x3fffffffu;
// The fewest bytes a record of a request (a punctuation's) and of a reply
// (an input record) takes.
constexpr size_t kMinRequestRecord = 7;
constexpr size_t kMinReplyRecord = 5;
}  // namespace wire

// The tokens of a request by the id of their span (a group's whole span):
// the tokens a reply may send back as input records. Holds pointers into
// the indexed streams, which must outlive it unchanged.
class InputIndex {
 public:
  // Indexes every token of `ts`, groups' contents included. Where two
  // tokens share a span id (never in a request from the bridge), the first
  // indexed keeps it.
  void add(const tok::TokenStream& ts);
  // The token whose span has this id, or null.
  const tok::TokenTree* find(uint32_t id) const {
    return id < by_id_.size() ? by_id_[id] : nullptr;
  }
  // The input token that `t` is an unchanged copy of: same kind, text or
  // character, raw flag and spacing, and a span that is the input token's
  // own, without resolution flags. For a group, only its delimiter and
  // spans are compared, not its contents. Null when there is none.
  const tok::TokenTree* same_as_input(const tok::TokenTree& t) const {
    // Id 0 is the call site, which no input token has; a flagged span is a
    // generated token placed at an input token. Most generated tokens stop
    // here, without a call.
    if (t.span.id == 0 || t.span.mixed || t.span.call) return nullptr;
    return same_as_indexed(t);
  }

 private:
  const tok::TokenTree* same_as_indexed(const tok::TokenTree& t) const;

  std::vector<const tok::TokenTree*> by_id_;
};

// Appends `ts` to `out` as a reply's stream: groups in the whole-span form,
// every token or group that is an unchanged input token of `inputs` as an
// input record, a group written before as a repeat, and an identifier
// whose text and raw flag were written before as an ident-again record. Throws
// InternalError for a group without contents.
void encode_reply(const tok::TokenStream& ts, const InputIndex& inputs, std::vector<uint8_t>& out);

// Reads the streams of a request from a buffer, front to back. Every read
// checks the buffer's bounds and the record's fields and throws
// InternalError on a malformed buffer or a record only a reply may hold,
// so a bridge mismatch is reported, never read past. The text of the
// tokens read refers to the buffer, which must outlive them.
class RequestReader {
 public:
  RequestReader(const uint8_t* data, size_t len) : data_(data), len_(len), pos_(0) {}

  tok::TokenStream read_stream();
  bool at_end() const { return pos_ == len_; }

 private:
  const uint8_t* data_;
  size_t len_;
  size_t pos_;
};

}  // namespace kestrel::bridge
