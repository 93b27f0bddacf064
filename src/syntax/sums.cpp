// The print and the walks of every sum node, stamped from the node list:
// each is a switch on the kind that hands the node to its variant's, without
// `default:`, so a kind that the list gains and a variant that lacks its
// print or hook fails to build.
//
// One pass over the list stamps all sums' functions of one kind: each
// sum's line closes the function before it and opens its own, and its
// variants, which follow it, are its cases. The pass starts by opening a
// function that the first sum's line closes.
#include "syntax/tree.hpp"

namespace kestrel::syntax {

// The braces of each pass open and close across macros.
// clang-format off

[[maybe_unused]] static void print_before_the_first_sum(int kind) {
  switch (kind) {
#define KESTREL_SUM(Type, name)              \
    }                                        \
  }                                          \
  void print(Printer& p, const Type& node) { \
    switch (node.kind) {
#define KESTREL_VARIANT(Sum, K, Type, name) \
      case Sum##Kind::K: return print(p, static_cast<const Type&>(node));
#include "syntax/nodes.def"
  }
}

[[maybe_unused]] static void walk_before_the_first_sum(int kind) {
  switch (kind) {
#define KESTREL_SUM(Type, name)                  \
    }                                            \
  }                                              \
  void walk_##name(VisitMut& v, P<Type>& slot) { \
    switch (slot->kind) {
#define KESTREL_VARIANT(Sum, K, Type, name) \
      case Sum##Kind::K: return v.visit_##name(static_cast<Type&>(*slot));
#include "syntax/nodes.def"
  }
}

[[maybe_unused]] static void const_walk_before_the_first_sum(int kind) {
  switch (kind) {
#define KESTREL_SUM(Type, name)                  \
    }                                            \
  }                                              \
  void walk_##name(Visit& v, const Type& node) { \
    switch (node.kind) {
#define KESTREL_VARIANT(Sum, K, Type, name) \
      case Sum##Kind::K: return v.visit_##name(static_cast<const Type&>(node));
#include "syntax/nodes.def"
  }
}

// clang-format on

}  // namespace kestrel::syntax
