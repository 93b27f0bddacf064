// A small layout pass for kestrel-expand: token streams printed as readable
// Rust, one statement or item per line, brace bodies indented, and lines
// longer than 100 columns broken.
//
// It works in two passes. The first walks the tokens and turns them into
// atoms: the text of a token or of a multi-character operator, whether a
// space goes before it, and how deeply it is nested. It cuts the atoms into
// lines (at `;`, at the commas between fields and match arms, after outer
// attributes and around block braces) and records the groups a long line
// may be broken at: parentheses, brackets, the angle brackets of generics,
// the braces of use trees and where clauses. The second pass prints each
// line, breaking the ones that do not fit (see `print_line`).
//
// It sees tokens only, so it guesses where it must. A `<` opens generic
// arguments after `::`, `impl`, `for`, a capitalised name (not an
// all-capitals constant), the name an item keyword introduces, or where no
// operand precedes it (`<T as Trait>::f`); every other `<` is an operator.
// `&`, `*`, `-`, `!` and `?` are prefix operators where no operand precedes
// them, and a `|` there opens closure parameters. The output always lexes
// back to the same tokens; only the whitespace is invented, so laying out
// the output again gives the same text.
#include "pretty.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kestrel::tools {

namespace {

using tok::Delim;
using tok::Kind;
using tok::Spacing;
using tok::TokenStream;
using tok::TokenTree;

constexpr size_t kMaxColumns = 100;
constexpr size_t kIndentColumns = 4;

bool is_one_of(std::string_view s, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), s) != words.end();
}

bool is_rust_keyword(std::string_view s) {
  return is_one_of(s, {"as",   "async",  "await",  "break", "const",  "continue", "crate", "dyn",
                       "else", "enum",   "extern", "false", "fn",     "for",      "if",    "impl",
                       "in",   "let",    "loop",   "match", "mod",    "move",     "mut",   "pub",
                       "ref",  "return", "self",   "Self",  "static", "struct",   "super", "trait",
                       "true", "type",   "unsafe", "use",   "where",  "while",    "yield"});
}

// Keywords that begin or continue a path, so that `::` and a call's
// parenthesis attach to them: `self::x`, `Self(..)`, `$crate::m`.
bool is_path_keyword(std::string_view s) {
  return is_one_of(s, {"self", "Self", "super", "crate"});
}

bool is_item_keyword(const TokenTree& t) {
  return !t.raw && t.is_ident() &&
         is_one_of(t.text(), {"fn", "trait", "struct", "enum", "type", "union", "impl"});
}

