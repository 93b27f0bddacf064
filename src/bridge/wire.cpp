#include "bridge/wire.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/error.hpp"

namespace kestrel::tok {
namespace {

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
    p_[n_] = static_cast<uint8_t>(v);
    p_[n_ + 1] = static_cast<uint8_t>(v >> 8);
    p_[n_ + 2] = static_cast<uint8_t>(v >> 16);
    p_[n_ + 3] = static_cast<uint8_t>(v >> 24);
    n_ += 4;
  }
  void bytes(const char* b, size_t k) {
    if (k) std::memcpy(p_ + n_, b, k);
    n_ += k;
  }

  size_t size() const { return n_; }
  // Drops what was written from `n` on.
  void truncate(size_t n) { n_ = n; }

 private:
  static constexpr size_t kMinRoom = 64;
  std::vector<uint8_t>& v_;
  uint8_t* p_;
  size_t n_;
};

// The most bytes any record but an identifier's or a literal's takes: a
// group record (tag, delimiter, three spans, count).
constexpr size_t kMaxFixedRecord = 1 + 1 + 3 * 4 + 4;

// Span ids have 30 bits (Span refuses more), so the flag bits are free.
inline void put_span(ByteOut& out, Span s) {
  out.u32(s.id | (s.mixed ? wire::kMixedBit : 0) | (s.call ? wire::kCallSiteBit : 0));
}

// Writes the length and the bytes; makes its own room.
void put_text(ByteOut& out, std::string_view text) {
  out.room(4 + text.size());
  out.u32(static_cast<uint32_t>(text.size()));
  out.bytes(text.data(), text.size());
}

uint8_t delim_code(Delim d) {
  switch (d) {
    case Delim::Paren: return 0;
    case Delim::Brace: return 1;
    case Delim::Bracket: return 2;
    case Delim::None: return 3;
  }
  return 3;
}

// A rough size of one record, for reserving the buffer up front: most
// tokens are short identifiers and punctuation.
constexpr size_t kRecordEstimate = 16;

// One stream being written: its trees and the next one to write. Streams
// are written from an explicit stack, not by recursion, so a group nested
// as deep as the compiler allows cannot exhaust the call stack.
//
// In a reply, a group's frame also follows whether the group is still an
// unchanged input group: `input` is that input group while every tree
// written so far was an input record for the input group's tree at the same
// place (`matched` of them), null once one was not. `start` is where the
// group's record begins, so that an unchanged group can be rewritten as one
// input record once its last tree is written.
//
// `number` is the group's number among the reply's group records, and
// `numbered` how many group records had started before it.
struct WriteFrame {
  const TokenStream* stream;
  size_t next;
  const TokenTree* input;
  size_t matched;
  size_t start;
  uint32_t number;
};

// What makes a generated group the same as one already written: the same
// contents (shared, so the same trees) and the same delimiter and spans.
struct GroupKey {
  const TokenStream* stream;
  Delim delim;
  Span span, open, close;

  friend bool operator==(const GroupKey& a, const GroupKey& b) {
    return a.stream == b.stream && a.delim == b.delim && a.span == b.span && a.open == b.open &&
           a.close == b.close;
  }
};

struct GroupKeyHash {
  size_t operator()(const GroupKey& k) const {
    return std::hash<const void*>()(k.stream) ^ (size_t(k.span.id) << 1);
  }
};

