#include "token/wire.hpp"

#include <iterator>
#include <string>
#include <string_view>

#include "error.hpp"
#include "token/lexer.hpp"

namespace kestrel::tok {
namespace {

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 24));
}

void put_span(std::vector<uint8_t>& out, Span s) {
  if (s.id & wire::kMixedBit) {
    throw InternalError{"span id " + std::to_string(s.id) + " does not fit the token buffer"};
  }
  put_u32(out, s.id | (s.mixed ? wire::kMixedBit : 0));
}

void put_text(std::vector<uint8_t>& out, const std::string& text) {
  put_u32(out, static_cast<uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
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

// Runs shorter than this many token trees (counting everything inside
// their groups) go as ordinary records: lexing a text costs the compiler a
// fixed amount per call, which a token or two do not repay.
constexpr uint32_t kMinRunTrees = 2;

char open_char(Delim d) { return d == Delim::Paren ? '(' : d == Delim::Brace ? '{' : '['; }
char close_char(Delim d) { return d == Delim::Paren ? ')' : d == Delim::Brace ? '}' : ']'; }

// One token tree as the text-run analysis sees it, stored in the order the
// encoder visits trees (a group before its contents).
struct TreeInfo {
  uint32_t trees;  // trees in this subtree, the tree itself included
  bool in_run;     // may be written as text as part of a run
};

bool is_ascii_ident_start(unsigned char c) {
  return c == '_' || static_cast<unsigned>((c | 0x20) - 'a') < 26u;
}
bool is_ascii_ident_continue(unsigned char c) {
  return is_ascii_ident_start(c) || static_cast<unsigned>(c - '0') < 10u;
}

// Whether the text of an identifier lexes back as that one identifier. Text
// with non-ASCII characters is taken as it is: the core never builds such
// identifiers, it only passes on those it was given.
bool ident_text_lexes(const std::string& text) {
  if (text.empty()) return false;
  if (static_cast<unsigned char>(text[0]) < 0x80 && !is_ascii_ident_start(text[0])) return false;
  for (unsigned char c : text) {
    if (c < 0x80 && !is_ascii_ident_continue(c)) return false;
  }
  return true;
}

// Whether a tree, taken alone, carries only the call-site span and can be
// written as text; a group needs its whole contents to be one run.
bool tree_alone_in_run(const TokenTree& t, bool contents_are_one_run) {
  if (!t.span.is_call_site()) return false;
  switch (t.kind) {
    case Kind::Group:
      return t.delim != Delim::None && t.open.is_call_site() && t.close.is_call_site() &&
             contents_are_one_run;
    case Kind::Ident: return ident_text_lexes(t.text);
    // A negative number is one literal token to the compiler but lexes as
    // `-` and the number.
    case Kind::Literal: return !t.text.empty() && t.text[0] != '-';
    case Kind::Punct: return true;
  }
  return false;
}

// Decides which trees of a stream may be written as text, filling one
// TreeInfo per tree in the encoder's order. A tree's place in a run also
// depends on the tree after it, because the text keeps some spacing only
// inside a run:
// - a `'` must be joint and followed by a plain identifier in the same run,
//   the two being a lifetime;
// - a joint punctuation character followed by another one comes back joint
//   only when that one is in the run too, so both are in or neither; never
//   before a `'` (the lexer would start a lifetime or a character literal)
//   nor `/` before `/` or `*` (a comment);
// - a joint character before anything else comes back alone, which the
//   compiler does not tell apart from joint there.
class RunAnalysis {
 public:
  explicit RunAnalysis(std::vector<TreeInfo>& info) : info_(info) {}

  // Returns whether the whole of `ts` can be one run.
  bool stream(const TokenStream& ts) {
    size_t base = kids_.size();
    for (const TokenTree& t : ts) {
      size_t at = info_.size();
      info_.push_back(TreeInfo{1, false});
      bool contents_ok = false;
      if (t.is_group()) {
        if (!t.stream) throw InternalError{"group without a stream"};
        contents_ok = stream(*t.stream);
      }
      info_[at].trees = static_cast<uint32_t>(info_.size() - at);
      info_[at].in_run = tree_alone_in_run(t, contents_ok);
      kids_.push_back(at);
    }
    // Right to left, so that each tree sees whether its successor is in.
    bool all = true;
    for (size_t i = ts.size(); i-- > 0;) {
      TreeInfo& here = info_[kids_[base + i]];
      if (here.in_run && !joins_next(ts, i, base)) here.in_run = false;
      all = all && here.in_run;
    }
    kids_.resize(base);
    return all;
  }

 private:
  // Whether tree i, itself fit for a run, keeps its meaning next to what
  // follows it.
  bool joins_next(const TokenStream& ts, size_t i, size_t base) const {
    const TokenTree& t = ts[i];
    if (!t.is_punct()) return true;
    const TokenTree* next = i + 1 < ts.size() ? &ts[i + 1] : nullptr;
    bool next_in = next && info_[kids_[base + i + 1]].in_run;
    if (t.ch == '\'') {
      return t.spacing == Spacing::Joint && next_in && next->is_ident() && !next->raw;
    }
    if (t.spacing != Spacing::Joint || !next || !next->is_punct()) return true;
    if (next->ch == '\'') return false;
    if (t.ch == '/' && (next->ch == '/' || next->ch == '*')) return false;
    return next_in;
  }

  std::vector<TreeInfo>& info_;
  std::vector<size_t> kids_;  // info index of each tree of the streams being analysed
};

// Writes trees that RunAnalysis let into a run as Rust source: one space
// between tokens, none after an opening delimiter, a joint character or a
// lifetime's `'`.
class RunPrinter {
 public:
  explicit RunPrinter(std::vector<uint8_t>& out) : out_(out) {}

  void tree(const TokenTree& t) {
    if (!glue_) out_.push_back(' ');
    switch (t.kind) {
      case Kind::Group:
        out_.push_back(static_cast<uint8_t>(open_char(t.delim)));
        glue_ = true;
        for (const TokenTree& inner : *t.stream) tree(inner);
        out_.push_back(static_cast<uint8_t>(close_char(t.delim)));
        glue_ = false;
        break;
      case Kind::Ident:
        if (t.raw) out_.insert(out_.end(), {'r', '#'});
        out_.insert(out_.end(), t.text.begin(), t.text.end());
        glue_ = false;
        break;
      case Kind::Punct:
        out_.push_back(static_cast<uint8_t>(t.ch));
        glue_ = t.ch == '\'' || t.spacing == Spacing::Joint;
        break;
      case Kind::Literal:
        out_.insert(out_.end(), t.text.begin(), t.text.end());
        glue_ = false;
        break;
    }
  }

 private:
  std::vector<uint8_t>& out_;
  bool glue_ = true;
};

void patch_u32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int b = 0; b < 4; ++b) out[at + b] = static_cast<uint8_t>(v >> (8 * b));
}

