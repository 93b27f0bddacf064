// The whole Rust syntax tree: include this header, not the area headers.
// The area headers refer to each other's nodes through P<T> and are only
// complete together.
#pragma once

#include "syntax/tokens.hpp"
#include "syntax/fwd.hpp"
#include "syntax/cursor.hpp"
#include "syntax/printer.hpp"
#include "syntax/visit.hpp"
#include "syntax/clone.hpp"

#include "syntax/attr.hpp"
#include "syntax/path.hpp"
#include "syntax/generics.hpp"
#include "syntax/ty.hpp"
#include "syntax/pat.hpp"
#include "syntax/expr.hpp"
#include "syntax/stmt.hpp"
#include "syntax/item.hpp"

#include <type_traits>

namespace kestrel::syntax {

// Nodes live in the call's arena, which releases them without running a
// destructor: a node kind that needed one would leak what it owns.
#define KESTREL_NODE(Type, name)                             \
  static_assert(std::is_trivially_destructible<Type>::value, \
                #Type " must be trivially destructible (arena node)");
#define KESTREL_SUM(Type, name) KESTREL_NODE(Type, name)
#include "syntax/nodes.def"

// The leaves every node is made of stay small.
static_assert(sizeof(Ident) == 16, "Ident: text, span and raw flag");
static_assert(sizeof(Lit) == 16, "Lit: text and span");
static_assert(sizeof(FixedToken) == 12, "FixedToken: a span per character");
static_assert(sizeof(Delimited) == 12, "Delimited: three spans");
static_assert(sizeof(P<Expr>) == sizeof(void*), "P: one pointer");
static_assert(sizeof(List<FixedToken>) == 16, "List: pointer, size, capacity");

}  // namespace kestrel::syntax
