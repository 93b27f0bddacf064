#include "token/token.hpp"

#include <new>

namespace kestrel::tok {

void TokenStream::grow(size_t need) {
  size_t cap = cap_ ? size_t(cap_) * 2 : 4;
  if (cap < need) cap = need;
  if (cap > UINT32_MAX) throw std::bad_alloc();
  Arena& arena = Arena::current();
  // The array built last usually ends where the arena's free room starts.
  if (data_ && arena.extend(data_, cap_ * sizeof(TokenTree), cap * sizeof(TokenTree))) {
    cap_ = static_cast<uint32_t>(cap);
    return;
  }
  TokenTree* data = arena.allocate_array<TokenTree>(cap);
  if (size_) std::memcpy(static_cast<void*>(data), data_, size_ * sizeof(TokenTree));
  data_ = data;
  cap_ = static_cast<uint32_t>(cap);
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
      if (tt.kind == Kind::Group) pending.push_back(tt.stream());
    }
  }
  return n;
}

}  // namespace kestrel::tok
