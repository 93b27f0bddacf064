// Blocks and statements: parsing, printing and walks.
#include "syntax/tree.hpp"

namespace kestrel::syntax {

// --- Parsing ---------------------------------------------------------------

Block parse_block(Cursor& c) {
  (void)c;
  throw InternalError{"not implemented: parse_block"};
}

std::vector<P<Stmt>> parse_block_stmts(Cursor& c) {
  (void)c;
  throw InternalError{"not implemented: parse_block_stmts"};
}

P<Stmt> parse_stmt(Cursor& c) {
  (void)c;
  throw InternalError{"not implemented: parse_stmt"};
}

bool peek_item_start(const Cursor& c) {
  (void)c;
  return false;
}

// --- Printing --------------------------------------------------------------

void print(Printer& p, const Block& node) {
  p.group(Delim::Brace, node.brace, [&](Printer& q) {
    print_attrs(q, node.inner_attrs);
    for (const P<Stmt>& s : node.stmts) print(q, *s);
  });
}

void print(Printer& p, const Stmt& node) {
  switch (node.kind) {
    case StmtKind::Local: print(p, static_cast<const StmtLocal&>(node)); return;
    case StmtKind::Item: print(p, static_cast<const StmtItem&>(node)); return;
    case StmtKind::Expr: print(p, static_cast<const StmtExpr&>(node)); return;
    case StmtKind::Macro: print(p, static_cast<const StmtMacro&>(node)); return;
    case StmtKind::Empty: print(p, static_cast<const StmtEmpty&>(node)); return;
    case StmtKind::Group: print(p, static_cast<const StmtGroup&>(node)); return;
  }
}

void print(Printer& p, const LocalInit& node) {
  p.punct("=", node.eq_token);
  print(p, *node.expr);
  if (node.diverge) {
    p.keyword("else", *node.else_token);
    print(p, *node.diverge);
  }
}

void print(Printer& p, const StmtLocal& node) {
  print_attrs(p, node.attrs);
  p.keyword("let", node.let_token);
  print(p, *node.pat);
  if (node.init) print(p, *node.init);
  p.punct(";", node.semi_token);
}

void print(Printer& p, const StmtItem& node) { print(p, *node.item); }

void print(Printer& p, const StmtExpr& node) {
  print(p, *node.expr);
  if (node.semi) p.punct(";", *node.semi);
}

void print(Printer& p, const StmtMacro& node) {
  print_attrs(p, node.attrs);
  print(p, node.mac);
  if (node.semi) p.punct(";", *node.semi);
}

void print(Printer& p, const StmtEmpty& node) { p.punct(";", node.semi); }

void print(Printer& p, const StmtGroup& node) {
  p.group(Delim::None, node.group, [&](Printer& q) { print(q, *node.stmt); });
  if (node.semi) p.punct(";", *node.semi);
}

// --- Walks -----------------------------------------------------------------

void walk_block(VisitMut& v, Block& node) {
  for (Attribute& a : node.inner_attrs) v.visit_attribute(a);
  for (P<Stmt>& s : node.stmts) v.visit_stmt(s);
}

void walk_stmt(VisitMut& v, P<Stmt>& slot) {
  Stmt& s = *slot;
  switch (s.kind) {
    case StmtKind::Local: v.visit_stmt_local(static_cast<StmtLocal&>(s)); return;
    case StmtKind::Item: v.visit_stmt_item(static_cast<StmtItem&>(s)); return;
    case StmtKind::Expr: v.visit_stmt_expr(static_cast<StmtExpr&>(s)); return;
    case StmtKind::Macro: v.visit_stmt_macro(static_cast<StmtMacro&>(s)); return;
    case StmtKind::Empty: v.visit_stmt_empty(static_cast<StmtEmpty&>(s)); return;
    case StmtKind::Group: v.visit_stmt_group(static_cast<StmtGroup&>(s)); return;
  }
}

void walk_local_init(VisitMut& v, LocalInit& node) {
  v.visit_expr(node.expr);
  if (node.diverge) v.visit_block(*node.diverge);
}

void walk_stmt_local(VisitMut& v, StmtLocal& node) {
  for (Attribute& a : node.attrs) v.visit_attribute(a);
  v.visit_pat(node.pat);
  if (node.init) v.visit_local_init(*node.init);
}

void walk_stmt_item(VisitMut& v, StmtItem& node) { v.visit_item(node.item); }

void walk_stmt_expr(VisitMut& v, StmtExpr& node) { v.visit_expr(node.expr); }

void walk_stmt_macro(VisitMut& v, StmtMacro& node) {
  for (Attribute& a : node.attrs) v.visit_attribute(a);
  v.visit_macro(node.mac);
}

void walk_stmt_empty(VisitMut&, StmtEmpty&) {}

void walk_stmt_group(VisitMut& v, StmtGroup& node) { v.visit_stmt(node.stmt); }

}  // namespace kestrel::syntax
