// The pieces both halves of the wire format (bridge/wire.hpp) are written
// and read with: a byte writer that checks its room once per record, a
// bounds-checked reader, the record fields, and the stream reader that the
// request reader (wire.cpp) and the reply reader of the tests
// (wire_peer.cpp) share.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/wire.hpp"
#include "token/token.hpp"

// The byte readers run once per field of every token read, and at -O1
// GCC keeps a reader out of line once it has callers enough; this keeps
// them inline with compilers that know the attribute.
#if defined(__GNUC__)
#define KESTREL_WIRE_READER __attribute__((always_inline))
#else
#define KESTREL_WIRE_READER
#endif

namespace kestrel::bridge {

// Throws InternalError "malformed token buffer: <what>".
[[noreturn]] void malformed(const char* what);

// Appends bytes to a vector through a pointer, checking the room once per
// record instead of once per byte: a reply is several bytes per token, and
// growing a vector byte by byte costs a call for each. The vector is
// resized to its capacity while the writer lives and cut to what was
// written when it goes.
class ByteOut {
 public:
  explicit ByteOut(std::vector<uint8_t>& v) : v_(v), n_(v.size()) {
    v_.resize(std::max(v_.capacity(), n_ + kMinRoom));
    p_ = v_.data();
  }
  ~ByteOut() { v_.resize(n_); }
  ByteOut(const ByteOut&) = delete;
  ByteOut& operator=(const ByteOut&) = delete;

  // Room for `k` more bytes.
  void room(size_t k) {
    if (n_ + k > v_.size()) {
      v_.resize(std::max(v_.size() * 2, n_ + k));
      p_ = v_.data();
    }
  }
  // These write into room made before.
  void u8(uint8_t b) { p_[n_++] = b; }
  void u32(uint32_t v) {
    store_u32(p_ + n_, v);
    n_ += 4;
  }
  void bytes(const char* b, size_t k) {
    if (k) std::memcpy(p_ + n_, b, k);
    n_ += k;
  }

  // A record's fixed fields are written through a local pointer, from
  // begin() to end(q): a byte stored through the writer's own pointer may
  // alias the writer, so u8() and u32() reload it after every byte.
  uint8_t* begin() { return p_ + n_; }
  void end(uint8_t* q) { n_ = static_cast<size_t>(q - p_); }

  size_t size() const { return n_; }
  // Drops what was written from `n` on.
  void truncate(size_t n) { n_ = n; }
  // Rewrites the byte at `at`, written before.
  void u8_at(size_t at, uint8_t b) { p_[at] = b; }

 private:
  static void store_u32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
  }

  static constexpr size_t kMinRoom = 64;
  std::vector<uint8_t>& v_;
  uint8_t* p_;
  size_t n_;
};

// The most bytes any record but the text of one takes: a group record
// (tag, delimiter, three spans, count).
constexpr size_t kMaxFixedRecord = 1 + 1 + 3 * 4 + 4;

// Span ids have 30 bits (Span refuses more), so the flag bits are free.
inline uint32_t span_bits(tok::Span s) {
  return s.id | (s.mixed ? wire::kMixedBit : 0) | (s.call ? wire::kCallSiteBit : 0);
}
inline void put_span(ByteOut& out, tok::Span s) { out.u32(span_bits(s)); }

// The field writers of ByteOut::begin()'s pointer; each returns the
// position after the field.
inline uint8_t* put_u8(uint8_t* q, uint8_t b) {
  *q = b;
  return q + 1;
}
inline uint8_t* put_u32(uint8_t* q, uint32_t v) {
  q[0] = static_cast<uint8_t>(v);
  q[1] = static_cast<uint8_t>(v >> 8);
  q[2] = static_cast<uint8_t>(v >> 16);
  q[3] = static_cast<uint8_t>(v >> 24);
  return q + 4;
}
// A record of a tag and one 32-bit field (input, repeat), into room made
// before.
inline void put_tagged_u32(ByteOut& out, uint8_t tag, uint32_t v) {
  out.end(put_u32(put_u8(out.begin(), tag), v));
}

