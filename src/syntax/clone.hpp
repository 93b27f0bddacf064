// Structural copies of syntax trees. A copy shares no node with the
// original: every node the walks reach is copied into the current arena,
// so a rewrite of the copy leaves the original as it was. What the walks
// do not enter is immutable and shared: token streams (macro bodies,
// raw-token members) and texts.
#pragma once

#include <type_traits>

#include "syntax/visit.hpp"

namespace kestrel::syntax {

#define KESTREL_SUM(Type, name) P<Type> clone(const P<Type>& node);
#define KESTREL_NODE(Type, name) Type clone(const Type& node);
#include "syntax/nodes.def"

// The walker behind clone(). Each hook gets a node that was just copied,
// whose child pointers still point into the original, and walks on: a sum's
// hook copies the variant in its slot, visit_ptr the node behind any other
// child pointer, and nodes held by value were copied with their parent.
class Cloner {
 public:
#define KESTREL_NODE(Type, name) \
  void visit_##name(Type& node) { walk_##name(*this, node); }
#define KESTREL_SUM(Type, name) void visit_##name(P<Type>& slot);
#include "syntax/nodes.def"
};

template <class S, class Hook>
void visit_ptr(Cloner& v, S& slot, Hook hook) {
  if (!slot) return;
  slot = make_node<typename S::element_type>(*slot);
  (v.*hook)(*slot);
}

}  // namespace kestrel::syntax
