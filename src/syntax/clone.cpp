// The clones, stamped from the node list.
#include "syntax/clone.hpp"

#include "syntax/dispatch.hpp"

namespace kestrel::syntax {

namespace {

#define KESTREL_VARIANT(Sum, Kind, Type, name) \
  void visit_node(Cloner& v, Type& node) { v.visit_##name(node); }
#include "syntax/nodes.def"

}  // namespace

#define KESTREL_SUM(Type, name)                        \
  void Cloner::visit_##name(P<Type>& slot) {           \
    dispatch(*slot, [&](const auto& variant) {         \
      using Variant = std::decay_t<decltype(variant)>; \
      P<Variant> copy = make_node<Variant>(variant);   \
      slot = copy;                                     \
      visit_node(*this, *copy);                        \
    });                                                \
  }                                                    \
  P<Type> clone(const P<Type>& node) {                 \
    P<Type> copy = node;                               \
    Cloner cloner;                                     \
    if (copy) cloner.visit_##name(copy);               \
    return copy;                                       \
  }
#define KESTREL_NODE(Type, name) \
  Type clone(const Type& node) { \
    Type copy = node;            \
    Cloner cloner;               \
    cloner.visit_##name(copy);   \
    return copy;                 \
  }
#include "syntax/nodes.def"

}  // namespace kestrel::syntax
