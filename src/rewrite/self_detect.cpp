// Self-reference detection and `mut` binding detection.
#include "rewrite/self_detect.hpp"

#include <vector>

#include "syntax/tree.hpp"

namespace kestrel {

// File-local helpers live in a namespace of their own: build.rs may
// compile several source files as one unit.
namespace receiver_detail {
namespace {

using namespace kestrel::syntax;

// Whether some identifier of `tokens`, at any group depth, is `word`.
// Punctuation and literals never match (`"fn"` is a literal). Groups wait
// on an explicit stack, so that no nesting depth can exhaust the call
// stack; the answer does not depend on the order of the search.
bool has_ident(const tok::TokenStream& tokens, const char* word) {
  std::vector<const tok::TokenStream*> pending;
  for (const tok::TokenStream* ts = &tokens;;) {
    for (const tok::TokenTree& tt : *ts) {
      if (tt.is_keyword(word)) return true;
      if (tt.is_group()) pending.push_back(tt.stream());
    }
    if (pending.empty()) return false;
    ts = pending.back();
    pending.pop_back();
  }
}

bool starts_with_self_type(const Path& path) {
  return !path.segments.empty() && path.segments[0].ident.is("Self");
}

// Sets `found` once the walked code refers to the implementing type: a
// receiver, a type or value path whose first segment is `Self`, or `Self`
// among the tokens of a macro invocation. The walk goes on after a hit;
// the flag only ever turns on.
class HasSelf : public Visit {
 public:
  bool found = false;

  void visit_expr_path(const ExprPath& node) override {
    found = found || starts_with_self_type(node.path);
    walk_expr_path(*this, node);
  }
  void visit_pat_path(const PatPath& node) override {
    found = found || starts_with_self_type(node.path);
    walk_pat_path(*this, node);
  }
  // The `Self` of `<Self as Trait>::Out` is a type path of its own, reached
  // through the qualified self type.
  void visit_type_path(const TypePath& node) override {
    found = found || starts_with_self_type(node.path);
    walk_type_path(*this, node);
  }
  // Every receiver form stands for the implementing type.
  void visit_receiver(const Receiver&) override { found = true; }
  // A nested item has a scope of its own: `Self` there is not ours.
  void visit_item(const syntax::Item&) override {}
  // Only the tokens of an invocation count, never its path. Tokens that
  // contain `fn` may declare items of their own, so they are not scanned.
  void visit_macro(const Macro& node) override {
    if (contains_fn(node.tokens)) return;
    found = found || has_self_in_token_stream(node.tokens);
  }
};

// Records the `mut` of every `mut` binding; the last one in source order
// wins. The subpattern of a `mut` binding is not entered.
class HasMutPat : public Visit {
 public:
  std::optional<FixedToken> mut_token;

  void visit_pat_ident(const PatIdent& node) override {
    if (node.mutability) {
      mut_token = FixedToken::at(node.mutability->span());
      return;
    }
    walk_pat_ident(*this, node);
  }
};

}  // namespace
}  // namespace receiver_detail

using receiver_detail::has_ident;
using receiver_detail::HasMutPat;
using receiver_detail::HasSelf;

bool has_self_in_token_stream(const tok::TokenStream& tokens) { return has_ident(tokens, "Self"); }

bool contains_fn(const tok::TokenStream& tokens) { return has_ident(tokens, "fn"); }

bool has_self_in_sig(const syntax::Signature& sig) {
  HasSelf v;
  v.visit_signature(sig);
  return v.found;
}

bool has_self_in_block(const syntax::Block& block) {
  HasSelf v;
  v.visit_block(block);
  return v.found;
}

std::optional<syntax::FixedToken> mut_pat(const syntax::Pat& pat) {
  HasMutPat v;
  v.visit_pat(pat);
  return v.mut_token;
}

}  // namespace kestrel
