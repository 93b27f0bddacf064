#include "token/token.hpp"

namespace kestrel::tok {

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
