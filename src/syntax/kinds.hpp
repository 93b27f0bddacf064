// The kind tag of every sum type, stamped from the node list: the enum
// `SumKind` has one enumerator per KESTREL_VARIANT(Sum, ...) line, in the
// list's order. Also the selector that stamps code for one sum's variants.
#pragma once

#include <cstdint>

// KESTREL_IF_ONLY(Sum, code...) expands to `code` when the includer has
// defined `KESTREL_ONLY_<Sum>` as `~, 1`, and to nothing otherwise, so one
// pass over the node list can stamp the variants of a single sum.
#define KESTREL_CAT_(a, b) a##b
#define KESTREL_CAT(a, b) KESTREL_CAT_(a, b)
#define KESTREL_SECOND_(a, b, ...) b
#define KESTREL_SECOND(...) KESTREL_SECOND_(__VA_ARGS__)
#define KESTREL_IS_ONLY(Sum) KESTREL_SECOND(KESTREL_ONLY_##Sum, 0, ~)
#define KESTREL_IF_ONLY(Sum, ...) KESTREL_CAT(KESTREL_IF_ONLY_, KESTREL_IS_ONLY(Sum))(__VA_ARGS__)
#define KESTREL_IF_ONLY_0(...)
#define KESTREL_IF_ONLY_1(...) __VA_ARGS__

namespace kestrel::syntax {

#define KESTREL_ONLY_Expr ~, 1
#define KESTREL_VARIANT(Sum, Kind, Type, name) KESTREL_IF_ONLY(Sum, Kind, )
enum class ExprKind : uint8_t {
#include "syntax/nodes.def"
};
#undef KESTREL_ONLY_Expr

#define KESTREL_ONLY_Type ~, 1
#define KESTREL_VARIANT(Sum, Kind, Type, name) KESTREL_IF_ONLY(Sum, Kind, )
enum class TypeKind : uint8_t {
#include "syntax/nodes.def"
};
#undef KESTREL_ONLY_Type

#define KESTREL_ONLY_Pat ~, 1
#define KESTREL_VARIANT(Sum, Kind, Type, name) KESTREL_IF_ONLY(Sum, Kind, )
enum class PatKind : uint8_t {
#include "syntax/nodes.def"
};
#undef KESTREL_ONLY_Pat

#define KESTREL_ONLY_Item ~, 1
#define KESTREL_VARIANT(Sum, Kind, Type, name) KESTREL_IF_ONLY(Sum, Kind, )
enum class ItemKind : uint8_t {
#include "syntax/nodes.def"
};
#undef KESTREL_ONLY_Item

#define KESTREL_ONLY_Stmt ~, 1
#define KESTREL_VARIANT(Sum, Kind, Type, name) KESTREL_IF_ONLY(Sum, Kind, )
enum class StmtKind : uint8_t {
#include "syntax/nodes.def"
};
#undef KESTREL_ONLY_Stmt

#define KESTREL_ONLY_FnArg ~, 1
#define KESTREL_VARIANT(Sum, Kind, Type, name) KESTREL_IF_ONLY(Sum, Kind, )
enum class FnArgKind : uint8_t {
#include "syntax/nodes.def"
};
#undef KESTREL_ONLY_FnArg

#define KESTREL_ONLY_TraitItem ~, 1
#define KESTREL_VARIANT(Sum, Kind, Type, name) KESTREL_IF_ONLY(Sum, Kind, )
enum class TraitItemKind : uint8_t {
#include "syntax/nodes.def"
};
#undef KESTREL_ONLY_TraitItem

#define KESTREL_ONLY_ImplItem ~, 1
#define KESTREL_VARIANT(Sum, Kind, Type, name) KESTREL_IF_ONLY(Sum, Kind, )
enum class ImplItemKind : uint8_t {
#include "syntax/nodes.def"
};
#undef KESTREL_ONLY_ImplItem

#define KESTREL_ONLY_ForeignItem ~, 1
#define KESTREL_VARIANT(Sum, Kind, Type, name) KESTREL_IF_ONLY(Sum, Kind, )
enum class ForeignItemKind : uint8_t {
#include "syntax/nodes.def"
};
#undef KESTREL_ONLY_ForeignItem

#define KESTREL_ONLY_UseTree ~, 1
#define KESTREL_VARIANT(Sum, Kind, Type, name) KESTREL_IF_ONLY(Sum, Kind, )
enum class UseTreeKind : uint8_t {
#include "syntax/nodes.def"
};
#undef KESTREL_ONLY_UseTree

#define KESTREL_ONLY_GenericArgument ~, 1
#define KESTREL_VARIANT(Sum, Kind, Type, name) KESTREL_IF_ONLY(Sum, Kind, )
enum class GenericArgumentKind : uint8_t {
#include "syntax/nodes.def"
};
#undef KESTREL_ONLY_GenericArgument

#define KESTREL_ONLY_GenericParam ~, 1
#define KESTREL_VARIANT(Sum, Kind, Type, name) KESTREL_IF_ONLY(Sum, Kind, )
enum class GenericParamKind : uint8_t {
#include "syntax/nodes.def"
};
#undef KESTREL_ONLY_GenericParam

#define KESTREL_ONLY_TypeParamBound ~, 1
#define KESTREL_VARIANT(Sum, Kind, Type, name) KESTREL_IF_ONLY(Sum, Kind, )
enum class TypeParamBoundKind : uint8_t {
#include "syntax/nodes.def"
};
#undef KESTREL_ONLY_TypeParamBound

#define KESTREL_ONLY_WherePredicate ~, 1
#define KESTREL_VARIANT(Sum, Kind, Type, name) KESTREL_IF_ONLY(Sum, Kind, )
enum class WherePredicateKind : uint8_t {
#include "syntax/nodes.def"
};
#undef KESTREL_ONLY_WherePredicate

}  // namespace kestrel::syntax
