// The core's half of the wire format (bridge/wire.hpp): the request's
// reader and the reply's writer.
#include "bridge/wire.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/error.hpp"
#include "bridge/wire_bytes.hpp"

namespace kestrel::bridge {

using tok::Delim;
using tok::Kind;
using tok::Spacing;
using tok::Span;
using tok::TokenStream;
using tok::TokenTree;

void malformed(const char* what) {
  throw InternalError{std::string("malformed token buffer: ") + what};
}

namespace {

// ---- repeated groups ------------------------------------------------------------

// What makes a generated group the same as one already written: the same
// contents (shared, so the same trees) and the same delimiter and span.
struct GroupKey {
  const TokenStream* stream;
  Delim delim;
  Span span;

  friend bool operator==(const GroupKey& a, const GroupKey& b) {
    return a.stream == b.stream && a.delim == b.delim && a.span == b.span;
  }
};

struct GroupKeyHash {
  size_t operator()(const GroupKey& k) const {
    return std::hash<const void*>()(k.stream) ^ (size_t(k.span.id) << 1);
  }
};

GroupKey key_of(const TokenTree& t) { return GroupKey{t.stream(), t.delim, t.span}; }

// A finished group record: its number and where the record starts.
struct WrittenGroup {
  uint32_t number;
  size_t start;
};

// The generated groups of a reply written so far, by key, and the keys in
// the order of their numbers, so that numbers handed out inside a group
// that then goes out as one input record can be taken back.
class WrittenGroups {
 public:
  // The finished group with this key, or null.
  const WrittenGroup* find(const GroupKey& key) const {
    auto it = numbers_.find(key);
    return it == numbers_.end() ? nullptr : &it->second;
  }
  uint32_t start() { return next_++; }
  void finish(const GroupKey& key, uint32_t number, size_t start) {
    if (numbers_.emplace(key, WrittenGroup{number, start}).second) {
      finished_.push_back({number, key});
    }
  }
  // Forgets every group numbered `number` or later: their records were
  // replaced by an input record.
  void take_back(uint32_t number) {
    next_ = number;
    while (!finished_.empty() && finished_.back().first >= number) {
      numbers_.erase(finished_.back().second);
      finished_.pop_back();
    }
  }

 private:
  std::unordered_map<GroupKey, WrittenGroup, GroupKeyHash> numbers_;
  std::vector<std::pair<uint32_t, GroupKey>> finished_;
  uint32_t next_ = 0;
};

// ---- repeated identifiers -----------------------------------------------------

// The identifier records of a reply written so far, by text and raw flag,
// with their numbers. A reply has a few dozen distinct identifiers and
// many uses of each, so this is a small open-addressing table of 16-byte
// slots that allocates only when it grows.
class WrittenIdents {
 public:
  static constexpr uint32_t kNew = UINT32_MAX;

  // The number of the identifier record written before with this text and
  // raw flag; otherwise kNew, and the record about to be written takes the
  // next number.
  uint32_t find_or_add(std::string_view text, bool raw) {
    if (2 * (count_ + 1) > slots_.size()) grow();
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash(text, raw) & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (!s.used) break;
      if (s.raw == raw && s.size == text.size() &&
          std::memcmp(s.text, text.data(), text.size()) == 0) {
        return s.number;
      }
    }
    // Every identifier record takes a number; one past what a slot holds
    // (never in a real reply) is only not remembered.
    const uint32_t number = next_++;
    if (number <= kMaxNumber) {
      put(Slot{text.data(), static_cast<uint32_t>(text.size()), number, raw, 1});
      ++count_;
    }
    return kNew;
  }

 private:
  struct Slot {
    const char* text;
    uint32_t size;
    uint32_t number : 30;
    uint32_t raw : 1;
    uint32_t used : 1;
  };
  static constexpr uint32_t kMaxNumber = (1u << 30) - 1;

