// Attributes, visibility and macro invocations: parsing, printing and
// walking.
#include "syntax/tree.hpp"

namespace kestrel::syntax {

// --- Parsing -----------------------------------------------------------------

bool peek_outer_attr(const Cursor& c) { return c.peek_punct("#") && c.peek_group(Delim::Bracket, 1); }

bool peek_inner_attr(const Cursor& c) {
  return c.peek_punct("#") && c.peek_punct("!", 1) && c.peek_group(Delim::Bracket, 2);
}

void parse_outer_attrs(Cursor&, std::vector<Attribute>&) {
  throw InternalError{"not implemented: parse_outer_attrs"};
}

void parse_inner_attrs(Cursor&, std::vector<Attribute>&) {
  throw InternalError{"not implemented: parse_inner_attrs"};
}

Visibility parse_visibility(Cursor&) { throw InternalError{"not implemented: parse_visibility"}; }

Macro parse_macro_rest(Cursor&, Path) { throw InternalError{"not implemented: parse_macro_rest"}; }

// --- Printing ----------------------------------------------------------------

void print(Printer& p, const Attribute& node) {
  p.punct("#", node.pound);
  if (node.style == AttrStyle::Inner) {
    p.punct("!", node.bang ? *node.bang : node.pound);
  }
  p.group(Delim::Bracket, node.bracket, [&](Printer& q) {
    print(q, node.path);
    q.tokens(node.tokens);
  });
}

void print_attrs(Printer& p, const std::vector<Attribute>& attrs) {
  for (const Attribute& a : attrs) print(p, a);
}

void print_attrs(Printer& p, const std::vector<Attribute>& attrs, AttrStyle style) {
  for (const Attribute& a : attrs) {
    if (a.style == style) print(p, a);
  }
}

namespace {

void print_visibility_body(Printer& p, const Visibility& node) {
  const Tok pub = node.pub_token ? *node.pub_token : Tok::at(Span::call_site());
  switch (node.kind) {
    case VisibilityKind::Inherited: return;
    case VisibilityKind::Public: return p.keyword("pub", pub);
    case VisibilityKind::Restricted:
      p.keyword("pub", pub);
      p.group(Delim::Paren, node.paren, [&](Printer& q) {
        if (node.in_token) q.keyword("in", *node.in_token);
        print(q, node.path);
      });
      return;
  }
}

}  // namespace

void print(Printer& p, const Visibility& node) {
  if (node.group) {
    p.group(Delim::None, *node.group, [&](Printer& q) { print_visibility_body(q, node); });
  } else {
    print_visibility_body(p, node);
  }
}

void print(Printer& p, const Macro& node) {
  print(p, node.path);
  p.punct("!", node.bang);
  p.push_group(node.delim, node.spans, node.tokens);
}

// --- Walking -----------------------------------------------------------------

void walk_attribute(VisitMut& v, Attribute& node) { v.visit_path(node.path); }

void walk_visibility(VisitMut& v, Visibility& node) {
  if (node.kind == VisibilityKind::Restricted) v.visit_path(node.path);
}

void walk_macro(VisitMut& v, Macro& node) { v.visit_path(node.path); }

}  // namespace kestrel::syntax
