// Blocks and statements: parsing, printing and walks.
#include <string>

#include "syntax/expr_detail.hpp"
#include "syntax/tree.hpp"

namespace kestrel::syntax {

// --- Parsing ---------------------------------------------------------------

namespace {

// The statement after a `let` has been seen: the `let` keyword, then
// pattern, optional type, initializer and diverging `else`.
// local: 'let' pat (':' type)? ('=' expr ('else' block)?)? ';'
// Inside an invisible group the `;` may be missing at the group's end.
P<Stmt> parse_local(Cursor& c, List<Attribute> attrs, bool in_group) {
  auto s = make_node<StmtLocal>();
  s->attrs = std::move(attrs);
  s->let_token = c.expect_keyword("let");
  s->pat = parse_pat(c);
  if (c.peek_punct(":") && !c.peek_punct("::")) {
    auto typed = make_node<PatType>();
    typed->pat = std::move(s->pat);
    typed->colon = c.expect_punct(":");
    typed->ty = parse_type(c);
    s->pat = std::move(typed);
  }
  if (c.peek_punct("=") && !c.peek_punct("==") && !c.peek_punct("=>")) {
    LocalInit init;
    init.eq_token = c.expect_punct("=");
    init.expr = parse_expr(c);
    if (c.peek_keyword("else")) {
      if (detail::expr_ends_with_brace(*init.expr)) {
        c.error("right curly brace `}` before `else` in a `let...else` statement not allowed");
      }
      if (const auto* bin = node_as<ExprBinary>(*init.expr)) {
        if (bin->op == BinOp::And || bin->op == BinOp::Or) {
          throw Error(std::string("a `") + binop_text(bin->op) +
                          "` expression cannot be directly assigned in `let...else`",
                      bin->op_token.span());
        }
      }
      init.else_token = c.expect_keyword("else");
      if (!peek_block(c)) c.error("expected curly braces");
      init.diverge = make_node<Block>(parse_block(c));
    }
    s->init = std::move(init);
  }
  if (!(in_group && c.eof())) s->semi_token = c.expect_punct(";");
  return s;
}

// A segment of a macro's path: an identifier that is not a keyword, or
// one of the path keywords.
bool peek_macro_segment(const Cursor& c, size_t n) {
  if (c.peek_ident(n)) return true;
  return c.peek_keyword("self", n) || c.peek_keyword("super", n) || c.peek_keyword("crate", n);
}

// True when the tokens ahead are a macro invocation `a::b!(...)`: a path
// of plain segments, `!`, and a delimited group. (`while !(x) {}` is not
// one: `while` is a keyword.)
bool peek_stmt_macro(const Cursor& c) {
  size_t n = 0;
  if (c.peek_punct("::")) n = 2;
  if (!peek_macro_segment(c, n)) return false;
  ++n;
  while (c.peek_punct("::", n)) {
    if (!peek_macro_segment(c, n + 2)) return false;
    n += 3;
  }
  if (!c.peek_punct("!", n) || c.peek_punct("!=", n)) return false;
  return c.peek_group(Delim::Paren, n + 1) || c.peek_group(Delim::Bracket, n + 1) ||
         c.peek_group(Delim::Brace, n + 1);
}

// stmt_macro: path '!' delim_group ';'?   (or an expression it starts)
P<Stmt> parse_macro_stmt(Cursor& c, List<Attribute> attrs) {
  Path path = parse_path(c, PathStyle::Mod);
  Macro mac = parse_macro_rest(c, std::move(path));
  bool braces = mac.delim == Delim::Brace;
  bool continued = braces ? (c.peek_punct(".") && !c.peek_punct("..")) || c.peek_punct("?")
                          : !c.peek_punct(";") && !c.eof();
  if (!continued && (braces || c.peek_punct(";"))) {
    auto s = make_node<StmtMacro>();
    s->attrs = std::move(attrs);
    s->mac = std::move(mac);
    s->semi = c.eat_punct(";");
    return s;
  }
  auto e = make_node<ExprMacro>();
  e->attrs = std::move(attrs);
  e->mac = std::move(mac);
  auto s = make_node<StmtExpr>();
  s->expr = continued ? detail::continue_stmt_expr(c, std::move(e)) : std::move(e);
  if (!c.eof()) s->semi = c.expect_punct(";");
  return s;
}

// True when the invisible group ahead holds a statement that is not an
// expression: a `let` or an item, after any outer attributes. A group
// holding only a visibility is the start of an item, not a statement.
bool peek_stmt_group(const Cursor& c) {
  const TokenTree* g = c.peek_group_tree(Delim::None);
  if (!g || peek_visibility_group(c)) return false;
  ParseState state = *c.state();  // a look inside counts toward the limits
  Cursor inner(*g->stream(), g->close(), &state);
  List<Attribute> attrs;
  try {
    parse_outer_attrs(inner, attrs);
  } catch (const Error&) {
    return false;
  }
  return inner.peek_keyword("let") || peek_item_start(inner);
}

// stmt_group: invisible_group(outer_attr* (local | item)) ';'?
P<Stmt> parse_stmt_group(Cursor& c) {
  auto s = make_node<StmtGroup>();
  Cursor inner = c.expect_group(Delim::None, &s->group);
  List<Attribute> attrs;
  parse_outer_attrs(inner, attrs);
  if (inner.peek_keyword("let")) {
    s->stmt = parse_local(inner, std::move(attrs), true);
  } else {
    auto item = make_node<StmtItem>();
    item->item = parse_item_with_attrs(inner, std::move(attrs));
    s->stmt = std::move(item);
  }
  inner.expect_end();
  s->semi = c.eat_punct(";");
  return s;
}

}  // namespace

bool peek_item_start(const Cursor& c) {
  if (peek_visibility_group(c)) {
    // `$v fn f() {}`: the item follows the visibility's group.
    Cursor after = c;
    after.next();
    return peek_item_start(after);
  }
  const TokenTree* t = c.peek();
  if (!t || !t->is_ident() || t->raw) return false;
  std::string_view kw = t->text();
  if (kw == "fn" || kw == "pub" || kw == "struct" || kw == "enum" || kw == "trait" ||
      kw == "impl" || kw == "type" || kw == "mod" || kw == "use" || kw == "extern" ||
      kw == "static") {
    return true;
  }
  // `const {}` and `unsafe {}` are block expressions.
  if (kw == "const" || kw == "unsafe") return !peek_block(c, 1);
  if (kw == "async") {
    return c.peek_keyword("fn", 1) || c.peek_keyword("unsafe", 1) || c.peek_keyword("extern", 1);
  }
  if (kw == "union") return c.peek_ident(1) && !peek_underscore(c, 1);
  if (kw == "auto") return c.peek_keyword("trait", 1);
  if (kw == "macro_rules") return c.peek_punct("!", 1) && c.peek_ident(2);
  return false;
}

bool peek_block(const Cursor& c, size_t n) {
  const TokenTree* t = c.peek(n);
  if (!t || !t->is_group()) return false;
  if (t->delim == Delim::Brace) return true;
  return t->delim == Delim::None && t->stream()->size() == 1 &&
         (*t->stream())[0].is_group(Delim::Brace);
}

Block parse_block(Cursor& c) {
  DepthGuard g(c);
  Block b;
  if (c.peek_group(Delim::None) && peek_block(c)) {
    Delimited group;
    Cursor outer = c.expect_group(Delim::None, &group);
    b = parse_block(outer);
    b.group = group;
    return b;
  }
  Cursor inner = c.expect_group(Delim::Brace, &b.brace);
  parse_inner_attrs(inner, b.inner_attrs);
  b.stmts = parse_block_stmts(inner);
  return b;
}

List<P<Stmt>> parse_block_stmts(Cursor& c) {
  List<P<Stmt>> stmts;
  while (!c.eof()) stmts.push_back(parse_stmt(c));
  return stmts;
}

P<Stmt> parse_stmt(Cursor& c) {
  if (c.peek_punct(";")) {
    auto s = make_node<StmtEmpty>();
    s->semi = c.expect_punct(";");
    return s;
  }
  if (c.peek_group(Delim::None) && peek_stmt_group(c)) return parse_stmt_group(c);
  List<Attribute> attrs;
  parse_outer_attrs(c, attrs);
  if (c.peek_keyword("let")) return parse_local(c, std::move(attrs), false);
  if (peek_item_start(c)) {
    auto s = make_node<StmtItem>();
    s->item = parse_item_with_attrs(c, std::move(attrs));
    return s;
  }
  if (peek_stmt_macro(c)) return parse_macro_stmt(c, std::move(attrs));
  auto s = make_node<StmtExpr>();
  s->expr = detail::parse_stmt_expr(c, std::move(attrs));
  if (c.peek_punct(";")) {
    s->semi = c.expect_punct(";");
  } else if (!c.eof() && !expr_is_block_like(*s->expr)) {
    c.error("expected `;`");
  }
  return s;
}

// --- Printing --------------------------------------------------------------

void print(Printer& p, const Block& node) {
  auto braces = [&](Printer& q) {
    q.group(Delim::Brace, node.brace, [&](Printer& r) {
      print_attrs(r, node.inner_attrs);
      for (auto& s : node.stmts) print(r, *s);
    });
  };
  if (node.group) {
    p.group(Delim::None, *node.group, braces);
  } else {
    braces(p);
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
  if (const auto* typed = node_as<PatType>(*node.pat)) {
    // `let $p: T` with an or-pattern fragment prints in its group: the
    // compiler asks for parentheses around it, as it does for the native
    // function (a closure parameter, printed as a PatType, gets them).
    print_attrs(p, typed->attrs);
    print(p, *typed->pat);
    p.punct(":", typed->colon);
    print(p, *typed->ty);
  } else {
    print(p, *node.pat);
  }
  if (node.init) print(p, *node.init);
  if (node.semi_token) p.punct(";", *node.semi_token);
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

void print(Printer& p, const StmtTokens& node) { p.tokens(node.tokens); }

// --- Walks -----------------------------------------------------------------

template <class V>
void walk_block(V& v, Walked<V, Block>& node) {
  for (auto& a : node.inner_attrs) v.visit_attribute(a);
  for (auto& s : node.stmts) v.visit_stmt(s);
}

template <class V>
void walk_local_init(V& v, Walked<V, LocalInit>& node) {
  v.visit_expr(node.expr);
  visit_ptr(v, node.diverge, &V::visit_block);
}

template <class V>
void walk_stmt_local(V& v, Walked<V, StmtLocal>& node) {
  for (auto& a : node.attrs) v.visit_attribute(a);
  v.visit_pat(node.pat);
  if (node.init) v.visit_local_init(*node.init);
}

template <class V>
void walk_stmt_item(V& v, Walked<V, StmtItem>& node) {
  v.visit_item(node.item);
}

template <class V>
void walk_stmt_expr(V& v, Walked<V, StmtExpr>& node) {
  v.visit_expr(node.expr);
}

template <class V>
void walk_stmt_macro(V& v, Walked<V, StmtMacro>& node) {
  for (auto& a : node.attrs) v.visit_attribute(a);
  v.visit_macro(node.mac);
}

template <class V>
void walk_stmt_empty(V&, Walked<V, StmtEmpty>&) {}

template <class V>
void walk_stmt_group(V& v, Walked<V, StmtGroup>& node) {
  v.visit_stmt(node.stmt);
}

// Its tokens are not syntax nodes: nothing to walk.
template <class V>
void walk_stmt_tokens(V&, Walked<V, StmtTokens>&) {}

// This area's walks, for the mutable and the read-only walker.
#define KESTREL_ONLY_AREA_stmt
#include "syntax/area_walks.inc"

}  // namespace kestrel::syntax
