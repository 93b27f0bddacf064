// Renaming `self` to `__self` in a method body, in the syntax tree and in
// the raw tokens of macro invocations.
#include "rewrite/self_rename.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "rewrite/format_string.hpp"
#include "rewrite/self_detect.hpp"
#include "syntax/tree.hpp"

// File-local helpers live in their own namespace: the crate's build script
// may compile several source files as one unit.
namespace kestrel::replace_self_detail {
namespace {

using tok::Delim;
using tok::Spacing;
using tok::Span;
using tok::TokenStream;
using tok::TokenTree;

bool is_self(const TokenTree& t) { return t.is_keyword("self"); }

// The renamed receiver: resolved at the mixed site, so that only the
// generated binding `let __self = self;` can be what it names and a local
// `__self` of the user's keeps meaning itself; located at the user's
// `self`, which errors point at.
TokenTree renamed_self(Span self_span) {
  return TokenTree::ident("__self", self_span.mixed_site_at());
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

// `name ! (...)` at position `i` of a token stream, `name` a formatting
// macro: its number of leading expressions, else -1.
int format_invocation_at(const TokenStream& tokens, size_t i) {
  if (i + 2 >= tokens.size()) return -1;
  const TokenTree& name = tokens[i];
  if (!name.is_ident() || name.raw || !tokens[i + 1].is_punct('!') || !tokens[i + 2].is_group() ||
      tokens[i + 2].delim == Delim::None) {
    return -1;
  }
  return format_macro_leading(name.text());
}

// Whether some identifier `self` stands anywhere in the stream, or some
// literal whose text holds `self` (it may be a format string naming it).
// Checked first so that a stream without one is neither copied nor rebuilt.
// Groups wait on an explicit stack: no nesting depth can exhaust the call
// stack.
bool mentions_self(const TokenStream& tokens) {
  std::vector<const TokenStream*> pending;
  for (const TokenStream* ts = &tokens;;) {
    for (const TokenTree& t : *ts) {
      if (is_self(t)) return true;
      if (t.is_literal() && t.text().view().find("self") != std::string::npos) return true;
      if (t.is_group()) pending.push_back(t.stream());
    }
    if (pending.empty()) return false;
    ts = pending.back();
    pending.pop_back();
  }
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

bool rename_stream(TokenStream& tokens, int format_depth);

// Renames in the arguments of a formatting macro, as in any macro, except
// that the name of a named argument `self = ...` stays `self`. A format
// string that names `self` gets the named argument `self = __self` after
// the others, so that it means the renamed receiver and not the receiver
// moved into it. Left out when the user passes a `self` of their own, or
// when the placeholders take more arguments by position than there are
// (the compiler's error then stays as it is). Returns whether anything
// changed.
bool rename_format_args(int leading, TokenStream& tokens, int format_depth) {
  if (!mentions_self(tokens)) return false;
  const std::optional<FormatArgs> fmt = read_format_args(leading, tokens);
  if (!fmt) return rename_stream(tokens, format_depth);
  std::vector<TokenTree> names;
  for (size_t pos : fmt->self_names) names.push_back(tokens[pos]);
  bool modified = rename_stream(tokens, format_depth);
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
  tokens.push(renamed_self(at));
  return true;
}

// A copy of `group` around new contents, with the old delimiter and span.
// A group built by the compiler interface has one span for itself and both
// delimiters; the rebuilt group looks the same.
TokenTree regroup(const TokenTree& group, tok::StreamPtr contents) {
  return TokenTree::group(group.delim, std::move(contents), group.span, group.span, group.span);
}

// Formatting macros nested in one another's arguments deeper than this are
// renamed as plain tokens: their format strings are read by a recursive
// call, and no input may exhaust the call stack.
constexpr int kMaxFormatDepth = 64;

// One stream being renamed: where it comes from, the next tree to copy,
// the trees copied so far and whether one of them was renamed; `group` is
// the group whose contents it is (null for the outermost stream).
struct RenameFrame {
  const TokenStream* from;
  size_t next;
  TokenStream out;
  bool modified;
  const TokenTree* group;
};

// The trees of `tokens`, renamed, every group rebuilt around its (renamed)
// contents with the old group's span. Sets `modified` when something was
// renamed. Nested groups are handled from an explicit stack of frames, not
// by recursion, so that no nesting depth can exhaust the call stack.
TokenStream rename(const TokenStream& tokens, bool& modified, int format_depth) {
  std::vector<RenameFrame> stack;
  stack.push_back(RenameFrame{&tokens, 0, {}, false, nullptr});
  stack.back().out.reserve(tokens.size());
  for (;;) {
    RenameFrame& top = stack.back();
    if (top.next == top.from->size()) {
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
    const TokenTree& t = (*top.from)[i];
    const int leading = format_depth < kMaxFormatDepth ? format_invocation_at(*top.from, i) : -1;
    if (leading >= 0) {
      // `format!(...)` among the tokens, inside another macro's arguments
      // or a `macro_rules!` rule: its format string is looked at as well.
      const TokenTree& group = (*top.from)[i + 2];
      TokenStream args = *group.stream();
      const bool args_modified = rename_format_args(leading, args, format_depth + 1);
      top.out.push(t);
      top.out.push((*top.from)[i + 1]);
      top.out.push(args_modified ? regroup(group, make_stream(std::move(args))) : group);
      top.modified = top.modified || args_modified;
      top.next = i + 3;
    } else if (t.is_group()) {
      stack.push_back(RenameFrame{t.stream(), 0, {}, false, &t});  // `top` is invalid
      stack.back().out.reserve(t.stream()->size());
    } else if (is_self(t)) {
      top.out.push(renamed_self(t.span));
      top.modified = true;
    } else {
      top.out.push(t);
    }
  }
}

// Renames in place; a stream in which nothing was renamed is left as it
// was. Returns whether anything was renamed.
bool rename_stream(TokenStream& tokens, int format_depth) {
  if (!mentions_self(tokens)) return false;
  bool modified = false;
  TokenStream out = rename(tokens, modified, format_depth);
  if (modified) tokens = std::move(out);
  return modified;
}

}  // namespace
}  // namespace kestrel::replace_self_detail

namespace kestrel {

bool prepend_underscore_to_self(syntax::Ident& ident) {
  if (!ident.is("self")) return false;
  ident = syntax::Ident("__self", ident.span.mixed_site_at());
  return true;
}

bool ReplaceSelf::visit_token_stream(tok::TokenStream& tokens) {
  return replace_self_detail::rename_stream(tokens, 0);
}

void ReplaceSelf::visit_ident(syntax::Ident& ident) { prepend_underscore_to_self(ident); }

// Only a one-segment path can be the value `self`; in a longer path `self`
// is the module keyword (`self::f`) and is kept. The generic arguments of
// every segment are walked: the types and expressions inside them are
// ordinary syntax of the body.
void ReplaceSelf::visit_path(syntax::Path& path) {
  if (path.segments.size() == 1) prepend_underscore_to_self(path.segments[0].ident);
  for (syntax::PathSegment& seg : path.segments) visit_path_arguments(seg.arguments);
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

// A macro whose tokens define a function may bind its own `self`; it is
// left as written. The macro's path is not walked; its last segment tells
// a formatting macro, whose format string may name `self`.
void ReplaceSelf::visit_macro(syntax::Macro& mac) {
  using namespace replace_self_detail;
  if (contains_fn(mac.tokens)) return;
  const syntax::Path& path = mac.path;
  if (path.segments.empty()) throw InternalError{"ReplaceSelf: a macro path without segments"};
  const syntax::Ident& last = path.segments.items.back().ident;
  const int leading = last.raw ? -1 : format_macro_leading(last.text);
  if (leading >= 0) {
    rename_format_args(leading, mac.tokens, 0);
  } else {
    visit_token_stream(mac.tokens);
  }
}

}  // namespace kestrel
