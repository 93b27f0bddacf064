// Paths: parsing, printing and walking.
#include "syntax/tree.hpp"
#include "syntax/ty_detail.hpp"

namespace kestrel::syntax {

// --- Node helpers ------------------------------------------------------------

bool Path::is_ident(const char* name) const {
  // A name with arguments does not match: `Vec<u8>` is not the identifier `Vec`.
  const Ident* id = get_ident();
  return id && id->is(name);
}

// Returns null for `::a`, `a::b` and `a<T>`. `group` is not consulted, so a lone name that came as
// a `$p:path` fragment still counts. The result points into `segments` and is valid only while
// that segment stays in place.
const Ident* Path::get_ident() const {
  if (leading_colon || segments.size() != 1 || !segments[0].arguments.empty()) return nullptr;
  return &segments[0].ident;
}

// --- Parsing -----------------------------------------------------------------

namespace detail {

bool peek_underscore_token(const Cursor& c, size_t n) {
  const TokenTree* t = c.peek(n);
  return t && t->is_keyword("_");
}

// Leaves `_` out, so that parse_generic_argument reads it as a type and not as the name of an
// associated item.
bool peek_plain_ident(const Cursor& c, size_t n) {
  return c.peek_ident(n) && !peek_underscore_token(c, n);
}

bool peek_args_start(const Cursor& c, size_t n) {
  // `<=` and `<<=` are comparison and assignment operators (`x as u32 <= y`).
  return c.peek_punct("<", n) && !c.peek_punct("<=", n) && !c.peek_punct("<<=", n);
}

bool peek_lifetime_then_plus(const Cursor& c) {
  if (!c.peek_lifetime()) return false;
  // A lifetime is one token tree inside an invisible group (`$l:lifetime`),
  // two otherwise (`'` and the identifier).
  return c.peek_punct("+", c.peek_group(Delim::None) ? 1 : 2);
}

// parse_path_rest applies the same test to later segments, which `super::super::x` relies on.
bool peek_segment_ident(const Cursor& c, size_t n) {
  return peek_plain_ident(c, n) || c.peek_keyword("self", n) || c.peek_keyword("Self", n) ||
         c.peek_keyword("super", n) || c.peek_keyword("crate", n);
}

namespace {

// paren_args: '::'? '(' (type (',' type)* ','?)? ')' return_type_no_plus
P<ParenthesizedGenericArguments> parse_parenthesized_args(Cursor& c) {
  auto args = make_node<ParenthesizedGenericArguments>();
  args->colon2_token = c.eat_punct("::");
  Cursor in = c.expect_group(Delim::Paren, &args->paren);
  // `()` skips the loop, and `(A, B,)` gives two items and two separators: the trailing comma is
  // stored and the loop test then ends it.
  while (!in.eof()) {
    args->inputs.items.push_back(parse_type(in));
    if (in.eof()) break;
    args->inputs.seps.push_back(in.expect_punct(","));
  }
  // Read from `c`, since the arrow follows the parentheses. Without `+`, the `Send` in `Fn(A) -> B
  // + Send` is left to the enclosing bounds.
  args->output = parse_return_type(c, false);
  return args;
}

}  // namespace

// path_segment: segment_ident generic_args?
PathSegment parse_path_segment(Cursor& c, PathStyle style) {
  if (!peek_segment_ident(c)) c.error("expected identifier");
  PathSegment seg(c.expect_any_ident());
  parse_segment_arguments(c, style, seg);
  return seg;
}

// segment_args: ('::'? generic_args | paren_args)?   (as `style` allows)
// The compiler takes `Fn::(A) -> B` for `Fn(A) -> B` in a type, as it takes
// `Vec::<u8>` for `Vec<u8>`.
void parse_segment_arguments(Cursor& c, PathStyle style, PathSegment& seg) {
  // A module-style path takes no arguments; any `<` or `(` after it stays unread for the caller.
  if (style == PathStyle::Mod) return;
  // `::` is two tokens, so the token after it is at offset 2. In expression style this is the only
  // accepted form: `a::<b>` has arguments, while the `<` of `a < b` is left as an operator.
  bool turbofish = c.peek_punct("::") && peek_args_start(c, 2);
  if (turbofish || (style == PathStyle::Type && peek_args_start(c))) {
    seg.arguments.angle_bracketed =
        make_node<AngleBracketedGenericArguments>(parse_angle_bracketed_generic_arguments(c));
  } else if (style == PathStyle::Type && (c.peek_group(Delim::Paren) ||
                                          (c.peek_punct("::") && c.peek_group(Delim::Paren, 2)))) {
    seg.arguments.parenthesized = parse_parenthesized_args(c);
  }
}

// ('::' path_segment)*
void parse_path_rest(Cursor& c, PathStyle style, Path& path) {
  // Both parts are checked before `::` is consumed, so in `a::{b}` or `a::*` the `::` stays
  // unread. Adding a separator with each segment keeps one separator fewer than there are
  // segments.
  while (c.peek_punct("::") && peek_segment_ident(c, 2)) {
    path.segments.seps.push_back(c.expect_punct("::"));
    path.segments.items.push_back(parse_path_segment(c, style));
  }
}

// Answers whether the argument is surely a value. A bare name such as `N` gives false, because its
// tokens do not show whether it is a constant or a type; parse_generic_argument then reads it as a
// type.
bool peek_const_arg_start(const Cursor& c) {
  // Look through invisible groups (`$n:literal`, `$e:expr`) to the first
  // token they hold.
  Cursor at = c;
  while (const TokenTree* g = at.peek_group_tree(Delim::None)) {
    at = Cursor(*g->stream(), g->close(), c.state());
  }
  if (at.peek_literal() || at.peek_group(Delim::Brace)) return true;
  if (at.peek_punct("-") && at.peek_literal(1)) return true;
  return at.peek_keyword("true") || at.peek_keyword("false");
}

// const_arg: literal | '-' literal | 'true' | 'false' | block | path (when allowed)
P<Expr> parse_const_arg(Cursor& c, bool allow_path) {
  // The branches below only move the cursor over the argument to find its extent; the expression
  // itself is built afterwards from the tokens passed since this position.
  size_t start = c.pos();
  if (c.peek_punct("-") && c.peek_literal(1)) {
    c.next();
    c.next();
  } else if (peek_const_arg_start(c)) {
    // One step is enough: a literal, `true`, a `{ ... }` block and an invisible group are each one
    // token tree. A bare `-1` was taken above, so a minus can only be inside a group here.
    c.next();
  } else if (allow_path && peek_path_start(c)) {
    // The resulting path is dropped; the call serves to move the cursor past it.
    parse_path(c, PathStyle::Expr);
  } else {
    c.error("expected a literal, a block or a path");
  }
  // Parse just these tokens as an expression, so that what follows (a `>`
  // or a `,`) is not taken as an operator.
  TokenStream tokens = c.tokens_since(start);
  // For the `3` in `A<3, T>` this cursor holds `3` alone. expect_end then makes sure that
  // parse_expr used every token that was measured.
  Cursor sub(tokens, c.span(), c.state());
  P<Expr> expr = parse_expr(sub);
  sub.expect_end();
  return expr;
}

}  // namespace detail

// A leading `<` gives false, so a qualified path such as `<T>::X` must be recognized by the
// caller.
bool peek_path_start(const Cursor& c) {
  return c.peek_punct("::") || detail::peek_segment_ident(c);
}

// path: '::'? path_segment ('::' path_segment)*
Path parse_path(Cursor& c, PathStyle style) {
  if (c.peek_group(Delim::None)) {
    // A `$p:path` from `macro_rules!`: the whole path inside the group.
    DepthGuard g(c);
    Delimited spans;
    Cursor inner = c.expect_group(Delim::None, &spans);
    Path path = parse_path(inner, style);
    // The fragment must be exactly one path. Segments after the group, as in `$p::x`, are not
    // joined to it: this branch returns with `::x` unread.
    inner.expect_end();
    // With nested groups each level overwrites the value from the level below, so the outermost
    // group's spans are the ones kept.
    path.group = spans;
    return path;
  }
  Path path;
  path.leading_colon = c.eat_punct("::");
  path.segments.items.push_back(detail::parse_path_segment(c, style));
  detail::parse_path_rest(c, style, path);
  return path;
}

// qpath: '<' type ('as' path)? '>' '::' path_segment ('::' path_segment)* | path
void parse_qpath(Cursor& c, PathStyle style, std::optional<QSelf>& qself, Path& path) {
  // Clears a value left from earlier use of the caller's variable, so that a plain path ends with
  // no `qself`.
  qself.reset();
  if (!c.peek_punct("<")) {
    path = parse_path(c, style);
    return;
  }
  QSelf q;
  q.lt_token = c.expect_punct("<");
  q.ty = parse_type(c);
  path = Path();
  if (std::optional<FixedToken> as = c.eat_keyword("as")) {
    q.as_token = as;
    // The trait always uses type style, so `<T as Tr<u8>>::X` needs no `::` before `<u8>`. The
    // caller's `style` applies to the segments after `>`.
    path = parse_path(c, PathStyle::Type);
    // The trait path prints between `as` and `>`, not inside a group of
    // its own together with the segments after `>`.
    path.group.reset();
    // Marks where the trait path ends inside `segments`. For `<T as A::B>::C` it is 2: `A` and `B`
    // belong to the trait, and `C` at index 2 follows the `>`.
    q.position = path.segments.size();
    if (!c.peek_punct(">")) c.error("expected `>`");
  } else if (!c.peek_punct(">")) {
    c.error("expected `as` or `>`");
  }
  q.gt_token = c.expect_punct(">");
  FixedToken colons = c.expect_punct("::");
  // In `<T>::C` no segment precedes the `::`, so it is stored as the leading colon, where
  // print_qpath looks for it. With a trait it becomes the separator after the last trait segment,
  // and `leading_colon` stays free for a trait written `::A`.
  if (q.position == 0) {
    path.leading_colon = colons;
  } else {
    path.segments.seps.push_back(colons);
  }
  path.segments.items.push_back(detail::parse_path_segment(c, style));
  detail::parse_path_rest(c, style, path);
  qself = std::move(q);
}

namespace {

// assoc_item_or_type: ident generic_args? ('=' (type | const_arg) | ':' bounds)
//                   | type
P<GenericArgument> parse_ident_generic_argument(Cursor& c) {
  // The name and its generics are read before the form is known; the next token then decides
  // between `Item = ...`, `Item: ...` and a type starting with that name. Each branch moves both
  // into its own node.
  Ident ident = c.expect_ident();
  P<AngleBracketedGenericArguments> generics;
  if (detail::peek_args_start(c)) {
    generics =
        make_node<AngleBracketedGenericArguments>(parse_angle_bracketed_generic_arguments(c));
  }
  if (c.peek_punct("=") && !c.peek_punct("==")) {
    FixedToken eq = c.expect_punct("=");
    // `N = 3` becomes an AssocConst and `N = u8` an AssocType. `N = M` is also an AssocType, since
    // a bare path does not count as a value.
    if (detail::peek_const_arg_start(c)) {
      auto arg = make_node<AssocConst>();
      arg->ident = std::move(ident);
      arg->generics = std::move(generics);
      arg->eq_token = eq;
      arg->value = detail::parse_const_arg(c, false);
      return arg;
    }
    auto arg = make_node<AssocType>();
    arg->ident = std::move(ident);
    arg->generics = std::move(generics);
    arg->eq_token = eq;
    arg->ty = parse_type(c);
    return arg;
  }
  // `:` introduces bounds, as in `Item: Copy`, while the `::` of `a::b` continues a path.
  if (c.peek_punct(":") && !c.peek_punct("::")) {
    auto arg = make_node<Constraint>();
    arg->ident = std::move(ident);
    arg->generics = std::move(generics);
    arg->colon_token = c.expect_punct(":");
    arg->bounds = parse_opt_bounds(c);
    return arg;
  }
  // A type whose first segment is already parsed.
  Path path;
  PathSegment first(std::move(ident));
  // A segment has one argument list. If `<...>` was already read it is used as is; otherwise this
  // call still picks up the forms not tried above, such as `Vec::<u8>` or `Fn(A)`.
  if (generics) {
    first.arguments.angle_bracketed = std::move(generics);
  } else {
    detail::parse_segment_arguments(c, PathStyle::Type, first);
  }
  path.segments.items.push_back(std::move(first));
  detail::parse_path_rest(c, PathStyle::Type, path);
  auto arg = make_node<GenericArgumentType>();
  arg->ty = detail::parse_type_after_path(c, std::move(path), true);
  return arg;
}

// generic_arg: lifetime | const_arg | assoc_item_or_type | type
// A lifetime followed by `+` starts a type, a trait object without `dyn`
// (`Box<'static + Send>`), as the compiler reads it.
P<GenericArgument> parse_generic_argument(Cursor& c) {
  // Arguments recurse through their types, as in `A<B<C>>`, so each level takes its own guard.
  DepthGuard guard(c);
  if (c.peek_lifetime() && !detail::peek_lifetime_then_plus(c)) {
    auto arg = make_node<GenericArgumentLifetime>();
    arg->lifetime = c.expect_lifetime();
    return arg;
  }
  // Values are tried before names, because `true` and `false` are identifier tokens too.
  if (detail::peek_const_arg_start(c)) {
    auto arg = make_node<GenericArgumentConst>();
    arg->expr = detail::parse_const_arg(c, false);
    return arg;
  }
  if (detail::peek_plain_ident(c)) return parse_ident_generic_argument(c);
  // What remains does not begin with a plain name: `&T`, `(A, B)`, `[T; 3]` or `_`.
  auto arg = make_node<GenericArgumentType>();
  arg->ty = parse_type(c);
  return arg;
}

}  // namespace

// generic_args: '::'? '<' (generic_arg (',' generic_arg)* ','?)? '>'
AngleBracketedGenericArguments parse_angle_bracketed_generic_arguments(Cursor& c) {
  AngleBracketedGenericArguments args;
  args.colon2_token = c.eat_punct("::");
  args.lt_token = c.expect_punct("<");
  // `<>` gives an empty list. In `<A,>` the comma is stored and this test ends the loop, leaving
  // one item and one separator.
  while (!c.peek_punct(">")) {
    args.args.items.push_back(parse_generic_argument(c));
    if (c.peek_punct(">")) break;
    Lookahead1 la(c);
    if (!la.punct(",")) {
      // `>` was ruled out just above, so the result is ignored; the call is there for the error
      // that la.error() reports.
      la.punct(">");
      la.error();
    }
    args.args.seps.push_back(c.expect_punct(","));
  }
  args.gt_token = c.expect_punct(">");
  return args;
}

ReturnType parse_return_type(Cursor& c) { return parse_return_type(c, true); }

// return_type: ('->' type)?
ReturnType parse_return_type(Cursor& c, bool allow_plus) {
  ReturnType ret;
  // Without an arrow `ty` stays null, which is how printing and walking recognize a missing return
  // type.
  if (std::optional<FixedToken> arrow = c.eat_punct("->")) {
    ret.arrow = arrow;
    ret.ty = allow_plus ? parse_type(c) : parse_type_no_plus(c);
  }
  return ret;
}

// --- Printing ----------------------------------------------------------------

namespace {

void print_path_body(Printer& p, const Path& node) {
  if (node.leading_colon) p.punct("::", *node.leading_colon);
  print_punctuated(p, node.segments, "::");
}

void print_opt_generics(Printer& p, const P<AngleBracketedGenericArguments>& generics) {
  if (generics) print(p, *generics);
}

}  // namespace

void print(Printer& p, const Path& node) {
  // The body must go to `q`, the printer of the group's content; writing to `p` would put it
  // outside the group.
  if (node.group) {
    p.group(Delim::None, *node.group, [&](Printer& q) { print_path_body(q, node); });
  } else {
    print_path_body(p, node);
  }
}

void print(Printer& p, const PathSegment& node) {
  p.ident(node.ident);
  print(p, node.arguments);
}

// The parser fills at most one of the two; a segment without arguments prints nothing here.
void print(Printer& p, const PathArguments& node) {
  if (node.angle_bracketed) print(p, *node.angle_bracketed);
  if (node.parenthesized) print(p, *node.parenthesized);
}

void print(Printer& p, const AngleBracketedGenericArguments& node) {
  if (node.colon2_token) p.punct("::", *node.colon2_token);
  p.punct("<", node.lt_token);
  print_punctuated(p, node.args, ",");
  p.punct(">", node.gt_token);
}

void print(Printer& p, const ParenthesizedGenericArguments& node) {
  if (node.colon2_token) p.punct("::", *node.colon2_token);
  p.group(Delim::Paren, node.paren, [&](Printer& q) { print_punctuated(q, node.inputs, ","); });
  // Matches the parser, which reads this output without `+`: a bare `+` after it would be taken as
  // part of the enclosing bounds.
  print_return_type_no_plus(p, node.output);
}

void print(Printer& p, const ReturnType& node) {
  // `ty` decides, not `arrow`: a node given a type but no arrow token still prints `->`, with a
  // call-site span.
  if (!node.ty) return;
  p.punct("->", node.arrow ? *node.arrow : FixedToken::at(Span::call_site()));
  print(p, *node.ty);
}

void print(Printer& p, const GenericArgumentLifetime& node) { p.lifetime(node.lifetime); }
void print(Printer& p, const GenericArgumentType& node) { print(p, *node.ty); }
void print(Printer& p, const GenericArgumentConst& node) { print(p, *node.expr); }

void print(Printer& p, const AssocType& node) {
  p.ident(node.ident);
  print_opt_generics(p, node.generics);
  p.punct("=", node.eq_token);
  print(p, *node.ty);
}

void print(Printer& p, const AssocConst& node) {
  p.ident(node.ident);
  print_opt_generics(p, node.generics);
  p.punct("=", node.eq_token);
  print(p, *node.value);
}

void print(Printer& p, const Constraint& node) {
  p.ident(node.ident);
  print_opt_generics(p, node.generics);
  p.punct(":", node.colon_token);
  print_punctuated(p, node.bounds, "+");
}

// Puts `>` back between the trait's segments and the rest. `<T as A::B>::C` has position 2: the
// first loop prints `A::B`, then `>` follows, and the second loop prints `::C` using separator 1.
void print_qpath(Printer& p, const std::optional<QSelf>& qself, const Path& path) {
  if (!qself) return print(p, path);
  const QSelf& q = *qself;
  const FixedToken default_sep = FixedToken::at(Span::call_site());
  size_t n = path.segments.size();
  // Capped at the segment count, so that a position past the end cannot make the first loop index
  // beyond the path.
  size_t position = q.position < n ? q.position : n;
  p.punct("<", q.lt_token);
  print(p, *q.ty);
  if (q.as_token) {
    p.keyword("as", *q.as_token);
    if (path.leading_colon) p.punct("::", *path.leading_colon);
    for (size_t i = 0; i < position; ++i) {
      print(p, path.segments[i]);
      // The separator after the last trait segment is held back, because it belongs after the `>`.
      if (i + 1 < position) p.punct("::", path.segments.seps[i]);
    }
  }
  p.punct(">", q.gt_token);
  for (size_t i = position; i < n; ++i) {
    const FixedToken* sep = nullptr;
    // Index 0 occurs here when no trait segments were printed, as in `<T>::C`, whose `::` is in
    // `leading_colon`. Later segments use the separator before them, and `default_sep` covers a
    // path that has none stored.
    if (i == 0) {
      if (path.leading_colon) sep = &*path.leading_colon;
    } else if (i - 1 < path.segments.seps.size()) {
      sep = &path.segments.seps[i - 1];
    }
    p.punct("::", sep ? *sep : default_sep);
    print(p, path.segments[i]);
  }
}

// Prints just `<T>`. The trait's segments are in the Path, which this overload does not receive,
// so print_qpath writes its own brackets.
void print(Printer& p, const QSelf& node) {
  p.punct("<", node.lt_token);
  print(p, *node.ty);
  p.punct(">", node.gt_token);
}

// --- Walking -----------------------------------------------------------------

template <class V>
void walk_path(V& v, Walked<V, Path>& node) {
  // Only segments are visited; the leading `::` and the invisible group have no hook here.
  for (auto& seg : node.segments) v.visit_path_segment(seg);
}

template <class V>
void walk_path_segment(V& v, Walked<V, PathSegment>& node) {
  v.visit_ident(node.ident);
  v.visit_path_arguments(node.arguments);
}

template <class V>
void walk_path_arguments(V& v, Walked<V, PathArguments>& node) {
  visit_ptr(v, node.angle_bracketed, &V::visit_angle_bracketed_generic_arguments);
  visit_ptr(v, node.parenthesized, &V::visit_parenthesized_generic_arguments);
}

template <class V>
void walk_angle_bracketed_generic_arguments(V& v, Walked<V, AngleBracketedGenericArguments>& node) {
  for (auto& arg : node.args) v.visit_generic_argument(arg);
}

template <class V>
void walk_parenthesized_generic_arguments(V& v, Walked<V, ParenthesizedGenericArguments>& node) {
  for (auto& ty : node.inputs) v.visit_type(ty);
  v.visit_return_type(node.output);
}

template <class V>
void walk_return_type(V& v, Walked<V, ReturnType>& node) {
  if (node.ty) v.visit_type(node.ty);
}

template <class V>
void walk_generic_argument_lifetime(V& v, Walked<V, GenericArgumentLifetime>& node) {
  v.visit_lifetime(node.lifetime);
}

template <class V>
void walk_generic_argument_type(V& v, Walked<V, GenericArgumentType>& node) {
  v.visit_type(node.ty);
}

template <class V>
void walk_generic_argument_const(V& v, Walked<V, GenericArgumentConst>& node) {
  v.visit_expr(node.expr);
}

// Source order: for `Item<'a> = T` the name, then `<'a>`, then `T`.
template <class V>
void walk_assoc_type(V& v, Walked<V, AssocType>& node) {
  v.visit_ident(node.ident);
  visit_ptr(v, node.generics, &V::visit_angle_bracketed_generic_arguments);
  v.visit_type(node.ty);
}

template <class V>
void walk_assoc_const(V& v, Walked<V, AssocConst>& node) {
  v.visit_ident(node.ident);
  visit_ptr(v, node.generics, &V::visit_angle_bracketed_generic_arguments);
  v.visit_expr(node.value);
}

template <class V>
void walk_constraint(V& v, Walked<V, Constraint>& node) {
  v.visit_ident(node.ident);
  visit_ptr(v, node.generics, &V::visit_angle_bracketed_generic_arguments);
  for (auto& b : node.bounds) v.visit_type_param_bound(b);
}

// Visits the self type alone. The trait's segments are reached when the caller walks the
// accompanying path.
template <class V>
void walk_qself(V& v, Walked<V, QSelf>& node) {
  v.visit_type(node.ty);
}

// This area's walks, for the mutable and the read-only walker.
#define KESTREL_ONLY_AREA_path
#include "syntax/area_walks.inc"

}  // namespace kestrel::syntax