  // The length and three of the bytes tell apart the names of a reply;
  // murmur's finalizer mixes them.
  static size_t hash(std::string_view text, bool raw) {
    const size_t n = text.size();
    uint64_t h = n << 1 | (raw ? 1 : 0);
    if (n > 0) {
      h |= (uint64_t(uint8_t(text[0])) << 16 | uint64_t(uint8_t(text[n / 2])) << 8 |
            uint8_t(text[n - 1]))
           << 32;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdu;
    h ^= h >> 33;
    return static_cast<size_t>(h);
  }

  void put(const Slot& slot) {
    const size_t mask = slots_.size() - 1;
    size_t i = hash(std::string_view(slot.text, slot.size), slot.raw) & mask;
    while (slots_[i].used) i = (i + 1) & mask;
    slots_[i] = slot;
  }

  void grow() {
    std::vector<Slot> old(std::max<size_t>(64, 2 * slots_.size()));
    old.swap(slots_);
    for (const Slot& s : old) {
      if (s.used) put(s);
    }
  }

  std::vector<Slot> slots_;
  uint32_t count_ = 0;
  uint32_t next_ = 0;
};

// ---- the reply ----------------------------------------------------------------

// One stream being written: its trees and the next one to write. Streams
// are written from an explicit stack, not by recursion, so a group nested
// as deep as the compiler allows cannot exhaust the call stack.
//
// A group's frame also follows whether the group is still an unchanged
// input group: `input` is that input group while every tree written so far
// was an input record for the input group's tree at the same place
// (`matched` of them), null once one was not. `start` is where the group's
// record begins, so that an unchanged group can be rewritten as one input
// record once its last tree is written; `number` is its number among the
// reply's group records.
struct WriteFrame {
  const TokenStream* stream;
  size_t next;
  const TokenTree* input;
  size_t matched;
  size_t start;
  uint32_t number;
};

class ReplyWriter {
 public:
  ReplyWriter(const InputIndex& inputs, std::vector<uint8_t>& bytes)
      : inputs_(inputs), out_(bytes) {}

  void write(const TokenStream& ts) {
    open_stream(ts, nullptr, 0, 0);
    while (!stack_.empty()) {
      // Every record but the text of one fits in this.
      out_.room(kMaxFixedRecord);
      WriteFrame& top = stack_.back();
      if (top.next == top.stream->size()) {
        close_stream();
      } else {
        next_tree(top);
      }
    }
  }

 private:
  // Writes a stream's count and starts its frame.
  void open_stream(const TokenStream& s, const TokenTree* input, size_t start, uint32_t number) {
    out_.room(4);
    out_.u32(static_cast<uint32_t>(s.size()));
    stack_.push_back(WriteFrame{&s, 0, input, 0, start, number});
  }

  // Ends the top stream; for a group that came through unchanged, puts one
  // input record in the place of its record.
  void close_stream() {
    const WriteFrame done = stack_.back();
    stack_.pop_back();
    if (stack_.empty()) return;
    WriteFrame& parent = stack_.back();
    const bool unchanged = done.input && done.matched == done.input->stream()->size();
    if (unchanged) {
      out_.truncate(done.start);
      put_input(*done.input);
      written_.take_back(done.number);
    } else {
      written_.finish(key_of((*parent.stream)[parent.next - 1]), done.number, done.start);
    }
    note_tree(parent, unchanged ? done.input : nullptr);
  }

  // Writes the top stream's next tree: an input record, a leaf, a repeat,
  // or a group's header with its frame.
  void next_tree(WriteFrame& top) {
    const TokenTree& t = (*top.stream)[top.next++];
    const TokenTree* input = inputs_.same_as_input(t);
    if (input && t.kind != Kind::Group) {
      put_input(*input);
      note_tree(top, input);
    } else if (t.kind == Kind::Ident) {
      put_ident(t);
      note_tree(top, nullptr);
    } else if (t.kind != Kind::Group) {
      put_leaf(out_, t);
      note_tree(top, nullptr);
    } else {
      group(top, t, input);  // `top` is invalid from here
    }
  }

  // A group: a repeat of one written before, whose record becomes a kept
  // one, or its header and a frame for its contents.
  void group(WriteFrame& top, const TokenTree& t, const TokenTree* input) {
    if (!t.stream()) throw InternalError{"group without a stream"};
    if (const WrittenGroup* earlier = written_.find(key_of(t))) {
      out_.u8_at(earlier->start, wire::kGroupKept);
      put_tagged_u32(out_, wire::kRepeat, earlier->number);
      note_tree(top, nullptr);
      return;
    }
    const size_t start = out_.size();
    uint8_t* q = put_u8(out_.begin(), wire::kGroupWhole);
    q = put_u8(q, delim_code(t.delim));
    out_.end(put_u32(q, span_bits(t.span)));
    open_stream(*t.stream(), input, start, written_.start());
  }

