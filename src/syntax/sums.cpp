// The print and the walks of every sum node, stamped from the node list:
// each hands the node to its variant's.
#include "syntax/dispatch.hpp"

namespace kestrel::syntax {

#define KESTREL_SUM(Type, name)                                      \
  void print(Printer& p, const Type& node) {                         \
    dispatch(node, [&](const auto& variant) { print(p, variant); }); \
  }                                                                  \
  void walk_##name(VisitMut& v, P<Type>& slot) {                     \
    dispatch(*slot, [&](auto& variant) { visit_node(v, variant); }); \
  }                                                                  \
  void walk_##name(Visit& v, const Type& node) {                     \
    dispatch(node, [&](auto& variant) { visit_node(v, variant); });  \
  }
#include "syntax/nodes.def"

}  // namespace kestrel::syntax
