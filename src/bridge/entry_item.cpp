// The item step of the entry: parse the annotated item, expand it, print it.
#include "bridge/entry_steps.hpp"
#include "rewrite/expand.hpp"
#include "rewrite/annotated_item.hpp"
#include "syntax/tree.hpp"

namespace kestrel {

tok::TokenStream expand_item(const tok::TokenStream& item, bool local,
                             const syntax::ParseLimits& limits) {
  AnnotatedItem parsed = parse_annotated_item(item, limits);
  expand(parsed, local);
  tok::TokenStream out;
  out.reserve(item.size());
  print_item(parsed, out);
  return out;
}

}  // namespace kestrel
