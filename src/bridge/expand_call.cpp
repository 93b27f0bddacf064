#include "bridge/expand_call.hpp"

#include "bridge/entry.hpp"
#include "rewrite/args.hpp"

namespace kestrel {

// call: args item, the argument first, as in kestrel().
tok::TokenStream expand_call(const tok::TokenStream& args, const tok::TokenStream& item,
                             const syntax::ParseLimits& limits) {
  Args parsed = parse_args(args);
  return expand_item(item, parsed.local, limits);
}

}  // namespace kestrel
