// The signature rewrite of one `async fn`.
#include "sig.hpp"

#include "context.hpp"
#include "error.hpp"
#include "syntax/tree.hpp"

namespace kestrel {

void transform_sig(const Context& cx, syntax::Signature& sig, bool has_self, bool has_default,
                   bool local) {
  (void)cx, (void)sig, (void)has_self, (void)has_default, (void)local;
  throw InternalError{"transform_sig: not implemented"};
}

syntax::Ident positional_arg(size_t index, const syntax::Pat& pat) {
  (void)pat;
  // Index 2 gives `__arg2`. The span carries no position from the pattern, only the call site
  // resolved at the mixed site.
  return syntax::Ident("__arg" + std::to_string(index), tok::Span::call_site().mixed_site_at());
}

syntax::WhereClause& where_clause_or_default(std::optional<syntax::WhereClause>& slot) {
  // A clause already in the slot is kept as it is. The returned reference points into `slot`, so
  // it dangles once the optional is reset.
  if (!slot) slot.emplace();
  return *slot;
}

}  // namespace kestrel