  // A generated identifier: an ident-again record when its text and raw
  // flag went out before. An identifier record is never taken back
  // with a group that went out as one input record, since such a group holds input records only, so
  // the numbers stay those of the records read.
  void put_ident(const TokenTree& t) {
    const uint32_t earlier = idents_.find_or_add(t.text().view(), t.raw);
    if (earlier == WrittenIdents::kNew) {
      put_leaf(out_, t);
      return;
    }
    uint8_t* q = put_u8(out_.begin(), wire::kIdentAgain);
    q = put_u32(q, span_bits(t.span));
    out_.end(put_u32(q, earlier));
  }

  void put_input(const TokenTree& input) {
    put_tagged_u32(out_, wire::kInput, span_bits(input.span));
  }

  // Notes in the frame of the enclosing group that its next tree went out
  // as an input record for `input`, or (null) otherwise.
  static void note_tree(WriteFrame& frame, const TokenTree* input) {
    if (!frame.input) return;
    const TokenStream& want = *frame.input->stream();
    if (input && frame.matched < want.size() && &want[frame.matched] == input) {
      ++frame.matched;
    } else {
      frame.input = nullptr;
    }
  }

  const InputIndex& inputs_;
  ByteOut out_;
  std::vector<WriteFrame> stack_;
  WrittenGroups written_;
  WrittenIdents idents_;
};

// A rough size of one record, for reserving the buffer up front: most
// tokens are short identifiers and punctuation.
constexpr size_t kRecordEstimate = 16;

// A request holds no input, repeat or kept group records and numbers no
// groups.
struct RequestRecords {
  bool other(uint8_t tag, ByteIn&, TokenStream&) {
    if (tag == wire::kInput) malformed("input record outside a reply");
    if (tag == wire::kRepeat) malformed("repeat record outside a reply");
    if (tag == wire::kIdentAgain) malformed("ident-again record outside a reply");
    return false;
  }
  uint32_t group_started(uint8_t tag) {
    if (tag == wire::kGroupKept) malformed("kept group record outside a reply");
    return 0;
  }
  void group_read(uint32_t, const TokenTree&) {}
  void ident_read(const TokenTree&) {}
};

}  // namespace

void InputIndex::add(const TokenStream& ts) {
  // An explicit stack, as everywhere a stream is walked: input nests deep.
  std::vector<const TokenStream*> pending{&ts};
  while (!pending.empty()) {
    const TokenStream* s = pending.back();
    pending.pop_back();
    for (const TokenTree& t : *s) {
      uint32_t id = t.span.id;
      if (id >= by_id_.size()) by_id_.resize(std::max<size_t>(id + 1, by_id_.size() * 2), nullptr);
      if (!by_id_[id]) by_id_[id] = &t;
      if (t.is_group() && t.stream()) pending.push_back(t.stream());
    }
  }
}

const TokenTree* InputIndex::same_as_indexed(const TokenTree& t) const {
  const TokenTree* in = find(t.span.id);
  if (!in || in->kind != t.kind || in->span != t.span) return nullptr;
  switch (t.kind) {
    case Kind::Group:
      return in->delim == t.delim && in->open() == t.open() && in->close() == t.close() &&
                     in->stream() && t.stream()
                 ? in
                 : nullptr;
    case Kind::Ident: return in->text() == t.text() && in->raw == t.raw ? in : nullptr;
    case Kind::Punct: return in->ch == t.ch && in->spacing == t.spacing ? in : nullptr;
    case Kind::Literal: return in->text() == t.text() ? in : nullptr;
  }
  return nullptr;
}

void encode_reply(const TokenStream& ts, const InputIndex& inputs, std::vector<uint8_t>& out) {
  // The top level of an item is mostly one brace group; its inner tokens
  // are what the buffer must hold, so estimate from one level down too.
  size_t estimate = ts.size();
  for (const TokenTree& t : ts) {
    if (t.is_group() && t.stream()) estimate += t.stream()->size();
  }
  out.reserve(out.size() + 4 + estimate * kRecordEstimate);
  ReplyWriter(inputs, out).write(ts);
}

TokenStream RequestReader::read_stream() {
  ByteIn in(data_ + pos_, len_ - pos_);
  RequestRecords records;
  TokenStream ts = bridge::read_stream(in, records, wire::kMinRequestRecord);
  pos_ = static_cast<size_t>(in.pos() - data_);
  return ts;
}

}  // namespace kestrel::bridge
