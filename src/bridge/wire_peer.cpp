// The Rust half of the wire format in C++, for the tests: the request's
// writer and the reply's reader.
#include "bridge/wire_peer.hpp"

#include <utility>

#include "base/error.hpp"
#include "bridge/wire_bytes.hpp"

namespace kestrel::bridge {
namespace {

using tok::TokenStream;
using tok::TokenTree;

// What a reply holds beyond a request's records: input records, repeats
// of the kept group records read so far (by number; one whose last tree is
// not read yet, or that is not kept, is not a group), and ident-again
// records naming the identifier records read so far.
struct ReplyRecords {
  const InputIndex& inputs;
  std::vector<TokenTree> groups;

  bool other(uint8_t tag, ByteIn& in, TokenStream& into) {
    switch (tag) {
      case wire::kInput: {
        tok::Span span = in.span();
        const TokenTree* input = span.mixed || span.call ? nullptr : inputs.find(span.id);
        if (!input) malformed("input record for no input token");
        into.push(*input);
        return true;
      }
      case wire::kIdentAgain: {
        tok::Span span = in.span();
        uint32_t number = in.u32();
        if (number >= idents.size()) malformed("ident-again record for no earlier identifier");
        TokenTree ident = idents[number];
        ident.span = span;
        into.push(ident);
        return true;
      }
      case wire::kRepeat: {
        uint32_t number = in.u32();
        if (number >= groups.size() || !groups[number].is_group()) {
          malformed("repeat record for no finished kept group");
        }
        into.push(groups[number]);
        return true;
      }
    }
    return false;
  }
  std::vector<bool> kept;

  uint32_t group_started(uint8_t tag) {
    groups.emplace_back();  // not a group until its last tree is read
    kept.push_back(tag == wire::kGroupKept);
    return static_cast<uint32_t>(groups.size() - 1);
  }
  void group_read(uint32_t number, const TokenTree& group) {
    if (kept[number]) groups[number] = group;
  }
  // The identifier records read so far, in order.
  std::vector<TokenTree> idents;
  void ident_read(const TokenTree& ident) { idents.push_back(ident); }
};

// One stream being written and the next of its trees.
struct RequestFrame {
  const TokenStream* stream;
  size_t next;
};

}  // namespace

void encode_request(const TokenStream& ts, std::vector<uint8_t>& bytes) {
  ByteOut out(bytes);
  out.room(4);
  out.u32(static_cast<uint32_t>(ts.size()));
  // An explicit stack, as everywhere a stream is walked: input nests deep.
  std::vector<RequestFrame> stack{{&ts, 0}};
  while (!stack.empty()) {
    RequestFrame& top = stack.back();
    if (top.next == top.stream->size()) {
      stack.pop_back();
      continue;
    }
    const TokenTree& t = (*top.stream)[top.next++];
    out.room(kMaxFixedRecord);
    if (!t.is_group()) {
      put_leaf(out, t);
      continue;
    }
    out.u8(wire::kGroup);
    out.u8(delim_code(t.delim));
    put_span(out, t.span);
    put_span(out, t.open());
    put_span(out, t.close());
    out.u32(static_cast<uint32_t>(t.stream()->size()));
    stack.push_back({t.stream(), 0});  // `top` is invalid from here
  }
}

TokenStream ReplyReader::read_stream() {
  ByteIn in(data_ + pos_, len_ - pos_);
  ReplyRecords records{inputs_, {}, {}, {}};
  TokenStream ts = bridge::read_stream(in, records, wire::kMinReplyRecord);
  pos_ = static_cast<size_t>(in.pos() - data_);
  return ts;
}

}  // namespace kestrel::bridge