// A name that is probably a type: capitalised, and not an all-capitals
// constant (`N` is a type parameter, `MAX` a constant).
bool is_type_name(std::string_view s) {
  if (s.empty() || !std::isupper(static_cast<unsigned char>(s[0]))) return false;
  if (s.size() == 1) return true;
  for (char c : s) {
    if (std::islower(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

// Columns a text takes: its code points.
size_t columns(std::string_view s) {
  size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

enum class Role : uint8_t {
  Word,   // identifier, keyword, lifetime or literal
  Open,   // `(`, `[` or `{`
  Close,  // `)`, `]` or `}`
  Comma,
  Semi,
  Dot,           // field access and method call
  Colon,         // `x: T`, `'a: 'b`, labels
  PathSep,       // `::`
  Range,         // `..`, `..=`, `...`
  GenericOpen,   // `<` of generic parameters or arguments
  GenericClose,  // its `>`
  ClosureOpen,   // the bar before closure parameters
  ClosureClose,  // the bar after them
  Prefix,        // unary `&`, `&&`, `*`, `-`, `!`, and the `?` of `?Sized`
  Bang,          // the `!` of a macro call
  Hash,          // `#` and the `!` of `#![...]`
  Dollar,        // `$` of a macro variable or repetition
  Try,           // postfix `?`
  Binary,        // every other operator
};

struct Atom {
  std::string text;
  Role role = Role::Word;
  bool space = false;         // a space before it, unless it starts a line
  bool path_word = false;     // Word: `::` and a call's `(` attach to it
  bool lifetime = false;      // Word: `'a`
  bool literal = false;       // Word: a literal
  bool qualified = false;     // GenericOpen: `<` of `<T as Trait>`, spaced like a word
  bool tight = false;         // no space before it, nor after it for a Colon (`$x:ty`)
  bool spaced = false;        // a space before it, whatever comes before
  bool attr_close = false;    // Close: the `]` of an attribute
  bool opens_block = false;   // Open: a `{` whose contents go on lines of their own
  bool closes_block = false;  // Close: the `}` of a block, or of `{}`
  char delim = 0;             // Open and Close: `(`, `[` or `{`
  int depth = 0;              // groups (of any kind, see Group) around it
  size_t cols = 0;
};

// Where a long line may break. A broken group puts each of its items (cut
// after its own commas) on a line of its own, one level deeper; the lines
// before and after it stay at the line's level.
enum class Breaks : uint8_t {
  Where,    // `where` on its own line, one predicate a line, then `{`
  Paren,    // parameter and argument lists, tuples, attribute lists
  Angle,    // generic parameters and arguments
  Bracket,  // arrays and slices
  Brace,    // use trees
  Never,    // attribute brackets, closure parameters, blocks, a `<` left open
};

struct Group {
  Breaks kind;
  size_t open;   // the atom that opens it (for Where, the `where`)
  size_t close;  // the atom that closes it (for Where, the first atom after it)
  int depth;     // the depth of its delimiters; its contents are one deeper
};

struct Line {
  size_t begin, end;  // atoms
  size_t indent;      // levels
};

// The rank of a break: lower goes first.
int break_priority(Breaks kind) {
  switch (kind) {
    case Breaks::Where: return 0;
    case Breaks::Paren: return 2;
    case Breaks::Angle: return 4;
    case Breaks::Bracket: return 5;
    case Breaks::Brace: return 6;
    case Breaks::Never: break;
  }
  return 9;
}
constexpr int kAssignPriority = 1;  // `let x =` and `if let P =` before their value
constexpr int kChainPriority = 3;   // `a || b`, `a && b`, `A + B`: before each operator

// Whitespace between two atoms of one line.
bool space_between(const Atom& a, const Atom& b) {
  if (b.spaced) return true;
  if (b.tight || (a.tight && a.role == Role::Colon)) return false;
  // `/` then `/` or `*` would start a comment; binary operators are spaced,
  // so only a literal ending in `.` (`1.`) needs care, before `.` or `..`.
  if (a.literal && !a.text.empty() && a.text.back() == '.' &&
      (b.role == Role::Dot || b.role == Role::Range))
    return true;
  switch (a.role) {
    case Role::Open: return a.opens_block;
    case Role::PathSep:
    case Role::Dot:
    case Role::Hash:
    case Role::Dollar:
    case Role::ClosureOpen:
    case Role::GenericOpen: return false;
    case Role::Prefix: return a.text == "!" && b.role == Role::Open && b.delim == '{';  // `-> ! {`
    case Role::Bang: return !(b.role == Role::Open && b.delim != '{');
    case Role::Range:
      return (b.role == Role::Open && b.delim == '{') || b.role == Role::Binary ||
             b.role == Role::Dot || b.role == Role::Range;
    default: break;
  }
  switch (b.role) {
    case Role::Close:
    case Role::Comma:
    case Role::Semi:
    case Role::Dot:
    case Role::Colon:
    case Role::Try:
    case Role::Bang:
    case Role::GenericClose:
    case Role::ClosureClose: return false;
    case Role::GenericOpen: return b.qualified;
    case Role::PathSep:
      // `a::b`, `Vec::<u8>::new`; a leading `::` is spaced (`-> ::core`).
      return !((a.role == Role::Word && a.path_word) || a.role == Role::GenericClose);
    case Role::Range:
      // `a..b`, `x..`; `= ..5` and `, ..` when nothing precedes it.
      return !((a.role == Role::Word && (a.path_word || a.literal || a.lifetime)) ||
               a.role == Role::Close || a.role == Role::GenericClose || a.role == Role::Try);
    case Role::Open:
      if (b.delim == '{') return true;
      // A call, an index, a tuple struct, `fn(u8)`, `pub(crate)`, `m!(..)`.
      if (a.role == Role::Word)
        return !(a.path_word || a.literal || a.text == "fn" || a.text == "pub");
      if (a.role == Role::Close) return a.attr_close || a.delim == '{';
      return !(a.role == Role::GenericClose || a.role == Role::Try);
    default: break;
  }
  return true;
}

// The operators of more than one character, longest first.
constexpr std::string_view kOperators[] = {
    "<<=", ">>=", "...", "..=", "::", "->", "=>", "==", "!=", "<=", ">=", "&&",
    "||",  "+=",  "-=",  "*=",  "/=", "%=", "^=", "&=", "|=", "<<", ">>", ".."};

// The operator that starts at ts[i]: the longest one whose characters are
// joint punctuation there, or the single character.
std::string operator_at(const TokenStream& ts, size_t i) {
  for (std::string_view op : kOperators) {
    if (i + op.size() > ts.size()) continue;
    bool match = true;
    for (size_t k = 0; k < op.size() && match; ++k) {
      const TokenTree& t = ts[i + k];
      match = t.is_punct(op[k]) && (k + 1 == op.size() || t.spacing == Spacing::Joint);
    }
    if (match) return std::string(op);
  }
  return std::string(1, ts[i].ch);
}

class Layout {
 public:
  void top(const TokenStream& ts) {
    stream(ts, true, false);
    newline();
  }

  std::string print() {
    for (const Line& line : lines_) print_line(line.begin, line.end, line.indent);
    return std::move(out_);
  }

 private:
  // What one stream's walk keeps track of.
  struct State {
    std::vector<size_t> angles;  // open generic `<` (groups)
    long closure = -1;           // open closure parameters (group)
    long where = -1;             // open where clause (group)
    bool operand = false;        // the last token ended an operand
    bool attr_line = false;      // an attribute began this line
    int repetition = 0;          // after `$(...)`: 2, then 1 after its separator
    long last = -1;              // this stream's last atom
    const TokenTree* prev = nullptr;
    const TokenTree* prev2 = nullptr;
  };

  // ---- first pass: tokens to atoms, lines and groups

  // The trees of one stream; `brace_level` when they sit directly in braces
  // (or at the top), where statements and items go on lines of their own.
  void stream(const TokenStream& ts, bool brace_level, bool operand) {
    State st;
    st.operand = operand;
    for (size_t i = 0; i < ts.size();) {
      const TokenTree& t = ts[i];
      size_t used = 1;
      switch (t.kind) {
        case Kind::Ident: word(t, st); break;
        case Kind::Literal: {
          Atom a = atom(Role::Word, t.text());
          a.literal = true;
          push(st, std::move(a));
          st.operand = true;
          break;
        }
        case Kind::Group: group(t, st); break;
        case Kind::Punct: used = punct(ts, i, st); break;
      }
      if (t.kind != Kind::Punct && !(t.kind == Kind::Group && t.delim == Delim::Paren))
        st.repetition = 0;
      st.prev2 = used > 1 ? &ts[i + used - 2] : st.prev;
      st.prev = &ts[i + used - 1];
      i += used;
      if (brace_level && i < ts.size() && ends_line(st, ts[i])) {
        newline();
        st.operand = false;
      }
    }
    close_where(st);
    drop_open(st);
  }

  // After the atom just placed, at brace level: whether the line ends.
  bool ends_line(State& st, const TokenTree& next) {
    const Atom& a = atoms_.back();
    if (a.role == Role::Semi) return true;
    if (a.role == Role::Comma)
      return st.angles.empty() && st.closure < 0 && st.where < 0 && !a.tight;
    if (a.attr_close && st.attr_line) {
      st.attr_line = false;
      return true;
    }
    if (a.closes_block) {
      bool continues = (next.is_punct() && !next.is_punct('#')) || next.is_group() ||
                       next.is_keyword("else") || next.is_keyword("as");
      return !continues;
    }
    return false;
  }

  void word(const TokenTree& t, State& st) {
    bool keyword = !t.raw && is_rust_keyword(t.text());
    Atom a = atom(Role::Word, t.raw ? "r#" + t.text() : t.text().str());
    a.path_word = !keyword || is_path_keyword(t.text());
    push(st, std::move(a));
    st.operand =
        !keyword || is_path_keyword(t.text()) || is_one_of(t.text(), {"true", "false", "await"});
    if (keyword && t.text() == "where" && st.where < 0) st.where = open_group(Breaks::Where);
  }

  size_t punct(const TokenStream& ts, size_t i, State& st) {
    const TokenTree& t = ts[i];
    const TokenTree* next = i + 1 < ts.size() ? &ts[i + 1] : nullptr;
    const Atom* last = st.last >= 0 ? &atoms_[static_cast<size_t>(st.last)] : nullptr;
    if (t.ch == '\'' && next && next->is_ident()) {
      Atom a = atom(Role::Word, "'" + next->text());
      a.lifetime = true;
      push(st, std::move(a));
      st.operand = true;
      st.repetition = 0;
      return 2;
    }
    if (t.ch == '#' || (t.ch == '!' && last && last->role == Role::Hash && next &&
                        next->is_group(Delim::Bracket))) {
      if (t.ch == '#' && at_line_start()) st.attr_line = true;
      push(st, atom(Role::Hash, t.ch == '#' ? "#" : "!"));
      st.operand = false;
      return 1;
    }
    if (t.ch == '$') {
      push(st, atom(Role::Dollar, "$"));
      st.operand = false;
      return 1;
    }
    if (t.ch == '|' && st.closure >= 0) {
      close_group(static_cast<size_t>(st.closure));
      push(st, atom(Role::ClosureClose, "|"));
      st.closure = -1;
      st.operand = false;
      return 1;
    }
    const Angle angle = t.ch == '<' ? opens_angle(ts, i, st) : Angle::None;
    if (angle != Angle::None) {
      Atom a = atom(Role::GenericOpen, "<");
      a.qualified = angle == Angle::Qualified;
      push(st, std::move(a));
      st.angles.push_back(open_group(Breaks::Angle));
      st.operand = false;
      return 1;
    }
    if (t.ch == '>' && !st.angles.empty()) {
      close_group(st.angles.back());
      st.angles.pop_back();
      push(st, atom(Role::GenericClose, ">"));
      st.operand = true;
      return 1;
    }

    std::string op = operator_at(ts, i);
    const size_t used = op.size();
    Role role = Role::Binary;
    if (op == ",") {
      role = Role::Comma;
    } else if (op == ";") {
      role = Role::Semi;
    } else if (op == ".") {
      role = Role::Dot;
    } else if (op == ":") {
      role = Role::Colon;
    } else if (op == "::") {
      role = Role::PathSep;
    } else if (op == ".." || op == "..=" || op == "...") {
      role = Role::Range;
    } else if (op == "!") {
      role = last && last->role == Role::Word && last->path_word ? Role::Bang : Role::Prefix;
    } else if (op == "?") {
      role = st.operand ? Role::Try : Role::Prefix;
    } else if (op == "&" || op == "&&" || op == "*" || op == "-") {
      role = st.operand ? Role::Binary : Role::Prefix;
    } else if (op == "|") {
      role = st.operand ? Role::Binary : Role::ClosureOpen;
    }
    Atom a = atom(role, op);
    // `x.0 .1`: written `x.0.1` it would lex as `x . 0.1`.
    if (role == Role::Dot && last && last->literal && next && next->is_literal() &&
        last->text.find_first_not_of("0123456789_") == std::string::npos)
      a.spaced = true;
    // `$x:ty` in a macro's rules, and `$(...),*`: kept together.
    if (role == Role::Colon && st.last >= 1 && last->role == Role::Word &&
        atoms_[static_cast<size_t>(st.last) - 1].role == Role::Dollar)
      a.tight = true;
    if (st.repetition > 0) {
      if (op == "*" || op == "+" || op == "?") {
        a.role = Role::Binary;  // spaced from what follows, as an operator is
        a.tight = true;
        st.repetition = 0;
      } else if (st.repetition == 2 && role != Role::Dollar) {
        a.tight = true;
        st.repetition = 1;
      } else {
        st.repetition = 0;
      }
    }
    if (role == Role::Semi) {
      close_where(st);
      drop_open(st);
    }
    push(st, std::move(a));
    if (role == Role::ClosureOpen) st.closure = static_cast<long>(open_group(Breaks::Never));
    st.operand = role == Role::Try;
    return used;
  }

  enum class Angle { None, Generic, Qualified };

  // What the `<` at ts[i] opens (see the file comment).
  Angle opens_angle(const TokenStream& ts, size_t i, const State& st) const {
    const Atom* last = st.last >= 0 ? &atoms_[static_cast<size_t>(st.last)] : nullptr;
    if (last && last->role == Role::PathSep) return Angle::Generic;
    if (i + 1 < ts.size() && ts[i].spacing == Spacing::Joint && ts[i + 1].is_punct('='))
      return Angle::None;
    const TokenTree* p = st.prev;
    if (p && last && last->role == Role::Word && !last->lifetime && p->is_ident()) {
      if (p->is_keyword("impl") || p->is_keyword("for")) return Angle::Generic;
      bool keyword = !p->raw && is_rust_keyword(p->text());
      if (!keyword && (is_type_name(p->text()) || (st.prev2 && is_item_keyword(*st.prev2))))
        return Angle::Generic;
    }
    return st.operand ? Angle::None : Angle::Qualified;
  }

  void group(const TokenTree& t, State& st) {
    const TokenStream& inner = *t.stream();
    const Atom* last = st.last >= 0 ? &atoms_[static_cast<size_t>(st.last)] : nullptr;
    switch (t.delim) {
      case Delim::None:
        // Invisible delimiters: the contents, as if written in their place.
        stream(inner, false, st.operand);
        st.last = atoms_.empty() ? -1 : static_cast<long>(atoms_.size() - 1);
        st.operand = true;
        return;
      case Delim::Paren:
      case Delim::Bracket: {
        const bool paren = t.delim == Delim::Paren;
        const bool attr = !paren && last && last->role == Role::Hash;
        const bool repetition = paren && last && last->role == Role::Dollar;
        delimited(st, inner, paren ? '(' : '[',
                  attr    ? Breaks::Never
                  : paren ? Breaks::Paren
                          : Breaks::Bracket,
                  attr);
        st.operand = !attr;
        st.repetition = repetition ? 2 : 0;
        return;
      }
      case Delim::Brace: {
        close_where(st);
        if (inner.empty()) {
          Atom open = atom(Role::Open, "{");
          open.delim = '{';
          push(st, std::move(open));
          Atom close = atom(Role::Close, "}");
          close.delim = '{';
          close.closes_block = true;
          push(st, std::move(close));
        } else if (last && last->role == Role::PathSep) {
          delimited(st, inner, '{', Breaks::Brace, false);  // a use tree
        } else {
          drop_open(st);
          Atom open = atom(Role::Open, "{");
          open.delim = '{';
          open.opens_block = true;
          push(st, std::move(open));
          ++indent_;
          ++depth_;
          newline();
          stream(inner, true, false);
          newline();
          --depth_;
          --indent_;
          Atom close = atom(Role::Close, "}");
          close.delim = '{';
          close.closes_block = true;
          push(st, std::move(close));
        }
        st.operand = true;
        return;
      }
    }
  }

  // A group whose contents stay on the line (unless the line is broken).
  void delimited(State& st, const TokenStream& inner, char delim, Breaks kind, bool attr) {
    static const char kClose[] = {')', ']', '}'};
    const char close_ch = kClose[delim == '(' ? 0 : delim == '[' ? 1 : 2];
    Atom open = atom(Role::Open, std::string(1, delim));
    open.delim = delim;
    push(st, std::move(open));
    size_t g = open_group(kind);
    stream(inner, false, false);
    close_group(g);
    Atom close = atom(Role::Close, std::string(1, close_ch));
    close.delim = delim;
    close.attr_close = attr;
    push(st, std::move(close));
  }

  // A group that the atom just placed opens.
  size_t open_group(Breaks kind) {
    groups_.push_back({kind, atoms_.size() - 1, 0, depth_});
    ++depth_;
    return groups_.size() - 1;
  }

  // Ends group `g` before the next atom.
  void close_group(size_t g) {
    --depth_;
    groups_[g].close = atoms_.size();
  }

  void close_where(State& st) {
    if (st.where < 0) return;
    drop_open(st);
    close_group(static_cast<size_t>(st.where));
    st.where = -1;
  }

  // Generic brackets and closure bars still open at a `;`, a block or the
  // end of a stream were guessed wrong: they are never broken.
  void drop_open(State& st) {
    for (size_t g : st.angles) {
      groups_[g].kind = Breaks::Never;
      close_group(g);
    }
    st.angles.clear();
    if (st.closure >= 0) {
      groups_[static_cast<size_t>(st.closure)].kind = Breaks::Never;
      close_group(static_cast<size_t>(st.closure));
      st.closure = -1;
    }
  }

  static Atom atom(Role role, std::string text) {
    Atom a;
    a.role = role;
    a.cols = columns(text);
    a.text = std::move(text);
    return a;
  }

  bool at_line_start() const { return atoms_.size() == line_begin_; }

  void push(State& st, Atom a) {
    if (at_line_start()) {
      line_indent_ = indent_;
    } else {
      a.space = space_between(atoms_.back(), a);
    }
    a.depth = depth_;
    atoms_.push_back(std::move(a));
    st.last = static_cast<long>(atoms_.size() - 1);
  }

  void newline() {
    if (at_line_start()) return;
    lines_.push_back({line_begin_, atoms_.size(), line_indent_});
    line_begin_ = atoms_.size();
  }

  // ---- second pass: lines to text

  size_t width(size_t b, size_t e) const {
    size_t w = 0;
    for (size_t k = b; k < e; ++k) w += atoms_[k].cols + (k > b && atoms_[k].space);
    return w;
  }

  // Prints atoms [b, e) as lines at `indent`. A line that does not fit is
  // broken at the best place it has: the shallowest one, and among those a
  // where clause, then the `=` of a `let` or `if let`, then a parenthesis,
  // an operator chain, a generic bracket, a bracket and a use-tree brace,
  // the widest of a kind first (the leftmost of equals). The pieces are printed the same way, so a
  // piece that still does not fit is broken again. A line with no place to break stays long.
  void print_line(size_t b, size_t e, size_t indent) {
    if (b >= e) return;
    if (indent * kIndentColumns + width(b, e) <= kMaxColumns) {
      write(b, e, indent);
      return;
    }
    int min_depth = atoms_[b].depth;
    for (size_t k = b; k < e; ++k) min_depth = std::min(min_depth, atoms_[k].depth);

    // Candidates, ranked by (depth, priority, position).
    long best = -1;
    int best_depth = 0, best_priority = 0;
    size_t best_width = 0;
    auto first = std::lower_bound(groups_.begin(), groups_.end(), b,
                                  [](const Group& g, size_t at) { return g.open < at; });
    for (auto it = first; it != groups_.end() && it->open < e; ++it) {
      const Group& g = *it;
      // A group around one atom (`(x)`, `<T>`) gains nothing from breaking.
      if (g.kind == Breaks::Never || g.close <= g.open + 2) continue;
      if (g.kind == Breaks::Where ? g.close > e : g.close >= e) continue;
      int priority = break_priority(g.kind);
      size_t w = width(g.open, g.close);
      if (best < 0 || g.depth < best_depth ||
          (g.depth == best_depth &&
           (priority < best_priority || (priority == best_priority && w > best_width)))) {
        best = it - groups_.begin();
        best_depth = g.depth;
        best_priority = priority;
        best_width = w;
      }
    }
    auto beats_best = [&](int priority) {
      return best < 0 || min_depth < best_depth ||
             (min_depth == best_depth && priority < best_priority);
    };
    long eq = assignment(b, e, min_depth);
    if (eq >= 0 && beats_best(kAssignPriority)) {
      print_assignment(b, e, static_cast<size_t>(eq), indent);
      return;
    }
    std::vector<size_t> ops = chain(b, e, min_depth);
    if (!ops.empty() && beats_best(kChainPriority)) {
      print_chain(b, e, ops, indent);
      return;
    }
    if (best < 0) {
      write(b, e, indent);
      return;
    }
    const Group& g = groups_[static_cast<size_t>(best)];
    if (g.kind == Breaks::Where) {
      print_line(b, g.open, indent);
      write(g.open, g.open + 1, indent);
      size_t tail = g.close;
      // `;` stays on the last predicate's line; a `{` goes on its own.
      size_t items_end = g.close;
      if (tail < e && atoms_[tail].role == Role::Semi) items_end = ++tail;
      print_items(g, g.open + 1, items_end, indent + 1);
      print_line(tail, e, indent);
      return;
    }
    print_line(b, g.open + 1, indent);
    print_items(g, g.open + 1, g.close, indent + 1);
    print_line(g.close, e, indent);
  }

  // The items of group `g` in atoms [b, e), each ended by one of the
  // group's own commas, one a line.
  void print_items(const Group& g, size_t b, size_t e, size_t indent) {
    size_t start = b;
    for (size_t k = b; k < e; ++k) {
      if (atoms_[k].role == Role::Comma && !atoms_[k].tight && atoms_[k].depth == g.depth + 1) {
        print_line(start, k + 1, indent);
        start = k + 1;
      }
    }
    print_line(start, e, indent);
  }

  // The `=` of a line that is a `let` statement or an `if let` or `while
  // let` header, at the line's own depth; -1 when there is none.
  long assignment(size_t b, size_t e, int depth) const {
    size_t k = b;
    while (k < e && (atoms_[k].role == Role::Close || atoms_[k].text == "else")) ++k;
    if (k >= e) return -1;
    bool binding =
        atoms_[k].text == "let" || ((atoms_[k].text == "if" || atoms_[k].text == "while") &&
                                    k + 1 < e && atoms_[k + 1].text == "let");
    if (!binding) return -1;
    for (; k < e; ++k) {
      if (atoms_[k].role == Role::Binary && atoms_[k].text == "=" && atoms_[k].depth == depth)
        return k + 1 < e ? static_cast<long>(k) : -1;
    }
    return -1;
  }

  // The operators at the line's own depth that a long line of operands
  // breaks before: its `||`, else its `&&`, else its `+` (bounds and sums).
  std::vector<size_t> chain(size_t b, size_t e, int depth) const {
    std::vector<size_t> ops;
    for (std::string_view op : {"||", "&&", "+"}) {
      for (size_t k = b + 1; k < e; ++k) {
        const Atom& a = atoms_[k];
        if (a.role == Role::Binary && a.depth == depth && !a.tight && a.text == op)
          ops.push_back(k);
      }
      if (!ops.empty()) break;
    }
    return ops;
  }

  // The first operand on the line, each operator with the operand after it
  // on a line one level deeper, and a block's brace on a line of its own.
  void print_chain(size_t b, size_t e, const std::vector<size_t>& ops, size_t indent) {
    size_t end = e;
    if (atoms_[e - 1].opens_block && e - 1 > ops.back() + 1) end = e - 1;
    print_line(b, ops[0], indent);
    for (size_t i = 0; i < ops.size(); ++i)
      print_line(ops[i], i + 1 < ops.size() ? ops[i + 1] : end, indent + 1);
    print_line(end, e, indent);
  }

  // `let p =` on one line, the value one level deeper on the next, and the
  // block brace of an `if let` on a line of its own.
  void print_assignment(size_t b, size_t e, size_t eq, size_t indent) {
    print_line(b, eq + 1, indent);
    size_t value_end = e;
    if (atoms_[e - 1].opens_block && e - 1 > eq + 1) value_end = e - 1;
    print_line(eq + 1, value_end, indent + 1);
    print_line(value_end, e, indent);
  }

  void write(size_t b, size_t e, size_t indent) {
    out_.append(indent * kIndentColumns, ' ');
    for (size_t k = b; k < e; ++k) {
      if (k > b && atoms_[k].space) out_ += ' ';
      out_ += atoms_[k].text;
    }
    out_ += '\n';
  }

  std::vector<Atom> atoms_;
  std::vector<Group> groups_;  // in the order of their opening atoms
  std::vector<Line> lines_;
  size_t line_begin_ = 0;
  size_t line_indent_ = 0;
  size_t indent_ = 0;
  int depth_ = 0;
  std::string out_;
};

}  // namespace

std::string pretty(const tok::TokenStream& ts) {
  Layout layout;
  layout.top(ts);
  return layout.print();
}

}  // namespace kestrel::tools
