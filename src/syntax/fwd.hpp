// Forward declarations of every node kind, stamped from the node list, and
// the owning pointer used for child nodes.
#pragma once

#include <memory>

namespace kestrel::syntax {

// Child nodes are owned through P<T>; sum types (Type, Expr, Pat, ...) are
// base classes with a kind tag, held as P<Base>.
template <class T>
using P = std::unique_ptr<T>;

#define KESTREL_NODE(Type, name) struct Type;
#define KESTREL_SUM(Type, name) struct Type;
#include "syntax/nodes.def"
#undef KESTREL_NODE
#undef KESTREL_SUM

}  // namespace kestrel::syntax
