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
#define KESTREL_VARIANT(Sum, Kind, Type, name)                                 \
  inline void visit_variant(VisitMut& v, Type& node) { v.visit_##name(node); } \
  inline void visit_variant(Visit& v, const Type& node) { v.visit_##name(node); }
#include "syntax/nodes.def"

}  // namespace kestrel::syntax
