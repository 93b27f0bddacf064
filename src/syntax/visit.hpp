// The walker bases: one virtual hook per node kind, stamped from the node
// list. Each default hook walks the node's children in source order; the
// hooks are defined once, in syntax/visit.cpp, so a unit that defines a
// walker does not compile them all again. A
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

// The type a walker of type `V` walks: `T`, const for the read-only walker.
template <class V, class T>
using Walked = std::conditional_t<std::is_same<V, Visit>::value, const T, T>;

#define KESTREL_NODE(Type, name)             \
  void walk_##name(VisitMut& v, Type& node); \
  void walk_##name(Visit& v, const Type& node);
#define KESTREL_SUM(Type, name)                 \
  void walk_##name(VisitMut& v, P<Type>& slot); \
  void walk_##name(Visit& v, const Type& node);
#include "syntax/nodes.def"

class VisitMut {
 public:
  virtual ~VisitMut() = default;

#define KESTREL_NODE(Type, name) virtual void visit_##name(Type& node);
#define KESTREL_SUM(Type, name) virtual void visit_##name(P<Type>& slot);
#include "syntax/nodes.def"

  // True for the cloning walker (syntax/clone.hpp): the walks then copy the
  // node behind each child pointer of a kind that is not a sum before they
  // go into it. Its sum hooks copy the variant in their slot themselves.
  bool copies_nodes() const { return copies_nodes_; }

 protected:
  bool copies_nodes_ = false;
};

// A sum hook of Visit gets the node itself, not its slot: a read-only
// walker has nothing to put in the slot. The walks hand it the slot, which
// the non-virtual overload reads.
class Visit {
 public:
  virtual ~Visit() = default;

#define KESTREL_NODE(Type, name) virtual void visit_##name(const Type& node);
#define KESTREL_SUM(Type, name)                \
  virtual void visit_##name(const Type& node); \
  void visit_##name(const P<Type>& slot) { visit_##name(std::as_const(*slot)); }
#include "syntax/nodes.def"
};

// Visits the node behind a child pointer of a kind that is not a sum (a
// sum's hook takes the pointer itself, so that a walker may replace the
// node): `hook` is the walker's hook for the node's kind. Under the cloning
// walker the pointer gets a copy of the node first.
template <class V, class S, class Hook>
void visit_ptr(V& v, S& slot, Hook hook) {
  if (!slot) return;
  if constexpr (std::is_same<V, VisitMut>::value) {
    if (v.copies_nodes()) slot = make_node<typename S::element_type>(*slot);
  }
  (v.*hook)(*slot);
}

}  // namespace kestrel::syntax
