// The mutable walker base: one virtual hook per node kind, stamped from the
// node list. Each default hook walks the node's children in source order.
// A walker overrides the hooks it needs and calls the matching walk_<name>
// to continue into the children. Read-only walkers use the same base.
#pragma once

#include "syntax/fwd.hpp"

namespace kestrel::syntax {

class VisitMut;

#define KESTREL_NODE(Type, name) void walk_##name(VisitMut& v, Type& node);
#define KESTREL_SUM(Type, name) void walk_##name(VisitMut& v, P<Type>& slot);
#include "syntax/nodes.def"
#undef KESTREL_NODE
#undef KESTREL_SUM

class VisitMut {
 public:
  virtual ~VisitMut() = default;

#define KESTREL_NODE(Type, name) \
  virtual void visit_##name(Type& node) { walk_##name(*this, node); }
#define KESTREL_SUM(Type, name) \
  virtual void visit_##name(P<Type>& slot) { walk_##name(*this, slot); }
#include "syntax/nodes.def"
#undef KESTREL_NODE
#undef KESTREL_SUM
};

}  // namespace kestrel::syntax