class Encoder {
 public:
  // With text runs, `info` describes every tree of the stream to encode in
  // visiting order; without, it is null.
  Encoder(GroupSpans group_spans, const std::vector<TreeInfo>* info, std::vector<uint8_t>& out)
      : group_spans_(group_spans), info_(info), out_(out) {}

  void stream(const TokenStream& ts) {
    size_t count_at = out_.size();
    put_u32(out_, 0);
    uint32_t records = 0;
    size_t i = 0;
    while (i < ts.size()) {
      ++records;
      if (info_) {
        size_t end = i, end_info = next_info_;
        uint32_t run_trees = 0;
        while (end < ts.size() && (*info_)[end_info].in_run) {
          run_trees += (*info_)[end_info].trees;
          end_info += (*info_)[end_info].trees;
          ++end;
        }
        if (run_trees >= kMinRunTrees) {
          text_run(ts, i, end);
          next_info_ = end_info;
          i = end;
          continue;
        }
        ++next_info_;  // the tree itself; a group's contents follow
      }
      tree(ts[i++]);
    }
    patch_u32(out_, count_at, records);
  }

 private:
  void text_run(const TokenStream& ts, size_t begin, size_t end) {
    out_.push_back(wire::kText);
    size_t len_at = out_.size();
    put_u32(out_, 0);
    size_t text_at = out_.size();
    // Text starting with `#!` could be taken for a shebang line.
    if (ts[begin].is_punct('#')) out_.push_back(' ');
    RunPrinter printer(out_);
    for (size_t i = begin; i < end; ++i) printer.tree(ts[i]);
    patch_u32(out_, len_at, static_cast<uint32_t>(out_.size() - text_at));
  }

