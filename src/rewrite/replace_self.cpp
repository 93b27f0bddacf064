// Renaming `self` in a method body, in the syntax tree and in the raw
// tokens of macro invocations.
#include "rewrite/replace_self.hpp"

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "rewrite/format_string.hpp"
#include "syntax/tree.hpp"

// File-local helpers live in their own namespace: the crate's build script
// may compile several source files as one unit.
namespace kestrel::replace_self_detail {
namespace {

using tok::Delim;
using tok::Spacing;
using tok::Span;
using tok::Text;
using tok::TokenStream;
using tok::TokenTree;

constexpr std::string_view kBaseName = "__self";
constexpr size_t kNameRoom = 16;  // `__self` and up to 10 digits

bool is_self(const TokenTree& t) { return t.is_keyword("self"); }

// The index a receiver name would have: 0 for `__self`, i for `__self<i>`
// (no leading zero), -1 for any other identifier.
long receiver_name_index(std::string_view ident) {
  if (ident.size() < kBaseName.size() || ident.substr(0, kBaseName.size()) != kBaseName) return -1;
  const std::string_view digits = ident.substr(kBaseName.size());
  if (digits.empty()) return 0;
  if (digits.size() > 9 || digits[0] == '0') return -1;
  long n = 0;
  for (char ch : digits) {
    if (ch < '0' || ch > '9') return -1;
    n = n * 10 + (ch - '0');
  }
  return n;
}

// The standard formatting macros, known by the last segment of their path,
// and how many expressions come before the format string: the destination
// of `write!`, the condition of `assert!`, the operands of `assert_eq!`.
struct FormatMacro {
  const char* name;
  int leading;
};
constexpr FormatMacro kFormatMacros[] = {
    {"format", 0},        {"format_args", 0},     {"print", 0},
    {"println", 0},       {"eprint", 0},          {"eprintln", 0},
    {"panic", 0},         {"unreachable", 0},     {"todo", 0},
    {"unimplemented", 0}, {"write", 1},           {"writeln", 1},
    {"assert", 1},        {"debug_assert", 1},    {"assert_eq", 2},
    {"assert_ne", 2},     {"debug_assert_eq", 2}, {"debug_assert_ne", 2},
};

// The number of expressions before the format string when `name` is one of
// the formatting macros, else -1.
int format_macro_leading(std::string_view name) {
  for (const FormatMacro& m : kFormatMacros) {
    if (name == m.name) return m.leading;
  }
  return -1;
}

// The macros whose format string, when it is their only argument, is the
// panic message as written in editions before 2021 (and a format string
// from 2021 on).
bool lone_string_is_literal_before_2021(std::string_view name) {
  return name == "panic" || name == "unreachable" || name == "assert" || name == "debug_assert";
}

// Whether the arguments of the macro `name!` have rules of their own.
bool has_own_rules(std::string_view name) {
  return name == "stringify" || format_macro_leading(name) >= 0;
}

// `::` at position `i`: a joint `:` and a `:`.
bool colons_at(const TokenStream& tokens, size_t i) {
  return i + 1 < tokens.size() && tokens[i].is_punct(':') && tokens[i].spacing == Spacing::Joint &&
         tokens[i + 1].is_punct(':');
}

// The format string of a formatting macro: a string literal, or one that a
// `macro_rules!` fragment handed over in an invisible group.
const TokenTree* format_literal(const TokenTree* t) {
  if (t && t->is_group(Delim::None) && t->stream()->size() == 1) t = &(*t->stream())[0];
  return t && t->is_literal() ? t : nullptr;
}

// What the arguments of one formatting macro invocation hold.
struct FormatArgs {
  Span literal_span;
  std::optional<FormatRefs> refs;  // nothing for a format string left as written
  size_t args = 0;                 // arguments after the format string, named ones too
  std::vector<size_t> self_names;  // positions of named arguments called `self`
};

// Reads the arguments the way `format_args!` does: `leading` expressions,
// the format string, then `expr` or `name = expr`, separated by commas.
// Nothing when they do not read that way (a format string that is not a
// literal, a `$(...)*` repetition of a macro definition).
std::optional<FormatArgs> read_format_args(int leading, const TokenStream& tokens) {
  using namespace syntax;
  try {
    ParseState state;
    Cursor c(tokens, Span::call_site(), &state);
    for (int i = 0; i < leading; ++i) {
      parse_expr(c);
      c.expect_punct(",");
    }
    const TokenTree* lit = format_literal(c.peek());
    if (!lit) return std::nullopt;
    c.next();
    FormatArgs out;
    out.literal_span = lit->span;
    out.refs = scan_format_string(lit->text());
    while (!c.eof()) {
      c.expect_punct(",");
      if (c.eof()) break;
      if (c.peek_any_ident() && c.peek_punct("=", 1) && !c.peek_punct("==", 1) &&
          !c.peek_punct("=>", 1)) {
        if (is_self(*c.peek())) out.self_names.push_back(c.pos());
        c.next();
        c.next();
      }
      if (c.peek_punct("$") && c.peek_any_ident(1)) {
        // `$x` in a `macro_rules!` rule: one argument once expanded.
        c.next();
        c.next();
      } else {
        parse_expr(c);
      }
      ++out.args;
    }
    return out;
  } catch (const Error&) {
    return std::nullopt;
  }
}

// The index past the expression that `tokens` holds when they are one
// expression and at most a trailing comma (an assertion's condition
// without a message); nothing otherwise.
std::optional<size_t> condition_end(const TokenStream& tokens) {
  try {
    syntax::ParseState state;
    syntax::Cursor c(tokens, Span::call_site(), &state);
    syntax::parse_expr(c);
    const size_t end = c.pos();
    if (c.peek_punct(",")) c.next();
    if (!c.eof()) return std::nullopt;
    return end;
  } catch (const Error&) {
    return std::nullopt;
  }
}

// A copy of `group` around new contents, with the old delimiter and span.
// A group built by the compiler interface has one span for itself and both
// delimiters; the rebuilt group looks the same.
TokenTree regroup(const TokenTree& group, tok::StreamPtr contents) {
  return TokenTree::group(group.delim, std::move(contents), group.span, group.span, group.span);
}

// Macros with rules of their own (formatting macros, `assert!`, ...) nested
// in one another's arguments deeper than this are renamed as plain tokens:
// their arguments are read by a recursive call, and no input may exhaust
// the call stack.
constexpr int kMaxFormatDepth = 64;

// One walk's renaming of macro tokens, to the receiver's name.
class TokenRenamer {
 public:
  explicit TokenRenamer(ReceiverName& name) : name_(name) {}

