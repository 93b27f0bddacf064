// Printing syntax back to tokens. Every node kind has an overload
// `void print(Printer&, const Node&)`, declared here from the node list and
// defined in its grammar area, so a kind without a printer fails to link;
// the Printer class offers the token-level pieces they are built from.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "syntax/fwd.hpp"
#include "syntax/tokens.hpp"

namespace kestrel::syntax {

// The spans of the first and the last token a node prints, a group
// counting whole; both the call site when it prints nothing.
struct TokenEnds {
  Span first = Span::call_site();
  Span last = Span::call_site();
  bool empty = true;

  void add(Span s) {
    if (empty) first = s;
    last = s;
    empty = false;
  }
};

class Printer {
 public:
  explicit Printer(TokenStream& out) : out_(&out) {}
  // A printer into `out` with the options of `like`.
  Printer(TokenStream& out, const Printer& like)
      : out_(&out), impl_trait_as_infer_(like.impl_trait_as_infer_) {}
  // Keeps only the spans of the first and the last token, and does not
  // print the contents of groups.
  explicit Printer(TokenEnds& ends) : out_(nullptr), ends_(&ends) {}

  // A keyword, as an identifier token at the token's span.
  void keyword(std::string_view kw, const FixedToken& t);
  // Punctuation: each character at its own span, every character but the
  // last joint to the next, the last alone.
  void punct(std::string_view p, const FixedToken& t);
  void ident(const Ident& id);
  void lifetime(const Lifetime& lt);  // `'` joint, then the identifier
  void literal(const Lit& lit);
  void token(const TokenTree& tt) {
    if (scratch_) {
      scratch_->push_back(tt);
    } else if (out_) {
      out_->push(tt);
    } else {
      ends_->add(tt.span);
    }
  }
  void tokens(const TokenStream& ts) {
    if (scratch_) {
      scratch_->insert(scratch_->end(), ts.begin(), ts.end());
    } else if (out_) {
      out_->append(ts);
    } else if (!ts.empty()) {
      ends_->add(ts[0].span);
      ends_->add(ts.back().span);
    }
  }

  // A group with the given delimiter and spans; `body(Printer&)` prints its
  // contents. The contents are printed onto the end of one scratch buffer
  // of the thread, which nested groups share, and copied into an array of
  // their exact size when the group closes: no array grows in the arena.
  template <class F>
  void group(Delim d, const Delimited& spans, F&& body) {
    if (ends_) return ends_->add(spans.span);
    TokenStream contents;
    {
      ScratchMark mark;
      Printer inner(mark.scratch);
      inner.impl_trait_as_infer_ = impl_trait_as_infer_;
      body(inner);
      contents = mark.take();
    }
    push_group(d, spans, std::move(contents));
  }
  void push_group(Delim d, const Delimited& spans, TokenStream inner);

  // Prints every `impl Trait` type as `_` at its `impl` keyword, without
  // its bounds: the body rewrite writes the return type that way where an
  // opaque type may not stand.
  void set_impl_trait_as_infer(bool on) { impl_trait_as_infer_ = on; }
  bool impl_trait_as_infer() const { return impl_trait_as_infer_; }

 private:
  // The contents of the group being printed: the end of the thread's
  // scratch buffer from `start` on, dropped from it again however the
  // group's printing ends.
  struct ScratchMark {
    ScratchMark();
    ~ScratchMark() { scratch->resize(start); }
    ScratchMark(const ScratchMark&) = delete;
    ScratchMark& operator=(const ScratchMark&) = delete;
    TokenStream take();

    std::vector<TokenTree>* scratch;
    size_t start;
  };

  explicit Printer(std::vector<TokenTree>* scratch) : out_(nullptr), scratch_(scratch) {}

  TokenStream* out_;
  std::vector<TokenTree>* scratch_ = nullptr;
  TokenEnds* ends_ = nullptr;
  bool impl_trait_as_infer_ = false;
};

#define KESTREL_NODE(Type, name) void print(Printer& p, const Type& node);
#define KESTREL_SUM(Type, name) void print(Printer& p, const Type& node);
#include "syntax/nodes.def"

// The token stored in an optional slot, first creating it at `span` when the
// source had none. Rewrites use it for tokens they must add (a `where`, a
// `:` before new bounds, the `<` and `>` of a new generic list).
inline FixedToken& token_or_default(std::optional<FixedToken>& slot, Span span) {
  if (!slot) slot = FixedToken::at(span);
  return *slot;
}

// Prints the items of a separated list with their separators.
template <class T>
void print_punctuated(Printer& p, const Punctuated<T>& list, std::string_view sep) {
  for (size_t i = 0; i < list.items.size(); ++i) {
    print(p, list.items[i]);
    if (i < list.seps.size()) p.punct(sep, list.seps[i]);
  }
}

// Overloads for child pointers, so lists of boxed nodes print directly.
template <class T>
void print(Printer& p, const P<T>& node) {
  print(p, *node);
}

// Prints a node into a fresh stream.
template <class T>
TokenStream to_tokens(const T& node) {
  TokenStream out;
  Printer p(out);
  print(p, node);
  return out;
}

// The spans of a node's first and last tokens, without building its
// tokens.
template <class T>
TokenEnds token_ends(const T& node) {
  TokenEnds ends;
  Printer p(ends);
  print(p, node);
  return ends;
}

}  // namespace kestrel::syntax