  void tree(const TokenTree& t) {
    switch (t.kind) {
      case Kind::Group:
        if (group_spans_ == GroupSpans::All) {
          out_.push_back(wire::kGroup);
          out_.push_back(delim_code(t.delim));
          put_span(out_, t.span);
          put_span(out_, t.open);
          put_span(out_, t.close);
        } else {
          out_.push_back(wire::kGroupWhole);
          out_.push_back(delim_code(t.delim));
          put_span(out_, t.span);
        }
        if (!t.stream) throw InternalError{"group without a stream"};
        stream(*t.stream);
        break;
      case Kind::Ident:
        out_.push_back(wire::kIdent);
        out_.push_back(t.raw ? 1 : 0);
        put_span(out_, t.span);
        put_text(out_, t.text);
        break;
      case Kind::Punct:
        out_.push_back(wire::kPunct);
        out_.push_back(static_cast<uint8_t>(t.ch));
        out_.push_back(t.spacing == Spacing::Joint ? 1 : 0);
        put_span(out_, t.span);
        break;
      case Kind::Literal:
        out_.push_back(wire::kLiteral);
        put_span(out_, t.span);
        put_text(out_, t.text);
        break;
    }
  }

  GroupSpans group_spans_;
  const std::vector<TreeInfo>* info_;
  std::vector<uint8_t>& out_;
  size_t next_info_ = 0;
};

[[noreturn]] void malformed(const char* what) {
  throw InternalError{std::string("malformed token buffer: ") + what};
}

}  // namespace

void encode_stream(const TokenStream& ts, GroupSpans group_spans, std::vector<uint8_t>& out,
                   TextRuns text_runs) {
  if (text_runs == TextRuns::On) {
    std::vector<TreeInfo> info;
    info.reserve(ts.size() * 8);
    RunAnalysis(info).stream(ts);
    // Every tree is one record at most; text takes fewer bytes.
    out.reserve(out.size() + 4 + info.size() * kRecordEstimate);
    Encoder(group_spans, &info, out).stream(ts);
    return;
  }
  // The top level of an item is mostly one brace group; its inner tokens
  // are what the buffer must hold, so estimate from one level down too.
  size_t estimate = ts.size();
  for (const TokenTree& t : ts) {
    if (t.is_group() && t.stream) estimate += t.stream->size();
  }
  out.reserve(out.size() + 4 + estimate * kRecordEstimate);
  Encoder(group_spans, nullptr, out).stream(ts);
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
  return Span{v & ~wire::kMixedBit, (v & wire::kMixedBit) != 0};
}

std::string WireReader::read_text() {
  uint32_t len = read_u32();
  if (static_cast<size_t>(end_ - pos_) < len) malformed("text runs past the end");
  std::string text(reinterpret_cast<const char*>(pos_), len);
  pos_ += len;
  return text;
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

TokenTree WireReader::read_tree() {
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
      auto inner = std::make_shared<const TokenStream>(read_stream());
      return TokenTree::group(delim, std::move(inner), whole, open, close);
    }
    case wire::kIdent: {
      uint8_t raw = read_u8();
      if (raw > 1) malformed("bad raw flag");
      Span span = read_span();
      return TokenTree::ident(read_text(), span, raw == 1);
    }
    case wire::kPunct: {
      char ch = static_cast<char>(read_u8());
      uint8_t spacing = read_u8();
      if (spacing > 1) malformed("bad spacing");
      return TokenTree::punct(ch, spacing == 1 ? Spacing::Joint : Spacing::Alone, read_span());
    }
    case wire::kLiteral: {
      Span span = read_span();
      return TokenTree::literal(read_text(), span);
    }
  }
  malformed("unknown record tag");
}

void WireReader::read_text_run(std::vector<TokenTree>& trees) {
  uint32_t len = read_u32();
  if (static_cast<size_t>(end_ - pos_) < len) malformed("text runs past the end");
  std::string_view text(reinterpret_cast<const char*>(pos_), len);
  pos_ += len;
  TokenStream run;
  try {
    run = lex_at(text, Span::call_site());
  } catch (const InternalError&) {
    malformed("text run does not lex");
  }
  if (run.empty()) malformed("text run without tokens");
  trees.insert(trees.end(), std::make_move_iterator(run.trees().begin()),
               std::make_move_iterator(run.trees().end()));
}

TokenStream WireReader::read_stream() {
  uint32_t count = read_u32();
  // Every record takes at least 6 bytes, so a count larger than the rest of
  // the buffer allows is a bad buffer, not a reason to reserve gigabytes.
  if (count > static_cast<size_t>(end_ - pos_) / 6) malformed("token count runs past the end");
  std::vector<TokenTree> trees;
  trees.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (pos_ != end_ && *pos_ == wire::kText) {
      ++pos_;
      read_text_run(trees);
    } else {
      trees.push_back(read_tree());
    }
  }
  return TokenStream(std::move(trees));
}

}  // namespace kestrel::tok
