// The walker bases: one virtual hook per node kind, stamped from the node
// list. Each default hook walks the node's children in source order. A
// walker overrides the hooks it needs and calls the matching walk_<name> to
// continue into the children. VisitMut may change the tree (a sum hook gets
// the owning slot and may replace the node); Visit only reads it. Each walk
// is written once, as a template on the walker, and stamped for both: the
// read-only walk is the mutable one instantiated for const nodes.
#pragma once

#include <type_traits>

#include "syntax/fwd.hpp"

namespace kestrel::syntax {

class VisitMut;
class Visit;
class Cloner;  // syntax/clone.hpp

// The type a walker of type `V` walks: `T`, const for the read-only walker.
template <class V, class T>
using Walked = std::conditional_t<std::is_same<V, Visit>::value, const T, T>;

#define KESTREL_NODE(Type, name)                \
  void walk_##name(VisitMut& v, Type& node);    \
  void walk_##name(Visit& v, const Type& node); \
  void walk_##name(Cloner& v, Type& node);
#define KESTREL_SUM(Type, name)                 \
  void walk_##name(VisitMut& v, P<Type>& slot); \
  void walk_##name(Visit& v, const Type& node);
#include "syntax/nodes.def"

class VisitMut {
 public:
  virtual ~VisitMut() = default;

#define KESTREL_NODE(Type, name) \
  virtual void visit_##name(Type& node) { walk_##name(*this, node); }
#define KESTREL_SUM(Type, name) \
  virtual void visit_##name(P<Type>& slot) { walk_##name(*this, slot); }
#include "syntax/nodes.def"
};

// A sum hook of Visit gets the node itself, not its slot: a read-only
// walker has nothing to put in the slot. The walks hand it the slot, which
// the non-virtual overload reads.
class Visit {
 public:
  virtual ~Visit() = default;

#define KESTREL_NODE(Type, name) \
  virtual void visit_##name(const Type& node) { walk_##name(*this, node); }
#define KESTREL_SUM(Type, name)                                             \
  virtual void visit_##name(const Type& node) { walk_##name(*this, node); } \
  void visit_##name(const P<Type>& slot) { visit_##name(std::as_const(*slot)); }
#include "syntax/nodes.def"
};

// The hook of each variant, by the variant's type, for the stamped
// dispatch of a sum's walk.
#define KESTREL_VARIANT(Sum, Kind, Type, name)                              \
  inline void visit_node(VisitMut& v, Type& node) { v.visit_##name(node); } \
  inline void visit_node(Visit& v, const Type& node) { v.visit_##name(node); }
#include "syntax/nodes.def"

// Visits the node behind a child pointer of a kind that is not a sum (a
// sum's hook takes the pointer itself, so that a walker may replace the
// node): `hook` is the walker's hook for the node's kind. The cloning
// walker has its own overload, which copies the node first.
template <class V, class S, class Hook>
void visit_ptr(V& v, S& slot, Hook hook) {
  if (slot) (v.*hook)(*slot);
}

}  // namespace kestrel::syntax
