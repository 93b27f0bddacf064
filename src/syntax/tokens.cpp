// Walks and printing of the leaves shared by all grammar areas.
#include "syntax/tree.hpp"

namespace kestrel::syntax {

template <class V>
void walk_ident(V&, Walked<V, Ident>&) {}
template <class V>
void walk_lifetime(V& v, Walked<V, Lifetime>& node) {
  v.visit_ident(node.ident);
}
template <class V>
void walk_lit(V&, Walked<V, Lit>&) {}

void print(Printer& p, const Ident& node) { p.ident(node); }
void print(Printer& p, const Lifetime& node) { p.lifetime(node); }
void print(Printer& p, const Lit& node) { p.literal(node); }

// This area's walks, for the mutable and the read-only walker.
#define KESTREL_ONLY_AREA_tokens
#include "syntax/area_walks.inc"

}  // namespace kestrel::syntax
