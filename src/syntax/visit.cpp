// The walker bases' default hooks: each walks on into the node's children.
#include "syntax/tree.hpp"

namespace kestrel::syntax {

#define KESTREL_NODE(Type, name) \
  void VisitMut::visit_##name(Type& node) { walk_##name(*this, node); }
#define KESTREL_SUM(Type, name) \
  void VisitMut::visit_##name(P<Type>& slot) { walk_##name(*this, slot); }
#include "syntax/nodes.def"

#define KESTREL_NODE(Type, name) \
  void Visit::visit_##name(const Type& node) { walk_##name(*this, node); }
#define KESTREL_SUM(Type, name) KESTREL_NODE(Type, name)
#include "syntax/nodes.def"

}  // namespace kestrel::syntax
