#include "token/token.hpp"

namespace kestrel::tok {

// File-local helpers have a namespace of their own: build.rs may compile
// several source files as one unit.
namespace token_detail {
namespace {

// While a stream's destructor releases the groups inside it, the list it
// releases them from. The destructors of those groups' streams add their own
// groups to it instead of releasing them, so a chain of nested groups is
// freed in a loop, two destructor frames deep, not one frame per level.
thread_local std::vector<StreamPtr>* releasing = nullptr;

// Moves the groups of `trees` that nobody else holds onto `out`. A group
// that cannot be moved (no memory for the list) stays and is freed by the
// tree's own destructor, recursively.
void take_unshared(std::vector<TokenTree>& trees, std::vector<StreamPtr>& out) noexcept {
  for (TokenTree& t : trees) {
    if (!t.stream || t.stream.use_count() != 1) continue;
    try {
      out.push_back(std::move(t.stream));
    } catch (...) {
      return;
    }
  }
}

}  // namespace
}  // namespace token_detail

TokenStream::~TokenStream() {
  using token_detail::releasing;
  using token_detail::take_unshared;
  if (releasing) {
    take_unshared(trees_, *releasing);
    return;
  }
  bool nested = false;
  for (const TokenTree& t : trees_) nested = nested || (t.stream && t.stream.use_count() == 1);
  if (!nested) return;
  std::vector<StreamPtr> pending;
  take_unshared(trees_, pending);
  releasing = &pending;
  while (!pending.empty()) {
    StreamPtr last = std::move(pending.back());
    pending.pop_back();
    last.reset();  // may append the groups inside it to `pending`
  }
  releasing = nullptr;
}

size_t count_tokens(const TokenStream& ts) {
  // An explicit stack keeps deeply nested input from exhausting the call
  // stack.
  size_t n = 0;
  std::vector<const TokenStream*> pending{&ts};
  while (!pending.empty()) {
    const TokenStream* s = pending.back();
    pending.pop_back();
    n += s->size();
    for (const TokenTree& tt : *s) {
      if (tt.kind == Kind::Group && tt.stream) pending.push_back(tt.stream.get());
    }
  }
  return n;
}

}  // namespace kestrel::tok
