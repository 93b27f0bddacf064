// Renaming `self` to `__self` in a method body, in the syntax tree and in
// the raw tokens of macro invocations.
#include "replace_self.hpp"

#include <utility>
#include <vector>

#include "error.hpp"
#include "receiver.hpp"
#include "syntax/tree.hpp"

// File-local helpers live in their own namespace: the crate's build script
// may compile several source files as one unit.
namespace kestrel::replace_self_detail {
namespace {

using tok::TokenStream;
using tok::TokenTree;

bool is_self(const TokenTree& t) { return t.is_keyword("self"); }

// Whether some identifier `self` stands anywhere in the stream. Checked
// first so that a stream without one is neither copied nor rebuilt. Groups
// wait on an explicit stack: no nesting depth can exhaust the call stack.
bool mentions_self(const TokenStream& tokens) {
  std::vector<const TokenStream*> pending;
  for (const TokenStream* ts = &tokens;;) {
    for (const TokenTree& t : *ts) {
      if (is_self(t)) return true;
      if (t.is_group()) pending.push_back(t.stream.get());
    }
    if (pending.empty()) return false;
    ts = pending.back();
    pending.pop_back();
  }
}

// One stream being renamed: where it comes from, the next tree to copy,
// the trees copied so far and whether one of them was renamed; `group` is
// the group whose contents it is (null for the outermost stream).
struct RenameFrame {
  const TokenStream* from;
  size_t next;
  std::vector<TokenTree> out;
  bool modified;
  const TokenTree* group;
};

// The trees of `tokens`, renamed, every group rebuilt around its (renamed)
// contents with the old group's span. Sets `modified` when something was
// renamed. Nested groups are handled from an explicit stack of frames, not
// by recursion, for the same reason as above.
std::vector<TokenTree> rename(const TokenStream& tokens, bool& modified) {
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
      // A group built by the compiler interface has one span for itself
      // and both delimiters; the rebuilt group looks the same.
      tok::StreamPtr contents =
          done.modified ? std::make_shared<const TokenStream>(std::move(done.out)) : g.stream;
      RenameFrame& parent = stack.back();
      parent.out.push_back(TokenTree::group(g.delim, std::move(contents), g.span, g.span, g.span));
      parent.modified = parent.modified || done.modified;
      continue;
    }
    const TokenTree& t = (*top.from)[top.next++];
    if (t.is_group()) {
      stack.push_back(RenameFrame{t.stream.get(), 0, {}, false, &t});  // `top` is invalid
      stack.back().out.reserve(t.stream->size());
    } else if (is_self(t)) {
      top.out.push_back(TokenTree::ident("__self", t.span));
      top.modified = true;
    } else {
      top.out.push_back(t);
    }
  }
}

}  // namespace
}  // namespace kestrel::replace_self_detail

namespace kestrel {

bool prepend_underscore_to_self(syntax::Ident& ident) {
  if (!ident.is("self")) return false;
  ident = syntax::Ident("__self", ident.span);
  return true;
}

bool ReplaceSelf::visit_token_stream(tok::TokenStream& tokens) {
  using namespace replace_self_detail;
  if (!mentions_self(tokens)) return false;
  bool modified = false;
  std::vector<tok::TokenTree> out = rename(tokens, modified);
  if (modified) tokens = tok::TokenStream(std::move(out));
  return modified;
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
// left as written. The macro's path is not walked.
void ReplaceSelf::visit_macro(syntax::Macro& mac) {
  if (contains_fn(mac.tokens)) return;
  visit_token_stream(mac.tokens);
}

}  // namespace kestrel
