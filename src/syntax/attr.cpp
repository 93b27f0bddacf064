// Attributes, visibility and macro invocations: parsing, printing and
// walking.
#include "syntax/tree.hpp"

namespace kestrel::syntax {

// --- Parsing -----------------------------------------------------------------

bool peek_outer_attr(const Cursor& c) {
  // A bracket group is a single token tree, so offset 1 lands on the whole `[...]` and nothing is
  // consumed.
  return c.peek_punct("#") && c.peek_group(Delim::Bracket, 1);
}

bool peek_inner_attr(const Cursor& c) {
  return c.peek_punct("#") && c.peek_punct("!", 1) && c.peek_group(Delim::Bracket, 2);
}

namespace {

// attr: '#' '!'? '[' attr_path attr_input? ']'
// attr_input: delim_token_tree | '=' token+
Attribute parse_attribute(Cursor& c, AttrStyle style) {
  Attribute attr;
  attr.style = style;
  attr.pound = c.expect_punct("#");
  if (style == AttrStyle::Inner) attr.bang = c.expect_punct("!");
  Cursor bracket = c.expect_group(Delim::Bracket, &attr.bracket);
  // `in` is the cursor the rest of the function reads. It starts as a copy of `bracket` and is
  // swapped for the contents of the invisible group when that group is all the brackets hold,
  // which `!bracket.peek(1)` checks.
  Cursor in = bracket;
  if (bracket.peek_group(Delim::None) && !bracket.peek(1)) {
    Delimited group;
    in = bracket.expect_group(Delim::None, &group);
    attr.meta_group = group;
  }
  // `unsafe` is taken as a one-segment path only when parentheses follow, so
  // `#[unsafe(no_mangle)]` gets the path `unsafe` and the tokens `(no_mangle)`.
  if (in.peek_keyword("unsafe") && in.peek_group(Delim::Paren, 1)) {
    // `#[unsafe(no_mangle)]`
    attr.path = Path(in.expect_any_ident());
  } else {
    attr.path = parse_path(in, PathStyle::Mod);
  }
  // Taken after the path, so that tokens_since(start) below returns only the input. For `#[test]`
  // nothing is consumed from here on and the token list stays empty.
  size_t start = in.pos();
  if (!in.eof()) {
    if (in.peek_group(Delim::Paren) || in.peek_group(Delim::Bracket) ||
        in.peek_group(Delim::Brace)) {
      in.next();
      // A delimited input has to be the last thing in the attribute: `#[a(b) c]` fails here with
      // "unexpected token".
      in.expect_end();
    } else if (in.peek_punct("=") && !in.peek_punct("==")) {
      in.next();
      // For `#[doc =]` the cursor is at its end, so the message comes out as "unexpected end of
      // input, expected an expression after `=`". Otherwise the tokens up to the end are taken
      // without being parsed as an expression.
      if (in.eof()) in.error("expected an expression after `=`");
      while (!in.eof()) in.next();
    } else {
      // The results of these tests are ignored; they only collect names for the message. `#[a b]`
      // reports "expected one of: parentheses, square brackets, curly braces, `=`". error()
      // throws, so control never reaches the token copy below.
      Lookahead1 la(in);
      la.group(Delim::Paren);
      la.group(Delim::Bracket);
      la.group(Delim::Brace);
      la.punct("=");
      la.error();
    }
  }
  attr.tokens = in.tokens_since(start);
  return attr;
}

}  // namespace

// outer_attrs: ('#' '[' attr_path attr_input? ']')*
void parse_outer_attrs(Cursor& c, List<Attribute>& out) {
  while (true) {
    // An inner attribute is an error and not the end of the list, so the user hears about the
    // misplaced `#!` itself. Anything else ends the loop unconsumed, even a `#` that starts no
    // attribute.
    if (peek_outer_attr(c)) {
      out.push_back(parse_attribute(c, AttrStyle::Outer));
    } else if (peek_inner_attr(c)) {
      c.error("an inner attribute is not allowed here");
    } else {
      return;
    }
  }
}

// inner_attrs: ('#' '!' '[' attr_path attr_input? ']')*
void parse_inner_attrs(Cursor& c, List<Attribute>& out) {
  while (peek_inner_attr(c)) out.push_back(parse_attribute(c, AttrStyle::Inner));
}

namespace {

// Whether the tokens of an invisible group are a whole visibility, as a
// `$vis:vis` delivers it: nothing, `pub`, or `pub` and a parenthesized
// restriction.
bool is_visibility_group(const TokenStream& ts) {
  if (ts.empty()) return true;
  if (!ts[0].is_keyword("pub")) return false;
  // The contents of the parentheses are not checked here. A group holding `pub (u8)` passes, and
  // parse_visibility then rejects it, because the parentheses are left over at its expect_end().
  return ts.size() == 1 || (ts.size() == 2 && ts[1].is_group(Delim::Paren));
}

// The parenthesized group after `pub` restricts it: `(crate)`, `(self)`,
// `(super)` or `(in path)`. Anything else, as in `struct S(pub (u8, u8));`,
// is a type that follows a plain `pub`.
bool is_restriction(const TokenStream& ts) {
  // `pub ()` is a public field of unit type. The test also protects the ts[0] reads below.
  if (ts.empty()) return false;
  if (ts[0].is_keyword("in")) return true;
  // The single-token condition separates `pub (crate)` from a parenthesized type such as `pub
  // (crate::T)`, which starts with the same keyword but has more tokens.
  return ts.size() == 1 &&
         (ts[0].is_keyword("crate") || ts[0].is_keyword("self") || ts[0].is_keyword("super"));
}

}  // namespace

bool peek_visibility_group(const Cursor& c) {
  const TokenTree* g = c.peek_group_tree(Delim::None);
  return g != nullptr && is_visibility_group(*g->stream());
}

// visibility: ('pub' ('(' ('crate' | 'self' | 'super' | 'in' path) ')')?)?
Visibility parse_visibility(Cursor& c) {
  Visibility vis;
  if (const TokenTree* g = c.peek_group_tree(Delim::None)) {
    // A group that holds something else, such as a whole type, is left unconsumed for the caller,
    // and the visibility is reported as inherited.
    if (!is_visibility_group(*g->stream())) return vis;
    Delimited spans;
    Cursor inner = c.expect_group(Delim::None, &spans);
    // This recursion goes one level deep: the group is empty or starts with `pub`, so the inner
    // call cannot meet another invisible group first.
    vis = parse_visibility(inner);
    inner.expect_end();
    // Set after the inner parse, whose result overwrites `vis`. For an empty group this is the
    // only trace, and it lets print() put the empty group back.
    vis.group = spans;
    return vis;
  }
  vis.pub_token = c.eat_keyword("pub");
  if (!vis.pub_token) return vis;
  vis.kind = VisibilityKind::Public;
  const TokenTree* paren = c.peek_group_tree(Delim::Paren);
  // The parentheses have only been peeked at, so in `pub (u8, u8)` they are still there for the
  // type parser.
  if (!paren || !is_restriction(*paren->stream())) return vis;
  vis.kind = VisibilityKind::Restricted;
  Cursor in = c.expect_group(Delim::Paren, &vis.paren);
  if ((vis.in_token = in.eat_keyword("in"))) {
    vis.path = parse_path(in, PathStyle::Mod);
  } else {
    // `crate`, `self` and `super` are keywords, which expect_ident() would refuse.
    vis.path = Path(in.expect_any_ident());
  }
  in.expect_end();
  return vis;
}

// macro_rest: '!' delim_token_tree
Macro parse_macro_rest(Cursor& c, Path path) {
  Macro mac;
  mac.path = std::move(path);
  mac.bang = c.expect_punct("!");
  const TokenTree* t = c.peek();
  // Covers the end of input, where `t` is null, and an invisible group, which cannot delimit a
  // macro body. The error() call inside throws, so `t` is a visible group from here on.
  if (!t || !t->is_group() || t->delim == Delim::None) {
    Lookahead1 la(c);
    la.group(Delim::Paren);
    la.group(Delim::Bracket);
    la.group(Delim::Brace);
    la.error();
  }
  mac.delim = t->delim;
  mac.spans = Delimited{t->span, t->open(), t->close()};
  mac.tokens = *t->stream();
  c.next();
  return mac;
}

// --- Printing ----------------------------------------------------------------

void print(Printer& p, const Attribute& node) {
  p.punct("#", node.pound);
  if (node.style == AttrStyle::Inner) {
    // An inner attribute without a `!` token of its own prints one at the location of its `#`.
    p.punct("!", node.bang ? *node.bang : node.pound);
  }
  p.group(Delim::Bracket, node.bracket, [&](Printer& q) {
    // Path and tokens go back inside the invisible group they were read from, so the output nests
    // as the input did.
    if (node.meta_group) {
      q.group(Delim::None, *node.meta_group, [&](Printer& r) {
        print(r, node.path);
        r.tokens(node.tokens);
      });
      return;
    }
    print(q, node.path);
    q.tokens(node.tokens);
  });
}

void print_attrs(Printer& p, const List<Attribute>& attrs) {
  for (auto& a : attrs) print(p, a);
}

void print_attrs(Printer& p, const List<Attribute>& attrs, AttrStyle style) {
  for (auto& a : attrs) {
    if (a.style == style) print(p, a);
  }
}

namespace {

void print_visibility_body(Printer& p, const Visibility& node) {
  // A visibility can be public or restricted without a parsed `pub` token; the keyword is then
  // placed at the call site. `kind` alone decides what is printed.
  const FixedToken pub = node.pub_token ? *node.pub_token : FixedToken::at(Span::call_site());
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
  // The group is printed even when the visibility is inherited, so an empty `$vis:vis` group
  // survives the round trip.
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

template <class V>
void walk_attribute(V& v, Walked<V, Attribute>& node) {
  // Only the path is visited. The input is raw tokens, so names inside `#[cfg(...)]` are not
  // reached by a visitor.
  v.visit_path(node.path);
}

template <class V>
void walk_visibility(V& v, Walked<V, Visibility>& node) {
  // The path is filled in only for a restricted visibility; for the other kinds it is a default
  // value and must not be visited.
  if (node.kind == VisibilityKind::Restricted) v.visit_path(node.path);
}

template <class V>
void walk_macro(V& v, Walked<V, Macro>& node) {
  // The macro body is not parsed, so this walk does not reach a `self` in `println!("{}",
  // self.x)`. A rewrite that has to see it must work on `node.tokens` itself.
  v.visit_path(node.path);
}

// This area's walks, for the mutable and the read-only walker.
#define KESTREL_ONLY_AREA_attr
#include "syntax/area_walks.inc"

}  // namespace kestrel::syntax
