// Walks and printing of the leaves shared by all grammar areas.
#include "syntax/tree.hpp"

namespace kestrel::syntax {

void walk_ident(VisitMut&, Ident&) {}
void walk_lifetime(VisitMut& v, Lifetime& node) { v.visit_ident(node.ident); }
void walk_lit(VisitMut&, Lit&) {}

void print(Printer& p, const Ident& node) { p.ident(node); }
void print(Printer& p, const Lifetime& node) { p.lifetime(node); }
void print(Printer& p, const Lit& node) { p.literal(node); }

}  // namespace kestrel::syntax