// Writes the length and the bytes; makes its own room.
inline void put_text(ByteOut& out, std::string_view text) {
  out.room(4 + text.size());
  out.u32(static_cast<uint32_t>(text.size()));
  out.bytes(text.data(), text.size());
}

inline uint8_t delim_code(tok::Delim d) { return static_cast<uint8_t>(d); }
static_assert(static_cast<int>(tok::Delim::Paren) == 0 &&
                  static_cast<int>(tok::Delim::Brace) == 1 &&
                  static_cast<int>(tok::Delim::Bracket) == 2 &&
                  static_cast<int>(tok::Delim::None) == 3,
              "delimiters are numbered as on the wire");

// An identifier's, a punctuation's or a literal's record, into room for
// kMaxFixedRecord bytes made before.
inline void put_leaf(ByteOut& out, const tok::TokenTree& t) {
  uint8_t* q = out.begin();
  switch (t.kind) {
    case tok::Kind::Ident:
      q = put_u8(q, wire::kIdent);
      q = put_u8(q, t.raw ? 1 : 0);
      out.end(put_u32(q, span_bits(t.span)));
      put_text(out, t.text());
      break;
    case tok::Kind::Punct:
      q = put_u8(q, wire::kPunct);
      q = put_u8(q, static_cast<uint8_t>(t.ch));
      q = put_u8(q, t.spacing == tok::Spacing::Joint ? 1 : 0);
      out.end(put_u32(q, span_bits(t.span)));
      break;
    case tok::Kind::Literal:
      q = put_u8(q, wire::kLiteral);
      out.end(put_u32(q, span_bits(t.span)));
      put_text(out, t.text());
      break;
    case tok::Kind::Group: break;
  }
}

// Reads a buffer front to back; every read checks the bounds and throws
// through `malformed` past them.
class ByteIn {
 public:
  ByteIn(const uint8_t* data, size_t len) : pos_(data), end_(data + len) {}

  bool at_end() const { return pos_ == end_; }
  const uint8_t* pos() const { return pos_; }
  size_t left() const { return static_cast<size_t>(end_ - pos_); }

  KESTREL_WIRE_READER uint8_t u8() {
    if (pos_ == end_) malformed("truncated record");
    return *pos_++;
  }
  KESTREL_WIRE_READER uint32_t u32() {
    if (end_ - pos_ < 4) malformed("truncated integer");
    uint32_t v = uint32_t(pos_[0]) | uint32_t(pos_[1]) << 8 | uint32_t(pos_[2]) << 16 |
                 uint32_t(pos_[3]) << 24;
    pos_ += 4;
    return v;
  }
  KESTREL_WIRE_READER tok::Span span() {
    uint32_t v = u32();
    const bool mixed = (v & wire::kMixedBit) != 0;
    const bool call = (v & wire::kCallSiteBit) != 0;
    if (mixed && call) malformed("span with both resolution flags");
    return tok::Span{v & wire::kIdMask, mixed, call};
  }
  // The text at the read position, referring to the buffer's own bytes.
  tok::Text text() {
    const uint8_t* prefixed = pos_;
    uint32_t len = u32();
    if (left() < len) malformed("text runs past the end");
    pos_ += len;
    return tok::Text::borrow(prefixed);
  }
  tok::Delim delim() {
    uint8_t d = u8();
    if (d > 3) malformed("unknown delimiter");
    return static_cast<tok::Delim>(d);
  }
  // A stream's token count, checked against the bytes left: every record
  // takes at least `min_record` bytes, so a larger count is a bad buffer,
  // not a reason to reserve gigabytes.
  uint32_t count(size_t min_record) {
    uint32_t n = u32();
    if (n > left() / min_record) malformed("token count runs past the end");
    return n;
  }

 private:
  const uint8_t* pos_;
  const uint8_t* end_;
};