  // Renames in place; a stream in which nothing was renamed is left as it
  // was. Returns whether anything was renamed.
  bool rename_stream(TokenStream& tokens, int depth);

  // The arguments of the macro `name!(tokens)`, renamed in place by the
  // rules of that macro. Returns whether anything changed.
  bool rename_macro_args(std::string_view name, TokenStream& tokens, int depth);

 private:
  TokenTree renamed(Span span) const { return TokenTree::ident(name_.text(), span); }
  TokenTree receiver_in_2021_only(Span at) const;
  bool scan(const TokenStream& tokens);
  TokenStream rename(const TokenStream& tokens, bool& modified, int depth);
  bool rename_format_args(std::string_view name, int leading, TokenStream& tokens, int depth);
  bool add_assert_message(TokenStream& tokens, size_t end, int depth);

  ReceiverName& name_;
};

// Notes every identifier of the stream that a receiver name could clash
// with, and tells whether some identifier `self` stands anywhere in it, or
// some literal whose text holds `self` (it may be a format string naming
// it). Checked first so that a stream without one is neither copied nor
// rebuilt. Groups wait on an explicit stack: no nesting depth can exhaust
// the call stack.
bool TokenRenamer::scan(const TokenStream& tokens) {
  bool found = false;
  std::vector<const TokenStream*> pending;
  for (const TokenStream* ts = &tokens;;) {
    for (const TokenTree& t : *ts) {
      if (is_self(t)) {
        found = true;
      } else if (t.is_ident()) {
        name_.note(t.text());
      } else if (t.is_literal()) {
        found = found || t.text().view().find("self") != std::string::npos;
      } else if (t.is_group()) {
        pending.push_back(t.stream());
      }
    }
    if (pending.empty()) return found;
    ts = pending.back();
    pending.pop_back();
  }
}

// Renames in the arguments of a formatting macro, as in any macro, except
// that the name of a named argument `self = ...` stays `self`. A format
// string that names `self` gets the named argument `self = __self` after
// the others, so that it means the renamed receiver and not the receiver
// moved into it. Left out when
// the user passes a `self` of their own, or when the placeholders take more
// arguments by position than there are (the compiler's error then stays as
// it is). Returns whether anything changed.
bool TokenRenamer::rename_format_args(std::string_view name, int leading, TokenStream& tokens,
                                      int depth) {
  if (!scan(tokens)) return false;
  const std::optional<FormatArgs> fmt = read_format_args(leading, tokens);
  if (!fmt) {
    if (name == "assert" || name == "debug_assert") {
      if (const std::optional<size_t> end = condition_end(tokens)) {
        return add_assert_message(tokens, *end, depth);
      }
    }
    return rename_stream(tokens, depth);
  }
  std::vector<TokenTree> names;
  for (size_t pos : fmt->self_names) names.push_back(tokens[pos]);
  bool modified = rename_stream(tokens, depth);
  for (size_t k = 0; k < names.size(); ++k) tokens[fmt->self_names[k]] = std::move(names[k]);
  const FormatRefs* refs = fmt->refs ? &*fmt->refs : nullptr;
  if (!refs || !refs->names_self || !fmt->self_names.empty() || refs->positional > fmt->args) {
    return modified;
  }
  // The added tokens stand for the placeholder, so they are located at the
  // format string: an error about the receiver's formatting points there.
  const Span at = fmt->literal_span;
  if (!tokens.empty() && !tokens.back().is_punct(',')) {
    tokens.push(TokenTree::punct(',', Spacing::Alone, at));
  }
  tokens.push(TokenTree::ident("self", at));
  tokens.push(TokenTree::punct('=', Spacing::Alone, at));
  if (fmt->args == 0 && lone_string_is_literal_before_2021(name)) {
    tokens.push(receiver_in_2021_only(at));
  } else {
    tokens.push(renamed(at));
  }
  return true;
}

// `{ macro_rules! __kestrel_edition { ($p:pat) => { RECEIVER }; ($($t:tt)*)
// => { ::core::compile_error!("...") }; } __kestrel_edition!(_ | _) }`,
// every token at `at`, the user's format string: the receiver where the
// string's edition (that of its crate) is 2021 or later, whose `pat`
// fragment takes `_ | _`, and an error in older editions, which read a
// lone string as the message itself and never as naming the receiver.
TokenTree TokenRenamer::receiver_in_2021_only(Span at) const {
  auto ident = [&](TokenStream& out, const char* text) { out.push(TokenTree::ident(text, at)); };
  auto punct = [&](TokenStream& out, char ch, Spacing sp = Spacing::Alone) {
    out.push(TokenTree::punct(ch, sp, at));
  };
  auto group = [&](TokenStream& out, Delim d, TokenStream inner) {
    out.push(TokenTree::group(d, std::move(inner), at));
  };
  TokenStream rules;
  {
    TokenStream matcher;
    punct(matcher, '$');
    ident(matcher, "p");
    punct(matcher, ':');
    ident(matcher, "pat");
    group(rules, Delim::Paren, std::move(matcher));
    punct(rules, '=', Spacing::Joint);
    punct(rules, '>');
    TokenStream body;
    body.push(renamed(at));
    group(rules, Delim::Brace, std::move(body));
    punct(rules, ';');
  }
  {
    TokenStream any;
    punct(any, '$');
    ident(any, "t");
    punct(any, ':');
    ident(any, "tt");
    TokenStream repeat;
    punct(repeat, '$');
    group(repeat, Delim::Paren, std::move(any));
    punct(repeat, '*');
    group(rules, Delim::Paren, std::move(repeat));
    punct(rules, '=', Spacing::Joint);
    punct(rules, '>');
    TokenStream body;
    for (const char* seg : {"core", "compile_error"}) {
      punct(body, ':', Spacing::Joint);
      punct(body, ':');
      ident(body, seg);
    }
    punct(body, '!');
    TokenStream message;
    message.push(TokenTree::literal(
        "\"before edition 2021 a lone panic string is the message as written and names no "
        "argument; `#[kestrel]` cannot keep that with the receiver moved into the future: pass "
        "it as an argument (`\\\"{}\\\", self`)\"",
        at));
    group(body, Delim::Paren, std::move(message));
    group(rules, Delim::Brace, std::move(body));
    punct(rules, ';');
  }
  TokenStream block;
  ident(block, "macro_rules");
  punct(block, '!');
  ident(block, "__kestrel_edition");
  group(block, Delim::Brace, std::move(rules));
  ident(block, "__kestrel_edition");
  punct(block, '!');
  TokenStream probe;
  ident(probe, "_");
  punct(probe, '|');
  ident(probe, "_");
  group(block, Delim::Paren, std::move(probe));
  return TokenTree::group(Delim::Brace, std::move(block), at);
}

// `assert!(COND)` (a trailing comma allowed, `end` the index past COND)
// whose condition names `self`:
// the message the macro makes from its condition would show the renamed
// receiver, so the condition is renamed and the message is given as the
// macro would have written it for the tokens as written:
// `assert!(RENAMED, "{}", ::core::concat!("assertion failed: ",
// ::core::stringify!(COND)))`, every added token at the condition's first
// token. An assertion with a message of its own is renamed as usual.
bool TokenRenamer::add_assert_message(TokenStream& tokens, size_t end, int depth) {
  TokenStream cond;
  cond.reserve(end);
  for (size_t i = 0; i < end; ++i) cond.push(tokens[i]);
  TokenStream renamed_cond = cond;
  if (!rename_stream(renamed_cond, depth)) return false;
  const Span at = cond.empty() ? Span::call_site() : cond[0].span;
  auto push_path = [&](TokenStream& out, const char* last) {
    for (const char* seg : {"core", last}) {
      out.push(TokenTree::punct(':', Spacing::Joint, at));
      out.push(TokenTree::punct(':', Spacing::Alone, at));
      out.push(TokenTree::ident(seg, at));
    }
    out.push(TokenTree::punct('!', Spacing::Alone, at));
  };
  TokenStream stringify;
  push_path(stringify, "stringify");
  stringify.push(TokenTree::group(Delim::Paren, std::move(cond), at));
  TokenStream concat_args;
  concat_args.push(TokenTree::literal("\"assertion failed: \"", at));
  concat_args.push(TokenTree::punct(',', Spacing::Alone, at));
  concat_args.append(stringify);
  TokenStream out = std::move(renamed_cond);
  out.push(TokenTree::punct(',', Spacing::Alone, at));
  out.push(TokenTree::literal("\"{}\"", at));
  out.push(TokenTree::punct(',', Spacing::Alone, at));
  push_path(out, "concat");
  out.push(TokenTree::group(Delim::Paren, std::move(concat_args), at));
  tokens = std::move(out);
  return true;
}

bool TokenRenamer::rename_macro_args(std::string_view name, TokenStream& tokens, int depth) {
  if (name == "stringify") {
    scan(tokens);
    return false;
  }
  if (depth >= kMaxFormatDepth) return rename_stream(tokens, depth);
  const int leading = format_macro_leading(name);
  if (leading >= 0) return rename_format_args(name, leading, tokens, depth + 1);
  return rename_stream(tokens, depth + 1);
}

// One stream being renamed: where it comes from, the next tree to copy,
// the trees copied so far and whether one of them was renamed; `group` is
// the group whose contents it is (null for the outermost stream), and
// `keep_self` says that a bare `self` there is no value (a use tree
// `::{self, ...}`, a visibility `pub(self)`).
struct RenameFrame {
  const TokenStream* from;
  size_t next;
  TokenStream out;
  bool modified;
  const TokenTree* group;
  bool keep_self;
};

// The index of the tree that ends the `fn` item starting at `i` (its body
// or its `;`), or the last index. A `fn` followed by a name starts an item;
// `fn(u8) -> u8` is a pointer type, which is not.
size_t fn_item_end(const TokenStream& tokens, size_t i) {
  size_t j = i + 2;
  while (j < tokens.size() && !tokens[j].is_group(Delim::Brace) && !tokens[j].is_punct(';')) ++j;
  return j < tokens.size() ? j : tokens.size() - 1;
}

// The trees of `tokens`, renamed, every group rebuilt around its (renamed)
// contents with the old group's span. Sets `modified` when something was
// renamed. Nested groups are handled from an explicit stack of frames, not
// by recursion, so that no nesting depth can exhaust the call stack.
TokenStream TokenRenamer::rename(const TokenStream& tokens, bool& modified, int depth) {
  std::vector<RenameFrame> stack;
  stack.push_back(RenameFrame{&tokens, 0, {}, false, nullptr, false});
  stack.back().out.reserve(tokens.size());
  for (;;) {
    RenameFrame& top = stack.back();
    const TokenStream& from = *top.from;
    if (top.next == from.size()) {
      if (stack.size() == 1) {
        modified = top.modified;
        return std::move(top.out);
      }
      RenameFrame done = std::move(top);
      stack.pop_back();
      const TokenTree& g = *done.group;
      RenameFrame& parent = stack.back();
      parent.out.push(regroup(g, done.modified ? make_stream(std::move(done.out)) : g.stream()));
      parent.modified = parent.modified || done.modified;
      continue;
    }
    const size_t i = top.next++;
    const TokenTree& t = from[i];
    if (depth < kMaxFormatDepth && t.is_ident() && i + 2 < from.size() &&
        from[i + 1].is_punct('!') && from[i + 2].is_group() && from[i + 2].delim != Delim::None &&
        has_own_rules(t.text())) {
      // `name!(...)` among the tokens, inside another macro's arguments or
      // a `macro_rules!` rule: renamed by that macro's rules.
      const TokenTree& group = from[i + 2];
      TokenStream args = *group.stream();
      const bool args_modified = rename_macro_args(t.text(), args, depth);
      top.out.push(t);
      top.out.push(from[i + 1]);
      top.out.push(args_modified ? regroup(group, make_stream(std::move(args))) : group);
      top.modified = top.modified || args_modified;
      top.next = i + 3;
    } else if (t.is_keyword("fn") && i + 1 < from.size() && from[i + 1].is_ident()) {
      // A nested function binds its own `self`, if any: copied as written.
      const size_t end = fn_item_end(from, i);
      for (size_t k = i; k <= end; ++k) top.out.push(from[k]);
      top.next = end + 1;
    } else if (t.is_group()) {
      const bool keep_self = (t.delim == Delim::Brace && i >= 2 && colons_at(from, i - 2)) ||
                             (t.delim == Delim::Paren && i >= 1 && from[i - 1].is_keyword("pub"));
      stack.push_back(RenameFrame{t.stream(), 0, {}, false, &t, keep_self});  // `top` is invalid
      stack.back().out.reserve(t.stream()->size());
    } else if (is_self(t) && !top.keep_self && !colons_at(from, i + 1)) {
      top.out.push(renamed(t.span));
      top.modified = true;
    } else {
      if (t.is_ident()) name_.note(t.text());
      top.out.push(t);
    }
  }
}

bool TokenRenamer::rename_stream(TokenStream& tokens, int depth) {
  if (!scan(tokens)) return false;
  bool modified = false;
  TokenStream out = rename(tokens, modified, depth);
  if (modified) tokens = std::move(out);
  return modified;
}

// Notes the identifiers an argument pattern binds.
class NoteBindings : public syntax::Visit {
 public:
  explicit NoteBindings(ReceiverName& name) : name_(name) {}
  void visit_ident(const syntax::Ident& ident) override { name_.note(ident.text); }