// The generated groups of a reply written so far, by key, and the keys in
// the order of their numbers, so that numbers handed out inside a group
// that then goes out as one input record can be taken back.
class WrittenGroups {
 public:
  // The number of a finished group with this key, or -1.
  int64_t find(const GroupKey& key) const {
    auto it = numbers_.find(key);
    return it == numbers_.end() ? -1 : static_cast<int64_t>(it->second);
  }
  uint32_t start() { return next_++; }
  void finish(const GroupKey& key, uint32_t number) {
    if (numbers_.emplace(key, number).second) finished_.push_back({number, key});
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
  std::unordered_map<GroupKey, uint32_t, GroupKeyHash> numbers_;
  std::vector<std::pair<uint32_t, GroupKey>> finished_;
  uint32_t next_ = 0;
};

GroupKey key_of(const TokenTree& t, GroupSpans group_spans) {
  if (group_spans == GroupSpans::WholeOnly) return GroupKey{t.stream(), t.delim, t.span, {}, {}};
  return GroupKey{t.stream(), t.delim, t.span, t.open(), t.close()};
}

inline void put_input(ByteOut& out, const TokenTree& input) {
  out.u8(wire::kInput);
  put_span(out, input.span);
}

// Notes in the frame of the enclosing group that its next tree went out as
// an input record for `input`, or (null) as a record of its own.
void note_tree(WriteFrame& frame, const TokenTree* input) {
  if (!frame.input) return;
  const TokenStream& want = *frame.input->stream();
  if (input && frame.matched < want.size() && &want[frame.matched] == input) {
    ++frame.matched;
  } else {
    frame.input = nullptr;
  }
}

void encode_into(const TokenStream& ts, GroupSpans group_spans, std::vector<uint8_t>& bytes,
                 const InputIndex* inputs) {
  ByteOut out(bytes);
  std::vector<WriteFrame> stack;
  // Repeats only in a reply: the groups of a request carry spans of their
  // own, so two of them are never the same.
  WrittenGroups written;
  out.room(4);
  out.u32(static_cast<uint32_t>(ts.size()));
  stack.push_back(WriteFrame{&ts, 0, nullptr, 0, 0, 0});
  while (!stack.empty()) {
    // Every record but the text of one fits in this.
    out.room(kMaxFixedRecord);
    WriteFrame& top = stack.back();
    if (top.next == top.stream->size()) {
      const TokenTree* input = top.input;
      bool unchanged = input && top.matched == input->stream()->size();
      const size_t start = top.start;
      const uint32_t number = top.number;
      stack.pop_back();  // `top` is invalid from here
      if (stack.empty()) break;
      WriteFrame& parent = stack.back();
      if (unchanged) {
        out.truncate(start);
        put_input(out, *input);
        written.take_back(number);
      } else if (inputs) {
        written.finish(key_of((*parent.stream)[parent.next - 1], group_spans), number);
      }
      note_tree(parent, unchanged ? input : nullptr);
      continue;
    }
    const TokenTree& t = (*top.stream)[top.next++];
    const TokenTree* input = inputs ? inputs->same_as_input(t) : nullptr;
    if (input && t.kind != Kind::Group) {
      put_input(out, *input);
      note_tree(top, input);
      continue;
    }
    switch (t.kind) {
      case Kind::Group: {
        if (!t.stream()) throw InternalError{"group without a stream"};
        if (inputs) {
          const int64_t earlier = written.find(key_of(t, group_spans));
          if (earlier >= 0) {
            out.u8(wire::kRepeat);
            out.u32(static_cast<uint32_t>(earlier));
            note_tree(top, nullptr);
            break;
          }
        }
        size_t start = out.size();
        if (group_spans == GroupSpans::All) {
          out.u8(wire::kGroup);
          out.u8(delim_code(t.delim));
          put_span(out, t.span);
          put_span(out, t.open());
          put_span(out, t.close());
        } else {
          out.u8(wire::kGroupWhole);
          out.u8(delim_code(t.delim));
          put_span(out, t.span);
        }
        out.u32(static_cast<uint32_t>(t.stream()->size()));
        const uint32_t number = written.start();
        stack.push_back(WriteFrame{t.stream(), 0, input, 0, start, number});  // `top` is invalid
        break;
      }
      case Kind::Ident:
        out.u8(wire::kIdent);
        out.u8(t.raw ? 1 : 0);
        put_span(out, t.span);
        put_text(out, t.text());
        note_tree(top, nullptr);
        break;
      case Kind::Punct:
        out.u8(wire::kPunct);
        out.u8(static_cast<uint8_t>(t.ch));
        out.u8(t.spacing == Spacing::Joint ? 1 : 0);
        put_span(out, t.span);
        note_tree(top, nullptr);
        break;
      case Kind::Literal:
        out.u8(wire::kLiteral);
        put_span(out, t.span);
        put_text(out, t.text());
        note_tree(top, nullptr);
        break;
    }
  }
}

[[noreturn]] void malformed(const char* what) {
  throw InternalError{std::string("malformed token buffer: ") + what};
}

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

const TokenTree* InputIndex::same_as_input(const TokenTree& t) const {
  // Id 0 is the call site, which no input token has; a flagged span is a
  // generated token placed at an input token.
  if (t.span.id == 0 || t.span.mixed || t.span.call) return nullptr;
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

void encode_stream(const TokenStream& ts, GroupSpans group_spans, std::vector<uint8_t>& out,
                   const InputIndex* inputs) {
  // The top level of an item is mostly one brace group; its inner tokens
  // are what the buffer must hold, so estimate from one level down too.
  size_t estimate = ts.size();
  for (const TokenTree& t : ts) {
    if (t.is_group() && t.stream()) estimate += t.stream()->size();
  }
  out.reserve(out.size() + 4 + estimate * kRecordEstimate);
  encode_into(ts, group_spans, out, inputs);
}

uint8_t WireReader::read_u8() {
  if (pos_ == end_) malformed("truncated record");
  return *pos_++;
}

uint32_t WireReader::read_u32() {
  if (end_ - pos_ < 4) malformed("truncated integer");
  uint32_t v = uint32_t(pos_[0]) | uint32_t(pos_[1]) << 8 | uint32_t(pos_[2]) << 16 |
               uint32_t(pos_[3]) << 24;
  pos_ += 4;
  return v;
}

Span WireReader::read_span() {
  uint32_t v = read_u32();
  const bool mixed = (v & wire::kMixedBit) != 0;
  const bool call = (v & wire::kCallSiteBit) != 0;
  if (mixed && call) malformed("span with both resolution flags");
  return Span{v & wire::kIdMask, mixed, call};
}

Text WireReader::read_text() {
  const uint8_t* prefixed = pos_;
  uint32_t len = read_u32();
  if (static_cast<size_t>(end_ - pos_) < len) malformed("text runs past the end");
  pos_ += len;
  return Text::borrow(prefixed);
}

Delim WireReader::read_delim() {
  switch (read_u8()) {
    case 0: return Delim::Paren;
    case 1: return Delim::Brace;
    case 2: return Delim::Bracket;
    case 3: return Delim::None;
  }
  malformed("unknown delimiter");
}

uint32_t WireReader::read_count() {
  uint32_t count = read_u32();
  // Every record takes at least 7 bytes (an input record, only in a reply,
  // 5), so a count larger than the rest of the buffer allows is a bad
  // buffer, not a reason to reserve gigabytes.
  const size_t min_record = inputs_ ? 5 : 7;
  if (count > static_cast<size_t>(end_ - pos_) / min_record) {
    malformed("token count runs past the end");
  }
  return count;
}

namespace {

// One stream being read: the trees read so far, how many are still to
// come, and the header of the group it is the contents of (unused for the
// outermost stream).
struct ReadFrame {
  TokenStream trees;
  uint32_t remaining;
  Delim delim;
  Span whole, open, close;
  uint32_t number;  // among the group records read
};

}  // namespace

// Streams are read from an explicit stack, not by recursion: input built by
// another macro can nest groups far deeper than source text, and a reader
// that recursed once per group would overflow the call stack on it.
TokenStream WireReader::read_stream() {
  std::vector<ReadFrame> stack;
  stack.push_back(ReadFrame{{}, read_count(), Delim::None, {}, {}, {}, 0});
  stack.back().trees.reserve(stack.back().remaining);
  for (;;) {
    ReadFrame& top = stack.back();
    if (top.remaining == 0) {
      if (stack.size() == 1) return std::move(top.trees);
      ReadFrame done = std::move(top);
      stack.pop_back();
      auto inner = make_stream(std::move(done.trees));
      TokenTree group =
          TokenTree::group(done.delim, std::move(inner), done.whole, done.open, done.close);
      if (inputs_) groups_[done.number] = group;
      stack.back().trees.push(group);
      continue;
    }
    --top.remaining;
    uint8_t tag = read_u8();
    switch (tag) {
      case wire::kGroup:
      case wire::kGroupWhole: {
        Delim delim = read_delim();
        Span whole = read_span();
        Span open = whole, close = whole;
        if (tag == wire::kGroup) {
          open = read_span();
          close = read_span();
        }
        uint32_t count = read_count();
        // Only a reply can repeat a group, so only a reply's are kept.
        const uint32_t number = static_cast<uint32_t>(groups_.size());
        if (inputs_) groups_.emplace_back();  // not a group until its last tree is read
        stack.push_back(
            ReadFrame{{}, count, delim, whole, open, close, number});  // `top` is invalid
        stack.back().trees.reserve(count);
        break;
      }
      case wire::kIdent: {
        uint8_t raw = read_u8();
        if (raw > 1) malformed("bad raw flag");
        Span span = read_span();
        top.trees.push(TokenTree::ident(read_text(), span, raw == 1));
        break;
      }
      case wire::kPunct: {
        char ch = static_cast<char>(read_u8());
        uint8_t spacing = read_u8();
        if (spacing > 1) malformed("bad spacing");
        Span span = read_span();
        top.trees.push(TokenTree::punct(ch, spacing == 1 ? Spacing::Joint : Spacing::Alone, span));
        break;
      }
      case wire::kLiteral: {
        Span span = read_span();
        top.trees.push(TokenTree::literal(read_text(), span));
        break;
      }
      case wire::kInput: {
        if (!inputs_) malformed("input record outside a reply");
        Span span = read_span();
        const TokenTree* input = span.mixed || span.call ? nullptr : inputs_->find(span.id);
        if (!input) malformed("input record for no input token");
        top.trees.push(*input);
        break;
      }
      case wire::kRepeat: {
        if (!inputs_) malformed("repeat record outside a reply");
        uint32_t number = read_u32();
        if (number >= groups_.size() || !groups_[number].is_group()) {
          malformed("repeat record for no finished group");
        }
        top.trees.push(groups_[number]);
        break;
      }
      default: malformed("unknown record tag");
    }
  }
}

}  // namespace kestrel::tok