// One stream being read: the trees read so far, how many are still to
// come, and the header of the group it is the contents of (unused for
// the outermost stream).
struct ReadFrame {
  tok::TokenStream trees;
  uint32_t remaining;
  tok::Delim delim;
  tok::Span whole, open, close;
  uint32_t number;  // what `Records::group_started` gave
};

// An identifier's, a punctuation's or a literal's record after its tag.
inline tok::TokenTree read_leaf(ByteIn& in, uint8_t tag) {
  switch (tag) {
    case wire::kIdent: {
      uint8_t raw = in.u8();
      if (raw > 1) malformed("bad raw flag");
      tok::Span span = in.span();
      return tok::TokenTree::ident(in.text(), span, raw == 1);
    }
    case wire::kPunct: {
      char ch = static_cast<char>(in.u8());
      uint8_t spacing = in.u8();
      if (spacing > 1) malformed("bad spacing");
      tok::Span span = in.span();
      return tok::TokenTree::punct(ch, spacing == 1 ? tok::Spacing::Joint : tok::Spacing::Alone,
                                   span);
    }
    case wire::kLiteral: {
      tok::Span span = in.span();
      return tok::TokenTree::literal(in.text(), span);
    }
  }
  malformed("unknown record tag");
}

inline bool is_group_tag(uint8_t tag) {
  return tag == wire::kGroup || tag == wire::kGroupWhole || tag == wire::kGroupKept;
}

// A group record's header after its tag, as the frame its contents are
// read into.
inline ReadFrame read_group_header(ByteIn& in, uint8_t tag, size_t min_record) {
  ReadFrame f{{}, 0, in.delim(), in.span(), {}, {}, 0};
  f.open = f.close = f.whole;
  if (tag == wire::kGroup) {
    f.open = in.span();
    f.close = in.span();
  }
  f.remaining = in.count(min_record);
  f.trees.reserve(f.remaining);
  return f;
}

// Reads one stream. `records` reads the records only a reply has
// (`bool other(uint8_t tag, ByteIn&, TokenStream& into)`, false for a tag
// it does not know), numbers the group records as they start
// (`uint32_t group_started(uint8_t tag)`) and is shown each once read
// (`void group_read(uint32_t number, const TokenTree&)`), and is shown each
// identifier record read (`void ident_read(const TokenTree&)`). Streams are read
// from an explicit stack, not by recursion: input built by another macro
// can nest groups far deeper than source text, and a reader that recursed
// once per group would overflow the call stack on it.
template <class Records>
tok::TokenStream read_stream(ByteIn& in, Records& records, size_t min_record) {
  std::vector<ReadFrame> stack;
  stack.push_back(ReadFrame{{}, in.count(min_record), tok::Delim::None, {}, {}, {}, 0});
  stack.back().trees.reserve(stack.back().remaining);
  for (;;) {
    ReadFrame& top = stack.back();
    if (top.remaining == 0) {
      if (stack.size() == 1) return std::move(top.trees);
      ReadFrame done = std::move(top);
      stack.pop_back();
      tok::TokenTree group = tok::TokenTree::group(
          done.delim, tok::make_stream(std::move(done.trees)), done.whole, done.open, done.close);
      records.group_read(done.number, group);
      stack.back().trees.push(group);
      continue;
    }
    --top.remaining;
    const uint8_t tag = in.u8();
    if (is_group_tag(tag)) {
      const uint32_t number = records.group_started(tag);
      ReadFrame inner = read_group_header(in, tag, min_record);
      inner.number = number;
      stack.push_back(std::move(inner));  // `top` is invalid from here
    } else if (tag == wire::kIdent || tag == wire::kPunct || tag == wire::kLiteral) {
      top.trees.push(read_leaf(in, tag));
      if (tag == wire::kIdent) records.ident_read(top.trees.back());
    } else if (!records.other(tag, in, top.trees)) {
      malformed("unknown record tag");
    }
  }
}

}  // namespace kestrel::bridge
