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
// first so that a stream without one is neither copied nor rebuilt.
bool mentions_self(const TokenStream& tokens) {
  for (const TokenTree& t : tokens) {
    if (is_self(t)) return true;
    if (t.is_group() && mentions_self(*t.stream)) return true;
  }
  return false;
}

// Appends the trees of `tokens` to `out`, renamed, every group rebuilt
// around its (renamed) contents with the old group's span. Sets `modified`
// when something was renamed; never clears it.
void rename_into(const TokenStream& tokens, bool& modified, std::vector<TokenTree>& out) {
  out.reserve(out.size() + tokens.size());
  for (const TokenTree& t : tokens) {
    if (t.is_group()) {
      std::vector<TokenTree> inner;
      bool inner_modified = false;
      rename_into(*t.stream, inner_modified, inner);
      // A group built by the compiler interface has one span for itself
      // and both delimiters; the rebuilt group looks the same.
      tok::StreamPtr contents =
          inner_modified ? std::make_shared<const TokenStream>(std::move(inner)) : t.stream;
      out.push_back(TokenTree::group(t.delim, std::move(contents), t.span, t.span, t.span));
      modified = modified || inner_modified;
    } else if (is_self(t)) {
      out.push_back(TokenTree::ident("__self", t.span));
      modified = true;
    } else {
      out.push_back(t);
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
  std::vector<tok::TokenTree> out;
  bool modified = false;
  rename_into(tokens, modified, out);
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
