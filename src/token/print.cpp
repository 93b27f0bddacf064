/*
 * Turns token streams into text in two ways: Rust source, and an indented dump for tests. Both
 * walks advance the top frame of a stack by one token per step, push a frame on entering a group
 * and pop it once its stream is used up. The source walk also remembers what it printed last, and
 * that state together with the next token decides whether a space goes between them.
 */
#include "token/print.hpp"

#include <vector>

namespace kestrel::tok {
namespace {

char open_char(Delim d) {
  switch (d) {
    case Delim::Paren: return '(';
    case Delim::Bracket: return '[';
    case Delim::Brace: return '{';
    case Delim::None: break;
  }
  return 0;
}

char close_char(Delim d) {
  switch (d) {
    case Delim::Paren: return ')';
    case Delim::Bracket: return ']';
    case Delim::Brace: return '}';
    case Delim::None: break;
  }
  return 0;
}

// A stream being walked, with the delimiter to print when it ends (0 for
// the top level and for groups without delimiters). The walks below use an
// explicit stack so that deep nesting cannot exhaust the call stack.
struct Pending {
  const TokenStream* stream;
  size_t next;
  char close;
};

// A group may have no stream; the shared static empty one lets the walks treat it as a group
// without tokens, and its address stays valid in a frame.
const TokenStream& contents(const TokenTree& group) {
  static const TokenStream kEmpty;
  return group.stream() ? *group.stream() : kEmpty;
}

// Good for one run: `run` moves the buffer out and does not reset `prev_`, so `to_string` makes a
// new Printer per call.
class Printer {
 public:
  std::string run(const TokenStream& ts) {
    // Only a first estimate, since tokens nested in groups are not counted; the string grows as
    // needed.
    out_.reserve(ts.size() * 4);
    std::vector<Pending> stack{{&ts, 0, 0}};
    while (!stack.empty()) {
      Pending& top = stack.back();
      if (top.next == top.stream->size()) {
        if (top.close) {
          out_.push_back(top.close);
          prev_ = Prev::Token;
        }
        stack.pop_back();
        continue;
      }
      // The index moves on before a group is pushed, so the parent later resumes after the group.
      // The push may reallocate the stack, so `top` must not be used after it.
      const TokenTree& tt = (*top.stream)[top.next++];
      switch (tt.kind) {
        case Kind::Group:
          // A group without delimiters leaves `prev_` alone, so its first token is spaced against
          // whatever came before the group.
          if (tt.delim != Delim::None) {
            separate(tt);
            out_.push_back(open_char(tt.delim));
            prev_ = Prev::Open;
          }
          stack.push_back(Pending{&contents(tt), 0, close_char(tt.delim)});
          break;
        case Kind::Ident:
          separate(tt);
          if (tt.raw) out_ += "r#";
          out_ += tt.text();
          prev_ = Prev::Token;
          break;
        case Kind::Punct:
          separate(tt);
          out_.push_back(tt.ch);
          // The quote is tested first, so its spacing flag has no effect on what follows it.
          prev_ = tt.ch == '\''                  ? Prev::Quote
                  : tt.spacing == Spacing::Joint ? Prev::Joint
                                                 : Prev::Token;
          prev_ch_ = tt.ch;
          break;
        case Kind::Literal:
          separate(tt);
          out_ += tt.text();
          prev_ = Prev::Token;
          break;
      }
    }
    guard_shebang();
    return std::move(out_);
  }

 private:
  enum class Prev { Start, Open, Token, Joint, Quote };

  // The space, if any, between the previous output and `next`.
  void separate(const TokenTree& next) {
    switch (prev_) {
      case Prev::Start:
      case Prev::Open:
      case Prev::Quote:  // a lifetime's `'` must touch its name
        return;
      case Prev::Joint:
        // `/` joint with `/` or `*` would print a comment opener.
        if (prev_ch_ == '/' && next.is_punct() && (next.ch == '/' || next.ch == '*')) {
          out_.push_back(' ');
        }
        return;
      case Prev::Token: out_.push_back(' '); return;
    }
  }

  // Text that starts with `#!` not followed by `[` would lex back as a
  // shebang line and lose that line's tokens; a leading space prevents that.
  void guard_shebang() {
    if (out_.compare(0, 2, "#!") != 0) return;
    // Spaces are skipped because an alone `!` prints as `#! [`, which must stay unchanged; `#! a`
    // gets the leading space.
    size_t next = out_.find_first_not_of(' ', 2);
    if (next != std::string::npos && out_[next] == '[') return;
    out_.insert(out_.begin(), ' ');
  }

  std::string out_;
  Prev prev_ = Prev::Start;
  char prev_ch_ = 0;
};

void append_span(std::string& out, Span s) {
  out += '@';
  out += std::to_string(s.id);
  if (s.mixed) out += 'm';
  if (s.call) out += 'c';
}

}  // namespace

std::string to_string(const TokenStream& ts) { return Printer().run(ts); }

std::string debug_dump(const TokenStream& ts) {
  std::string out;
  std::vector<Pending> stack{{&ts, 0, 0}};
  while (!stack.empty()) {
    Pending& top = stack.back();
    if (top.next == top.stream->size()) {
      stack.pop_back();
      continue;
    }
    const TokenTree& tt = (*top.stream)[top.next++];
    // The depth is taken before a group is pushed: top-level tokens have one frame and no indent,
    // tokens one group down have two frames and two spaces.
    out.append(2 * (stack.size() - 1), ' ');
    switch (tt.kind) {
      case Kind::Group:
        out += "group ";
        if (tt.delim == Delim::None) {
          out += "none";
        } else {
          out += open_char(tt.delim);
          out += close_char(tt.delim);
        }
        out += ' ';
        append_span(out, tt.span);
        out += " open ";
        append_span(out, tt.open());
        out += " close ";
        append_span(out, tt.close());
        out += '\n';
        stack.push_back(Pending{&contents(tt), 0, 0});
        // The group's line already has its spans and newline, so the shared ending below is
        // skipped.
        continue;
      case Kind::Ident:
        out += "ident ";
        if (tt.raw) out += "r#";
        out += tt.text();
        break;
      case Kind::Punct:
        out += "punct ";
        out += tt.ch;
        out += tt.spacing == Spacing::Joint ? " joint" : " alone";
        break;
      case Kind::Literal:
        out += "literal ";
        out += tt.text();
        break;
    }
    out += ' ';
    append_span(out, tt.span);
    out += '\n';
  }
  return out;
}

}  // namespace kestrel::tok
