// Dispatch on the kind of a sum node, stamped from the node list:
// `dispatch(node, f)` calls `f` with the node as its variant's type, const
// when the node is. A switch without `default:` per sum, so a kind that
// the list gains and a caller cannot take fails to build.
#pragma once

#include <type_traits>

#include "syntax/tree.hpp"

namespace kestrel::syntax {

// `T`, const when `N` is.
template <class N, class T>
using LikeConst = std::conditional_t<std::is_const<N>::value, const T, T>;

// Compares for the exact sum type, not for a base class, so each call finds one overload and an
// argument already typed as a variant, such as `ExprCall&`, finds none. With no second argument
// `enable_if_t` yields void, so every `dispatch` returns void: `f` has to return void too and hand
// results out through captures or members.
template <class N, class Sum>
using IfSum = std::enable_if_t<std::is_same<std::remove_const_t<N>, Sum>::value>;

// Defined only around this overload's include of the node list. KESTREL_IF_ONLY tests it to keep
// the entries whose sum is Expr and drop the rest, which is why it is undefined again before the
// next sum's block.
#define KESTREL_ONLY_Expr ~, 1
// `f` must accept every variant of the sum, since all cases are compiled whatever the node's kind
// is at run time; a generic lambda or an overload set does. The node comes by reference, so an
// optional child, such as the null `expr` of a bare `break`, has to be tested before the call.
template <class N, class F>
IfSum<N, Expr> dispatch(N& node, F&& f) {
  // A walker that recurses through `f` passes here once per level, so a long `a + b + c` chain
  // repeats this frame for each link.
  switch (node.kind) {
// The cast is unchecked and relies on `kind` naming the real type. For expressions that holds
// because `kind` is const and each variant's constructor passes its own KIND: an ExprCall carries
// ExprKind::Call.
#define KESTREL_VARIANT(Sum, K, Type, name) \
  KESTREL_IF_ONLY(Sum, case Sum##Kind::K : return f(static_cast<LikeConst<N, Type>&>(node));)
#include "syntax/nodes.def"
  }
}
#undef KESTREL_ONLY_Expr

#define KESTREL_ONLY_Type ~, 1
template <class N, class F>
IfSum<N, Type> dispatch(N& node, F&& f) {
  switch (node.kind) {
// Inside the macro `Type` is the parameter, the variant's class; in the signature above it is the
// sum itself.
#define KESTREL_VARIANT(Sum, K, Type, name) \
  KESTREL_IF_ONLY(Sum, case Sum##Kind::K : return f(static_cast<LikeConst<N, Type>&>(node));)
#include "syntax/nodes.def"
  }
}
#undef KESTREL_ONLY_Type

#define KESTREL_ONLY_Pat ~, 1
template <class N, class F>
IfSum<N, Pat> dispatch(N& node, F&& f) {
  switch (node.kind) {
#define KESTREL_VARIANT(Sum, K, Type, name) \
  KESTREL_IF_ONLY(Sum, case Sum##Kind::K : return f(static_cast<LikeConst<N, Type>&>(node));)
#include "syntax/nodes.def"
  }
}
#undef KESTREL_ONLY_Pat

#define KESTREL_ONLY_Item ~, 1
// Only the node itself is handed over; reaching its children is up to `f`.
template <class N, class F>
IfSum<N, Item> dispatch(N& node, F&& f) {
  switch (node.kind) {
#define KESTREL_VARIANT(Sum, K, Type, name) \
  KESTREL_IF_ONLY(Sum, case Sum##Kind::K : return f(static_cast<LikeConst<N, Type>&>(node));)
#include "syntax/nodes.def"
  }
}
#undef KESTREL_ONLY_Item

#define KESTREL_ONLY_Stmt ~, 1
template <class N, class F>
IfSum<N, Stmt> dispatch(N& node, F&& f) {
  switch (node.kind) {
#define KESTREL_VARIANT(Sum, K, Type, name) \
  KESTREL_IF_ONLY(Sum, case Sum##Kind::K : return f(static_cast<LikeConst<N, Type>&>(node));)
#include "syntax/nodes.def"
  }
}
#undef KESTREL_ONLY_Stmt

#define KESTREL_ONLY_FnArg ~, 1
template <class N, class F>
IfSum<N, FnArg> dispatch(N& node, F&& f) {
  switch (node.kind) {
#define KESTREL_VARIANT(Sum, K, Type, name) \
  KESTREL_IF_ONLY(Sum, case Sum##Kind::K : return f(static_cast<LikeConst<N, Type>&>(node));)
#include "syntax/nodes.def"
  }
}
#undef KESTREL_ONLY_FnArg

#define KESTREL_ONLY_TraitItem ~, 1
// The labels are pasted from the sum's name, here TraitItemKind, so the kinds of impl and foreign
// items need overloads of their own.
template <class N, class F>
IfSum<N, TraitItem> dispatch(N& node, F&& f) {
  switch (node.kind) {
#define KESTREL_VARIANT(Sum, K, Type, name) \
  KESTREL_IF_ONLY(Sum, case Sum##Kind::K : return f(static_cast<LikeConst<N, Type>&>(node));)
#include "syntax/nodes.def"
  }
}
#undef KESTREL_ONLY_TraitItem

#define KESTREL_ONLY_ImplItem ~, 1
template <class N, class F>
IfSum<N, ImplItem> dispatch(N& node, F&& f) {
  switch (node.kind) {
#define KESTREL_VARIANT(Sum, K, Type, name) \
  KESTREL_IF_ONLY(Sum, case Sum##Kind::K : return f(static_cast<LikeConst<N, Type>&>(node));)
#include "syntax/nodes.def"
  }
}
#undef KESTREL_ONLY_ImplItem

#define KESTREL_ONLY_ForeignItem ~, 1
template <class N, class F>
IfSum<N, ForeignItem> dispatch(N& node, F&& f) {
  switch (node.kind) {
#define KESTREL_VARIANT(Sum, K, Type, name) \
  KESTREL_IF_ONLY(Sum, case Sum##Kind::K : return f(static_cast<LikeConst<N, Type>&>(node));)
#include "syntax/nodes.def"
  }
}
#undef KESTREL_ONLY_ForeignItem

#define KESTREL_ONLY_UseTree ~, 1
template <class N, class F>
IfSum<N, UseTree> dispatch(N& node, F&& f) {
  switch (node.kind) {
#define KESTREL_VARIANT(Sum, K, Type, name) \
  KESTREL_IF_ONLY(Sum, case Sum##Kind::K : return f(static_cast<LikeConst<N, Type>&>(node));)
#include "syntax/nodes.def"
  }
}
#undef KESTREL_ONLY_UseTree

// The suffix must match the sum's name in full, as GenericArgument and GenericParam are selected
// separately.
#define KESTREL_ONLY_GenericArgument ~, 1
template <class N, class F>
IfSum<N, GenericArgument> dispatch(N& node, F&& f) {
  switch (node.kind) {
#define KESTREL_VARIANT(Sum, K, Type, name) \
  KESTREL_IF_ONLY(Sum, case Sum##Kind::K : return f(static_cast<LikeConst<N, Type>&>(node));)
#include "syntax/nodes.def"
  }
}
#undef KESTREL_ONLY_GenericArgument

#define KESTREL_ONLY_GenericParam ~, 1
template <class N, class F>
IfSum<N, GenericParam> dispatch(N& node, F&& f) {
  switch (node.kind) {
#define KESTREL_VARIANT(Sum, K, Type, name) \
  KESTREL_IF_ONLY(Sum, case Sum##Kind::K : return f(static_cast<LikeConst<N, Type>&>(node));)
#include "syntax/nodes.def"
  }
}
#undef KESTREL_ONLY_GenericParam

#define KESTREL_ONLY_TypeParamBound ~, 1
template <class N, class F>
IfSum<N, TypeParamBound> dispatch(N& node, F&& f) {
  switch (node.kind) {
#define KESTREL_VARIANT(Sum, K, Type, name) \
  KESTREL_IF_ONLY(Sum, case Sum##Kind::K : return f(static_cast<LikeConst<N, Type>&>(node));)
#include "syntax/nodes.def"
  }
}
#undef KESTREL_ONLY_TypeParamBound

#define KESTREL_ONLY_WherePredicate ~, 1
// A further sum needs the same block: its own selector macro, an overload constrained by IfSum,
// and the matching undef.
template <class N, class F>
IfSum<N, WherePredicate> dispatch(N& node, F&& f) {
  switch (node.kind) {
#define KESTREL_VARIANT(Sum, K, Type, name) \
  KESTREL_IF_ONLY(Sum, case Sum##Kind::K : return f(static_cast<LikeConst<N, Type>&>(node));)
#include "syntax/nodes.def"
  }
}
#undef KESTREL_ONLY_WherePredicate

// The hook of each variant, by the variant's type, for a dispatch that
// walks on.
#define KESTREL_VARIANT(Sum, Kind, Type, name)                              \
  inline void visit_node(VisitMut& v, Type& node) { v.visit_##name(node); } \
  inline void visit_node(Visit& v, const Type& node) { v.visit_##name(node); }
#include "syntax/nodes.def"

}  // namespace kestrel::syntax