 private:
  ReceiverName& name_;
};

}  // namespace
}  // namespace kestrel::replace_self_detail

namespace kestrel {

ReceiverName::ReceiverName() {
  using replace_self_detail::kBaseName;
  bytes_ = static_cast<uint8_t*>(Arena::current().allocate(4 + replace_self_detail::kNameRoom, 4));
  std::memset(bytes_, 0, 4);
  bytes_[0] = static_cast<uint8_t>(kBaseName.size());
  std::memcpy(bytes_ + 4, kBaseName.data(), kBaseName.size());
}

void ReceiverName::note(std::string_view ident) {
  const long index = replace_self_detail::receiver_name_index(ident);
  if (index < 0) return;
  // A method cannot use more names than it has identifiers: the first
  // unused index is never past their count.
  if (static_cast<size_t>(index) >= used_.size()) {
    if (index > 100000) return;
    used_.resize(index + 1);
  }
  used_[index] = true;
}

void ReceiverName::settle() {
  size_t index = 0;
  while (index < used_.size() && used_[index]) ++index;
  std::string text(replace_self_detail::kBaseName);
  if (index > 0) text += std::to_string(index);
  bytes_[0] = static_cast<uint8_t>(text.size());
  std::memcpy(bytes_ + 4, text.data(), text.size());
}

bool prepend_underscore_to_self(syntax::Ident& ident) {
  if (!ident.is("self")) return false;
  ident = syntax::Ident("__self", ident.span);
  return true;
}

void ReplaceSelf::note_signature(const syntax::Signature& sig) {
  replace_self_detail::NoteBindings note(name_);
  for (const syntax::P<syntax::FnArg>& arg : sig.inputs) {
    if (const auto* typed = syntax::node_as<syntax::FnArgTyped>(*arg)) note.visit_pat(*typed->pat);
  }
}

bool ReplaceSelf::visit_token_stream(tok::TokenStream& tokens) {
  return replace_self_detail::TokenRenamer(name_).rename_stream(tokens, 0);
}

void ReplaceSelf::visit_ident(syntax::Ident& ident) {
  if (ident.is("self")) {
    ident = syntax::Ident(name_.text(), ident.span);
  } else {
    name_.note(ident.text);
  }
}

// Only a one-segment path can be the value `self`; in a longer path `self`
// is the module keyword (`self::f`) and is kept. The generic arguments of
// every segment are walked: the types and expressions inside them are
// ordinary syntax of the body.
void ReplaceSelf::visit_path(syntax::Path& path) {
  if (path.segments.size() == 1) visit_ident(path.segments[0].ident);
  for (syntax::PathSegment& seg : path.segments) visit_path_arguments(seg.arguments);
}

// A pattern cannot bind `self` (`|self| 1`, read as a path pattern): kept,
// so that the compiler says so rather than taking it for a binding of the
// renamed name.
void ReplaceSelf::visit_pat_ident(syntax::PatIdent& pat) {
  name_.note(pat.ident.text);
  if (pat.subpat) visit_pat(pat.subpat);
}
void ReplaceSelf::visit_pat_path(syntax::PatPath& pat) {
  if (!pat.qself && pat.path.is_ident("self")) return;
  syntax::walk_pat_path(*this, pat);
}

// Nested items have their own scope, where `self` is not the receiver.
// `macro_rules!` definitions and `select!`-style item macros are the
// exception: their tokens expand among the body's statements.
void ReplaceSelf::visit_item(syntax::P<syntax::Item>& item) {
  auto* mac = syntax::node_as<syntax::ItemMacro>(*item);
  if (!mac) return;
  const syntax::Path& path = mac->mac.path;
  if (path.segments.empty()) throw InternalError{"ReplaceSelf: a macro path without segments"};
  if (path.is_ident("macro_rules") || path.segments.items.back().ident.is("select")) {
    visit_macro(mac->mac);
  }
}

// The macro's path is not walked; its last segment, raw or not, tells a
// macro whose arguments have rules of their own (formatting macros, those
// that show their tokens as text).
void ReplaceSelf::visit_macro(syntax::Macro& mac) {
  const syntax::Path& path = mac.path;
  if (path.segments.empty()) throw InternalError{"ReplaceSelf: a macro path without segments"};
  replace_self_detail::TokenRenamer(name_).rename_macro_args(path.segments.items.back().ident.text,
                                                             mac.tokens, 0);
}

}  // namespace kestrel
