// InferredBound printing and the supertrait test.
#include "bound.hpp"

#include "syntax/tokens.hpp"

namespace kestrel {

// Maps each bound to its one spelling, which the comparison matches against a parsed identifier
// and `print_bound` emits as the last path segment, so the two cannot drift apart.
const char* as_str(InferredBound b) { return b == InferredBound::Send ? "Send" : "Sync"; }

bool operator==(const syntax::Ident& id, InferredBound b) { return id.is(as_str(b)); }

void print_bound(tok::TokenStream& out, InferredBound b) {
  const tok::Span cs = tok::Span::call_site();
  // Joint on the first colon makes the pair read as one `::` rather than two separate colons.
  auto colon2 = [&] {
    out.push(tok::TokenTree::punct(':', tok::Spacing::Joint, cs));
    out.push(tok::TokenTree::punct(':', tok::Spacing::Alone, cs));
  };
  // Send comes out as `::core::marker::Send`; the leading `::` keeps a module named `core` in the
  // user's scope from capturing the path.
  colon2();
  out.push(tok::TokenTree::ident("core", cs));
  colon2();
  out.push(tok::TokenTree::ident("marker", cs));
  colon2();
  out.push(tok::TokenTree::ident(as_str(b), cs));
}

bool has_bound(const syntax::Punctuated<syntax::P<syntax::TypeParamBound>>& supertraits,
               InferredBound b) {
  (void)supertraits;
  (void)b;
  return false;
}

}  // namespace kestrel
