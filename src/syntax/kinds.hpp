// The kind tag of every sum type, stamped from the node list in one pass:
// the enum `SumKind` has one enumerator per KESTREL_VARIANT(Sum, ...) line,
// in the list's order. Also the selector that stamps code for one sum's
// variants.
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

// Each sum's line closes the enum before it and opens its own, so the
// variants of a sum follow its line, before the next sum's (plain nodes
// may stand between them). A variant listed under another sum lands in
// that sum's enum, where its struct's KIND does not find it: it fails to
// build.
enum class KindsBeforeTheFirstSum : uint8_t {
#define KESTREL_SUM(Type, name) \
  }                             \
  ;                             \
  enum class Type##Kind : uint8_t {
#define KESTREL_VARIANT(Sum, Kind, Type, name) Kind,
#include "syntax/nodes.def"
};

}  // namespace kestrel::syntax
