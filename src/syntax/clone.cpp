// The clones, stamped from the node list in one pass, the way
// syntax/sums.cpp stamps the sums' walks. The macro's library leaves this
// unit out (build.rs): the rewrites copy no subtree.
#include "syntax/clone.hpp"

#include <new>

#include "syntax/tree.hpp"

namespace kestrel::syntax {

namespace {

// A copy of `node` in the current arena.
template <class T>
T* copy_node(const T& node) {
  return new (Arena::current().allocate(sizeof(T), alignof(T))) T(node);
}

// The walker behind clone(). Each sum hook replaces the node in its slot by
// a copy and walks into the copy, whose child pointers still point into the
// original; the walks copy the node behind every other child pointer
// (visit_ptr), and nodes held by value were copied with their parent.
class Cloner : public VisitMut {
 public:
  Cloner() { copies_nodes_ = true; }

#define KESTREL_SUM(Type, name) void visit_##name(P<Type>& slot) override;
#include "syntax/nodes.def"
};

// The braces of the pass open and close across macros.
// clang-format off

[[maybe_unused]] void clone_before_the_first_sum(int kind) {
  switch (kind) {
#define KESTREL_SUM(Type, name)              \
    }                                        \
  }                                          \
  void Cloner::visit_##name(P<Type>& slot) { \
    switch (slot->kind) {
#define KESTREL_VARIANT(Sum, K, Type, name)                      \
      case Sum##Kind::K: {                                       \
        Type* copy = copy_node(static_cast<const Type&>(*slot)); \
        slot.reset(copy);                                        \
        return visit_##name(*copy);                              \
      }
#include "syntax/nodes.def"
  }
}

// clang-format on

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
