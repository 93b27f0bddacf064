// InferredBound printing and the supertrait test.
#include "rewrite/send_bounds.hpp"

#include "syntax/tree.hpp"

namespace kestrel {

const char* as_str(InferredBound b) { return b == InferredBound::Send ? "Send" : "Sync"; }

bool operator==(const syntax::Ident& id, InferredBound b) {
  return b == InferredBound::Send ? id.is("Send") : id.is("Sync");
}

void print_bound(tok::TokenStream& out, InferredBound b) {
  const tok::Span cs = tok::Span::call_site();
  auto colon2 = [&] {
    out.push(tok::TokenTree::punct(':', tok::Spacing::Joint, cs));
    out.push(tok::TokenTree::punct(':', tok::Spacing::Alone, cs));
  };
  colon2();
  out.push(tok::TokenTree::ident("core", cs));
  colon2();
  out.push(tok::TokenTree::ident("marker", cs));
  colon2();
  out.push(tok::TokenTree::ident(as_str(b), cs));
}

namespace {

// Whether a trait bound's path names `b`: the bare identifier (nothing
// before or after it), or `std::marker::X` / `core::marker::X`, where a
// leading `::` and generic arguments are not looked at.
bool path_names(const syntax::Path& path, InferredBound b) {
  const auto& segs = path.segments;
  if (segs.size() == 1) {
    return !path.leading_colon && segs[0].arguments.empty() && segs[0].ident == b;
  }
  if (segs.size() == 3) {
    const syntax::Ident& root = segs[0].ident;
    return (root.is("std") || root.is("core")) && segs[1].ident.is("marker") && segs[2].ident == b;
  }
  return false;
}

}  // namespace

bool has_bound(const syntax::Punctuated<syntax::P<syntax::TypeParamBound>>& supertraits,
               InferredBound b) {
  for (const auto& bound : supertraits) {
    // A `?` modifier, a `for<..>` binder or parentheses around the bound do
    // not change which trait it names.
    const auto* trait = syntax::node_as<syntax::TraitBound>(*bound);
    if (trait && path_names(trait->path, b)) return true;
  }
  return false;
}

}  // namespace kestrel
