// The clones, stamped from the node list.
#include "syntax/clone.hpp"

#include <type_traits>

#include "syntax/dispatch.hpp"

namespace kestrel::syntax {

namespace {

// Each sum hook replaces the node in its slot by a copy and walks into the
// copy, whose child pointers still point into the original; the walks copy
// the node behind every other child pointer (visit_ptr), and nodes held by
// value were copied with their parent.
class Cloner : public VisitMut {
 public:
  Cloner() { copies_nodes_ = true; }

#define KESTREL_SUM(Type, name)                        \
  void visit_##name(P<Type>& slot) override {          \
    dispatch(*slot, [&](const auto& variant) {         \
      using Variant = std::decay_t<decltype(variant)>; \
      P<Variant> copy = make_node<Variant>(variant);   \
      slot = copy;                                     \
      visit_node(*this, *copy);                        \
    });                                                \
  }
#include "syntax/nodes.def"
};

}  // namespace

#define KESTREL_SUM(Type, name)          \
  P<Type> clone(const P<Type>& node) {   \
    P<Type> copy = node;                 \
    Cloner cloner;                       \
    if (copy) cloner.visit_##name(copy); \
    return copy;                         \
  }
#include "syntax/nodes.def"

}  // namespace kestrel::syntax
