// Self-reference detection and `mut` binding detection.
#include "receiver.hpp"

#include "syntax/tokens.hpp"

namespace kestrel {

namespace {

// Whether some identifier of `tokens`, at any group depth, is `word`.
bool has_ident(const tok::TokenStream& tokens, const char* word) {
  for (const tok::TokenTree& tt : tokens) {
    if (tt.is_keyword(word)) return true;
    if (tt.is_group() && has_ident(*tt.stream, word)) return true;
  }
  return false;
}

}  // namespace

bool has_self_in_token_stream(const tok::TokenStream& tokens) { return has_ident(tokens, "Self"); }

bool contains_fn(const tok::TokenStream& tokens) { return has_ident(tokens, "fn"); }

bool has_self_in_sig(syntax::Signature& sig) {
  (void)sig;
  return false;
}

bool has_self_in_block(syntax::Block& block) {
  (void)block;
  return false;
}

std::optional<syntax::Tok> mut_pat(syntax::Pat& pat) {
  (void)pat;
  return std::nullopt;
}

}  // namespace kestrel
