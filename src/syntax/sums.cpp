// The print, the walks and the clone of every sum node, stamped from the
// node list (syntax/sum_functions.inc, once per sum): each hands the node to
// its variant's.
#include <new>

#include "syntax/clone.hpp"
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

}  // namespace

#define KESTREL_THIS_SUM Expr
#define KESTREL_THIS_NAME expr
#define KESTREL_ONLY_Expr ~, 1
#include "syntax/sum_functions.inc"
#undef KESTREL_ONLY_Expr

#define KESTREL_THIS_SUM Type
#define KESTREL_THIS_NAME type
#define KESTREL_ONLY_Type ~, 1
#include "syntax/sum_functions.inc"
#undef KESTREL_ONLY_Type

#define KESTREL_THIS_SUM Pat
#define KESTREL_THIS_NAME pat
#define KESTREL_ONLY_Pat ~, 1
#include "syntax/sum_functions.inc"
#undef KESTREL_ONLY_Pat

#define KESTREL_THIS_SUM Item
#define KESTREL_THIS_NAME item
#define KESTREL_ONLY_Item ~, 1
#include "syntax/sum_functions.inc"
#undef KESTREL_ONLY_Item

#define KESTREL_THIS_SUM Stmt
#define KESTREL_THIS_NAME stmt
#define KESTREL_ONLY_Stmt ~, 1
#include "syntax/sum_functions.inc"
#undef KESTREL_ONLY_Stmt

#define KESTREL_THIS_SUM FnArg
#define KESTREL_THIS_NAME fn_arg
#define KESTREL_ONLY_FnArg ~, 1
#include "syntax/sum_functions.inc"
#undef KESTREL_ONLY_FnArg

#define KESTREL_THIS_SUM TraitItem
#define KESTREL_THIS_NAME trait_item
#define KESTREL_ONLY_TraitItem ~, 1
#include "syntax/sum_functions.inc"
#undef KESTREL_ONLY_TraitItem

#define KESTREL_THIS_SUM ImplItem
#define KESTREL_THIS_NAME impl_item
#define KESTREL_ONLY_ImplItem ~, 1
#include "syntax/sum_functions.inc"
#undef KESTREL_ONLY_ImplItem

#define KESTREL_THIS_SUM ForeignItem
#define KESTREL_THIS_NAME foreign_item
#define KESTREL_ONLY_ForeignItem ~, 1
#include "syntax/sum_functions.inc"
#undef KESTREL_ONLY_ForeignItem

#define KESTREL_THIS_SUM UseTree
#define KESTREL_THIS_NAME use_tree
#define KESTREL_ONLY_UseTree ~, 1
#include "syntax/sum_functions.inc"
#undef KESTREL_ONLY_UseTree

#define KESTREL_THIS_SUM GenericArgument
#define KESTREL_THIS_NAME generic_argument
#define KESTREL_ONLY_GenericArgument ~, 1
#include "syntax/sum_functions.inc"
#undef KESTREL_ONLY_GenericArgument

#define KESTREL_THIS_SUM GenericParam
#define KESTREL_THIS_NAME generic_param
#define KESTREL_ONLY_GenericParam ~, 1
#include "syntax/sum_functions.inc"
#undef KESTREL_ONLY_GenericParam

#define KESTREL_THIS_SUM TypeParamBound
#define KESTREL_THIS_NAME type_param_bound
#define KESTREL_ONLY_TypeParamBound ~, 1
#include "syntax/sum_functions.inc"
#undef KESTREL_ONLY_TypeParamBound

#define KESTREL_THIS_SUM WherePredicate
#define KESTREL_THIS_NAME where_predicate
#define KESTREL_ONLY_WherePredicate ~, 1
#include "syntax/sum_functions.inc"
#undef KESTREL_ONLY_WherePredicate

}  // namespace kestrel::syntax
