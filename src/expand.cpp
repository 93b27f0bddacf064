// The expansion driver.
#include "expand.hpp"

#include "error.hpp"
#include "syntax/tree.hpp"

namespace kestrel {

void expand(Item& item, bool local) {
  (void)item, (void)local;
  throw InternalError{"expand: not implemented"};
}

syntax::Attribute lint_suppress_with_body() { return syntax::Attribute{}; }
syntax::Attribute lint_suppress_without_body() { return syntax::Attribute{}; }

}  // namespace kestrel
