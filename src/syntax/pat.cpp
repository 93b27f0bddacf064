// Patterns: parsing and printing.
#include <memory>
#include <utility>

#include "syntax/tree.hpp"

namespace kestrel::syntax {

namespace {

// A `|` that separates alternatives: not the start of `||` or `|=`.
bool peek_or_vert(const Cursor& c) {
  return c.peek_punct("|") && !c.peek_punct("||") && !c.peek_punct("|=");
}

// `..` that is neither `..=` nor `...`.
bool peek_dot2(const Cursor& c) {
  return c.peek_punct("..") && !c.peek_punct("..=") && !c.peek_punct("...");
}

bool peek_range_limits(const Cursor& c) { return c.peek_punct(".."); }

bool peek_bool(const Cursor& c, size_t n = 0) {
  return c.peek_keyword("true", n) || c.peek_keyword("false", n);
}

// True when the tokens at `c` start a path: `::`, `<` (a qualified path),
// an identifier or one of the path keywords.
bool peek_pat_path_start(const Cursor& c) {
  if (c.peek_punct("::") || c.peek_punct("<")) return true;
  if (c.peek_ident()) return true;
  return c.peek_keyword("self") || c.peek_keyword("Self") || c.peek_keyword("super") ||
         c.peek_keyword("crate");
}

// True when the next tokens can start the end bound of a range pattern.
bool peek_range_bound(const Cursor& c) {
  if (c.peek_literal() || c.peek_punct("-") || c.peek_group(Delim::None)) return true;
  if (c.peek_keyword("const") && c.peek_group(Delim::Brace, 1)) return true;
  return peek_pat_path_start(c) && !peek_underscore(c);
}

// The content of an invisible group as a pattern, requiring that nothing
// is left over.
P<PatGroup> parse_pat_group(Cursor& c) {
  auto node = make_node<PatGroup>();
  Cursor inner = c.expect_group(Delim::None, &node->group);
  node->pat = parse_pat(inner);
  inner.expect_end();
  return node;
}

// True when the token tree `n` ahead is an invisible group holding exactly
// one literal (a `$l:literal` fragment).
bool peek_literal_group(const Cursor& c, size_t n) {
  const TokenTree* g = c.peek(n);
  return g && g->is_group(Delim::None) && g->stream()->size() == 1 &&
         (*g->stream())[0].is_literal();
}

// lit_pat: '-'? literal | '-' invisible_group(literal) | 'true' | 'false'
P<PatLit> parse_pat_lit(Cursor& c) {
  auto node = make_node<PatLit>();
  node->minus = c.eat_punct("-");
  if (!node->minus && peek_bool(c)) {
    const TokenTree& t = c.next();
    node->lit = Lit{t.text(), t.span};
    return node;
  }
  if (node->minus && peek_literal_group(c, 0)) {
    Delimited group;
    Cursor inner = c.expect_group(Delim::None, &group);
    node->lit = inner.expect_literal();
    node->lit_group = group;
    return node;
  }
  node->lit = c.expect_literal();
  return node;
}

// const_pat: 'const' block
P<PatConst> parse_pat_const(Cursor& c) {
  auto node = make_node<PatConst>();
  node->const_token = c.expect_keyword("const");
  node->block = make_node<Block>(parse_block(c));
  return node;
}

// range_bound: '-'? literal | qpath | const_pat | invisible group
P<Pat> parse_range_bound(Cursor& c) {
  if (c.peek_group(Delim::None)) return parse_pat_group(c);
  if (c.peek_keyword("const")) return parse_pat_const(c);
  if (c.peek_literal() || c.peek_punct("-")) return parse_pat_lit(c);
  if (peek_pat_path_start(c) && !peek_underscore(c)) {
    auto node = make_node<PatPath>();
    parse_qpath(c, PathStyle::Expr, node->qself, node->path);
    return node;
  }
  c.error("expected range pattern bound");
}

// range_rest: ('..=' range_bound | '...' range_bound | '..' range_bound?)   after the start bound
P<Pat> parse_range_rest(Cursor& c, P<Pat> start) {
  auto node = make_node<PatRange>();
  node->start = std::move(start);
  if (c.peek_punct("...")) {
    node->limits = RangeLimits::ClosedDots;
    node->limits_token = c.expect_punct("...");
    node->end = parse_range_bound(c);
  } else if (c.peek_punct("..=")) {
    node->limits = RangeLimits::Closed;
    node->limits_token = c.expect_punct("..=");
    node->end = parse_range_bound(c);
  } else {
    node->limits = RangeLimits::HalfOpen;
    node->limits_token = c.expect_punct("..");
    if (peek_range_bound(c)) node->end = parse_range_bound(c);
  }
  return node;
}

// A pattern that may start a range: a literal, a path or a const block,
// followed by the range limits when they come next.
P<Pat> maybe_range(Cursor& c, P<Pat> bound) {
  if (peek_range_limits(c)) return parse_range_rest(c, std::move(bound));
  return bound;
}

// elems: (pat (',' pat)* ','?)?   up to the end of the group
Punctuated<P<Pat>> parse_pat_list(Cursor& inner) {
  Punctuated<P<Pat>> list;
  while (!inner.eof()) {
    list.items.push_back(parse_pat(inner));
    if (inner.eof()) break;
    list.seps.push_back(inner.expect_punct(","));
  }
  return list;
}

// ident_pat: 'ref'? 'mut'? ident ('@' pat_no_top_alt)?
P<PatIdent> parse_pat_ident(Cursor& c) {
  auto node = make_node<PatIdent>();
  node->by_ref = c.eat_keyword("ref");
  node->mutability = c.eat_keyword("mut");
  node->ident = c.expect_ident();
  if (c.peek_punct("@")) {
    node->at_token = c.expect_punct("@");
    node->subpat = parse_pat_no_top_alt(c);
  }
  return node;
}

// field_pat: outer_attr* (ident ':' pat | index ':' pat | 'ref'? 'mut'? ident)
FieldPat parse_field_pat(Cursor& c, List<Attribute> attrs) {
  FieldPat field;
  field.attrs = std::move(attrs);
  if (c.peek_literal()) {
    field.index = c.expect_literal();
    field.colon = c.expect_punct(":");
    field.pat = parse_pat(c);
    return field;
  }
  if (c.peek_ident() && c.peek_punct(":", 1) && !c.peek_punct("::", 1)) {
    field.ident = c.expect_ident();
    field.colon = c.expect_punct(":");
    field.pat = parse_pat(c);
    return field;
  }
  // The shorthand binds the field's name; it takes no `@` subpattern.
  auto binding = make_node<PatIdent>();
  binding->by_ref = c.eat_keyword("ref");
  binding->mutability = c.eat_keyword("mut");
  binding->ident = c.expect_ident();
  field.ident = binding->ident;
  field.pat = std::move(binding);
  return field;
}

// struct_body: '{' (field_pat (',' field_pat)* ','?)? (outer_attr* '..')? '}'
void parse_struct_body(Cursor& c, PatStruct& node) {
  Cursor inner = c.expect_group(Delim::Brace, &node.brace);
  while (!inner.eof()) {
    List<Attribute> attrs;
    parse_outer_attrs(inner, attrs);
    if (peek_dot2(inner)) {
      node.rest = make_node<PatRest>();
      node.rest->attrs = std::move(attrs);
      node.rest->dot2 = inner.expect_punct("..");
      if (!inner.eof()) inner.error("expected `}`");
      break;
    }
    node.fields.items.push_back(parse_field_pat(inner, std::move(attrs)));
    if (inner.eof()) break;
    node.fields.seps.push_back(inner.expect_punct(","));
  }
}

// The patterns that begin with a path: a path alone, a tuple struct, a
// struct, a macro invocation, or a range whose start is a path.
P<Pat> parse_path_pat(Cursor& c, std::optional<QSelf> qself, Path path) {
  if (!qself && c.peek_punct("!") && !c.peek_punct("!=")) {
    auto node = make_node<PatMacro>();
    node->mac = parse_macro_rest(c, std::move(path));
    return node;
  }
  if (c.peek_group(Delim::Paren)) {
    auto node = make_node<PatTupleStruct>();
    node->qself = std::move(qself);
    node->path = std::move(path);
    Cursor inner = c.expect_group(Delim::Paren, &node->paren);
    node->elems = parse_pat_list(inner);
    return node;
  }
  if (c.peek_group(Delim::Brace)) {
    auto node = make_node<PatStruct>();
    node->qself = std::move(qself);
    node->path = std::move(path);
    parse_struct_body(c, *node);
    return node;
  }
  auto node = make_node<PatPath>();
  node->qself = std::move(qself);
  node->path = std::move(path);
  return maybe_range(c, std::move(node));
}

// tuple_or_paren: '(' ')' | '(' pat ')' | '(' pat ',' (pat (',' pat)* ','?)? ')'
P<Pat> parse_paren_pat(Cursor& c) {
  Delimited paren;
  Cursor inner = c.expect_group(Delim::Paren, &paren);
  Punctuated<P<Pat>> elems = parse_pat_list(inner);
  if (elems.size() == 1 && !elems.trailing() && elems[0]->kind != PatKind::Rest) {
    auto node = make_node<PatParen>();
    node->paren = paren;
    node->pat = std::move(elems.items[0]);
    return node;
  }
  auto node = make_node<PatTuple>();
  node->paren = paren;
  node->elems = std::move(elems);
  return node;
}

// An invisible group in pattern position. A group holding a path may be
// followed by the parentheses of a tuple struct or the braces of a struct
// pattern (`$p(x)`, `$p { .. }`): the path keeps the group and prints back
// inside it. Any other group holds a whole pattern, which may start a
// range.
P<Pat> parse_group_start(Cursor& c) {
  if (c.peek_group(Delim::Paren, 1) || c.peek_group(Delim::Brace, 1)) {
    Delimited group;
    Cursor probe = c;
    Cursor inner = probe.expect_group(Delim::None, &group);
    Cursor path_cursor = inner;
    if (peek_pat_path_start(path_cursor) && !path_cursor.peek_punct("<")) {
      Path path = parse_path(path_cursor, PathStyle::Expr);
      if (path_cursor.eof()) {
        path.group = group;
        c.advance_to(probe);
        return parse_path_pat(c, std::nullopt, std::move(path));
      }
    }
  }
  return maybe_range(c, parse_pat_group(c));
}

// The first token of a pattern picks its form.
P<Pat> parse_pat_primary(Cursor& c) {
  if (c.peek_group(Delim::None)) return parse_group_start(c);
  if (peek_underscore(c)) {
    auto node = make_node<PatWild>();
    node->underscore = FixedToken::at(c.next().span);
    return node;
  }
  if (c.peek_punct("..=")) return parse_range_rest(c, nullptr);
  if (c.peek_punct("...")) c.error("expected pattern");
  if (c.peek_punct("..")) {
    Cursor ahead = c;
    FixedToken dot2 = ahead.expect_punct("..");
    if (peek_range_bound(ahead)) return parse_range_rest(c, nullptr);
    c.advance_to(ahead);
    auto node = make_node<PatRest>();
    node->dot2 = dot2;
    return node;
  }
  if (c.peek_punct("&")) {
    auto node = make_node<PatReference>();
    node->and_token = c.expect_punct("&");
    node->mutability = c.eat_keyword("mut");
    node->pat = parse_pat_no_top_alt(c);
    if (node->pat->kind == PatKind::Range) {
      throw Error("the range pattern here has ambiguous interpretation", node->and_token.span());
    }
    return node;
  }
  if (c.peek_group(Delim::Paren)) return parse_paren_pat(c);
  if (c.peek_group(Delim::Bracket)) {
    auto node = make_node<PatSlice>();
    Cursor inner = c.expect_group(Delim::Bracket, &node->bracket);
    node->elems = parse_pat_list(inner);
    return node;
  }
  if (c.peek_keyword("ref") || c.peek_keyword("mut")) return parse_pat_ident(c);
  if (c.peek_keyword("const") && c.peek_group(Delim::Brace, 1)) {
    return maybe_range(c, parse_pat_const(c));
  }
  if (c.peek_literal() || (c.peek_punct("-") && (c.peek_literal(1) || peek_literal_group(c, 1))) ||
      peek_bool(c)) {
    return maybe_range(c, parse_pat_lit(c));
  }
  if (peek_pat_path_start(c)) {
    // A lone identifier is a binding unless a path, a tuple struct, a
    // struct, a macro invocation or a range follows it.
    bool binding = c.peek_ident() && !c.peek_punct("::", 1) && !c.peek_punct("!", 1) &&
                   !c.peek_group(Delim::Paren, 1) && !c.peek_group(Delim::Brace, 1) &&
                   !c.peek_punct("..", 1);
    if (binding) return parse_pat_ident(c);
    std::optional<QSelf> qself;
    Path path;
    parse_qpath(c, PathStyle::Expr, qself, path);
    return parse_path_pat(c, std::move(qself), std::move(path));
  }
  c.error("expected pattern");
}

// Printing helpers.

void print_attrs_of(Printer& p, const Pat& node) { print_attrs(p, node.attrs); }

void print_opt_pat(Printer& p, const P<Pat>& pat) {
  if (pat) print(p, *pat);
}

}  // namespace

bool peek_underscore(const Cursor& c, size_t n) {
  const TokenTree* t = c.peek(n);
  return t && t->is_keyword("_");
}

// pat: '|'? pat_no_top_alt ('|' pat_no_top_alt)*
P<Pat> parse_pat(Cursor& c) {
  DepthGuard guard(c);
  std::optional<FixedToken> leading;
  if (peek_or_vert(c)) leading = c.expect_punct("|");
  P<Pat> first = parse_pat_no_top_alt(c);
  if (!leading && !peek_or_vert(c)) return first;
  auto node = make_node<PatOr>();
  node->leading_vert = leading;
  node->cases.items.push_back(std::move(first));
  while (peek_or_vert(c)) {
    node->cases.seps.push_back(c.expect_punct("|"));
    node->cases.items.push_back(parse_pat_no_top_alt(c));
  }
  return node;
}

// pat_no_top_alt: ident_pat | '_' | '..' | range | lit_pat | path_pat |
//                 tuple | slice | '&' 'mut'? pat | const_pat | group
P<Pat> parse_pat_no_top_alt(Cursor& c) {
  DepthGuard guard(c);
  return parse_pat_primary(c);
}

// --- Printing -----------------------------------------------------------------

namespace {

// True when `content` (a group's pattern, seen through further groups)
// would read differently without the group at `pos`.
bool regroups_at(const Pat& content, PatPosition pos) {
  const Pat* cur = &content;
  while (const auto* g = node_as<PatGroup>(*cur)) cur = g->pat.get();
  if (cur->kind == PatKind::Or) return true;
  if (pos == PatPosition::NoTopAlt) return false;
  if (cur->kind == PatKind::Range) return true;
  const auto* id = node_as<PatIdent>(*cur);
  return pos == PatPosition::Reference && id && id->mutability && !id->by_ref;
}

}  // namespace

void print_pat_at(Printer& p, const Pat& node, PatPosition pos) {
  const auto* g = node_as<PatGroup>(node);
  if (!g || !regroups_at(*g->pat, pos)) return print(p, node);
  print_attrs_of(p, node);
  p.group(Delim::Paren, g->group, [&](Printer& q) { print(q, *g->pat); });
}

void print(Printer& p, const PatConst& node) {
  print_attrs_of(p, node);
  p.keyword("const", node.const_token);
  print(p, *node.block);
}

void print(Printer& p, const PatGroup& node) {
  print_attrs_of(p, node);
  p.group(Delim::None, node.group, [&](Printer& q) { print(q, *node.pat); });
}

void print(Printer& p, const PatIdent& node) {
  print_attrs_of(p, node);
  if (node.by_ref) p.keyword("ref", *node.by_ref);
  if (node.mutability) p.keyword("mut", *node.mutability);
  p.ident(node.ident);
  if (node.at_token) {
    p.punct("@", *node.at_token);
    print_pat_at(p, *node.subpat, PatPosition::NoTopAlt);
  }
}

void print(Printer& p, const PatLit& node) {
  print_attrs_of(p, node);
  if (node.minus) p.punct("-", *node.minus);
  if (node.lit_group) {
    p.group(Delim::None, *node.lit_group, [&](Printer& q) { q.literal(node.lit); });
  } else if (node.is_bool()) {
    p.ident(Ident(node.lit.text, node.lit.span));
  } else {
    p.literal(node.lit);
  }
}

void print(Printer& p, const PatMacro& node) {
  print_attrs_of(p, node);
  print(p, node.mac);
}

void print(Printer& p, const PatOr& node) {
  print_attrs_of(p, node);
  if (node.leading_vert) p.punct("|", *node.leading_vert);
  print_punctuated(p, node.cases, "|");
}

void print(Printer& p, const PatParen& node) {
  print_attrs_of(p, node);
  p.group(Delim::Paren, node.paren, [&](Printer& q) { print(q, *node.pat); });
}

void print(Printer& p, const PatPath& node) {
  print_attrs_of(p, node);
  print_qpath(p, node.qself, node.path);
}

void print(Printer& p, const PatRange& node) {
  print_attrs_of(p, node);
  print_opt_pat(p, node.start);
  const char* limits = node.limits == RangeLimits::Closed       ? "..="
                       : node.limits == RangeLimits::ClosedDots ? "..."
                                                                : "..";
  p.punct(limits, node.limits_token);
  print_opt_pat(p, node.end);
}

void print(Printer& p, const PatReference& node) {
  print_attrs_of(p, node);
  p.punct("&", node.and_token);
  if (node.mutability) p.keyword("mut", *node.mutability);
  print_pat_at(p, *node.pat, node.mutability ? PatPosition::MutReference : PatPosition::Reference);
}

void print(Printer& p, const PatRest& node) {
  print_attrs_of(p, node);
  p.punct("..", node.dot2);
}

void print(Printer& p, const PatSlice& node) {
  print_attrs_of(p, node);
  p.group(Delim::Bracket, node.bracket, [&](Printer& q) { print_punctuated(q, node.elems, ","); });
}

// The shorthand `ref? mut? name` prints as written while its pattern is
// still a plain binding of the field's name; a walker that replaced it by
// another pattern gets `name: pattern`, the colon at the name's span.
void print(Printer& p, const FieldPat& node) {
  print_attrs(p, node.attrs);
  bool shorthand_holds = false;
  if (!node.colon && !node.index) {
    const auto* binding = node_as<PatIdent>(*node.pat);
    shorthand_holds = binding && !binding->subpat && binding->ident.text == node.ident.text &&
                      binding->ident.raw == node.ident.raw && binding->attrs.empty();
  }
  if (!shorthand_holds) {
    if (node.index) {
      p.literal(*node.index);
    } else {
      p.ident(node.ident);
    }
    p.punct(":", node.colon ? *node.colon : FixedToken::at(node.ident.span));
  }
  print(p, *node.pat);
}

void print(Printer& p, const PatStruct& node) {
  print_attrs_of(p, node);
  print_qpath(p, node.qself, node.path);
  p.group(Delim::Brace, node.brace, [&](Printer& q) {
    print_punctuated(q, node.fields, ",");
    if (node.rest) print(q, *node.rest);
  });
}

void print(Printer& p, const PatTuple& node) {
  print_attrs_of(p, node);
  p.group(Delim::Paren, node.paren, [&](Printer& q) { print_punctuated(q, node.elems, ","); });
}

void print(Printer& p, const PatTupleStruct& node) {
  print_attrs_of(p, node);
  print_qpath(p, node.qself, node.path);
  p.group(Delim::Paren, node.paren, [&](Printer& q) { print_punctuated(q, node.elems, ","); });
}

void print(Printer& p, const PatType& node) {
  print_attrs_of(p, node);
  print_pat_at(p, *node.pat, PatPosition::NoTopAlt);
  p.punct(":", node.colon);
  print(p, *node.ty);
}

void print(Printer& p, const PatWild& node) {
  print_attrs_of(p, node);
  p.keyword("_", node.underscore);
}

}  // namespace kestrel::syntax
