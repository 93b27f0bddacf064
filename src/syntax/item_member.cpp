// Trait, impl and foreign members: parsing. A member that Rust accepts but
// that does not fit the structured shapes is kept as its raw tokens.
#include <memory>
#include <utility>

#include "syntax/item_detail.hpp"
#include "syntax/tree.hpp"

namespace kestrel::syntax {

// --- Trait and impl members -----------------------------------------------------

namespace {

// Everything an associated member may carry, parsed before deciding whether
// the member fits a structured shape or stays raw tokens.
struct AssocParts {
  // Selects which group of fields below is meaningful; the groups for the other kinds keep their
  // defaults. The attributes, visibility and `default` are read ahead of the kind and apply to all
  // of them.
  enum class Kind { Const, Fn, Type, Macro } kind = Kind::Fn;
  List<Attribute> attrs;
  Visibility vis;
  std::optional<FixedToken> defaultness;
  // const
  FixedToken const_token;
  Ident ident;
  bool const_generics = false;  // `const N<T>: ...`, generic parameters or a where clause
  FixedToken colon;
  P<Type> ty;
  // Filled together with `expr`: both are set for `const N: u8 = 1;` and both stay empty for
  // `const N: u8;`.
  std::optional<FixedToken> eq;
  P<Expr> expr;
  FixedToken semi;
  // type
  detail::TypeParts type;
  // fn
  Signature sig;
  // For a function, either this or `fn_semi` is set, so a null body means that the signature ended
  // in `;`.
  P<Block> body;
  std::optional<FixedToken> fn_semi;
  // macro
  Macro mac;
  std::optional<FixedToken> mac_semi;
};

// assoc_const: 'const' (ident | '_') generics ':' type ('=' expr)? where? ';'
void parse_assoc_const(Cursor& c, AssocParts& m) {
  m.kind = AssocParts::Kind::Const;
  m.const_token = c.expect_keyword("const");
  m.ident = detail::expect_ident_or_underscore(c);
  // The generics stay local because the const nodes have no field for them. Only the flag leaves
  // this function, and it makes the callers keep the member as tokens, which still contain the
  // parameters.
  Generics generics = parse_generics(c);
  m.const_generics = generics.lt_token.has_value();
  m.colon = c.expect_punct(":");
  m.ty = parse_type(c);
  // A `==` here does not start a value. The branch is skipped and the parse goes on to expect
  // `where` or `;`.
  if (c.peek_punct("=") && !c.peek_punct("==")) {
    m.eq = c.expect_punct("=");
    m.expr = parse_expr(c);
  }
  // This clause follows the value, as in `const N: usize = 1 where T: Copy;`. It sets the flag
  // even when there was no `<`, since the const nodes could not hold the clause either.
  if (c.peek_keyword("where")) {
    parse_opt_where_clause(c, generics);
    m.const_generics = true;
  }
  m.semi = c.expect_punct(";");
}

// assoc_member: outer_attr* vis 'default'? (assoc_const | assoc_type | signature (block | ';') |
// macro_invocation)
AssocParts parse_assoc_parts(Cursor& c) {
  AssocParts m;
  parse_outer_attrs(c, m.attrs);
  m.vis = parse_visibility(c);
  if (detail::peek_default(c)) m.defaultness = c.expect_keyword("default");
  // Tested ahead of the function case because `const` can begin both. `const MAX: u8 = 1;` is
  // taken here, while `const fn f() {}` fails this test and reaches `peek_fn_start`.
  if (detail::peek_const_item(c)) {
    parse_assoc_const(c, m);
  } else if (c.peek_keyword("type")) {
    m.kind = AssocParts::Kind::Type;
    m.type = detail::parse_type_parts(c);
  } else if (detail::peek_fn_start(c)) {
    m.kind = AssocParts::Kind::Fn;
    m.sig = parse_signature(c);
    if (c.peek_punct(";")) {
      m.fn_semi = c.expect_punct(";");
    } else {
      m.body = make_node<Block>(parse_block(c));
    }
  } else if (m.vis.is_inherited() && !m.defaultness && detail::peek_macro_path_start(c)) {
    // Macros come last because their path may begin with a plain identifier. The condition also
    // refuses a visibility or `default` in front, so `pub m!();` ends in the error below, and
    // callers need not look at either for this kind.
    m.kind = AssocParts::Kind::Macro;
    detail::parse_macro_invocation(c, m.mac, m.mac_semi);
  } else {
    // The results of these checks are ignored; they only register the expected keywords before
    // `error()` reports the failure.
    Lookahead1 look(c);
    look.keyword("const");
    look.keyword("fn");
    look.keyword("type");
    look.error();
  }
  return m;
}

}  // namespace

// trait_item: outer_attr* (const | fn | type | macro | raw-token member)
P<TraitItem> parse_trait_item(Cursor& c) {
  DepthGuard guard(c);
  // Must run before `start` is taken: the nested call then records its position inside the group,
  // so a raw member's tokens leave the group out.
  if (detail::peek_grouped_item(c)) return detail::parse_grouped(c, parse_trait_item);
  // Taken ahead of the attributes so that a raw member's tokens include them.
  size_t start = c.pos();
  AssocParts m = parse_assoc_parts(c);
  // The trait nodes have no fields for a visibility, `default` or const generics, so `pub fn f();`
  // and `const N<T>: u8;` stay raw. A const without a value is an ordinary trait member and does
  // not, unlike in an impl.
  bool raw = !m.vis.is_inherited() || m.defaultness ||
             (m.kind == AssocParts::Kind::Const && m.const_generics);
  if (raw) {
    // The parsed parts are dropped here; parsing them served to classify the member and to move
    // the cursor to its end. `attrs` stays empty because the tokens already hold the attributes.
    auto node = make_node<TraitItemRaw>();
    node->tokens = c.tokens_since(start);
    return node;
  }
  switch (m.kind) {
    case AssocParts::Kind::Const: {
      auto node = make_node<TraitItemConst>();
      node->attrs = std::move(m.attrs);
      node->const_token = m.const_token;
      node->ident = std::move(m.ident);
      node->colon = m.colon;
      node->ty = std::move(m.ty);
      node->eq = m.eq;
      node->default_value = std::move(m.expr);
      node->semi = m.semi;
      return node;
    }
    case AssocParts::Kind::Type: {
      auto node = make_node<TraitItemType>();
      node->attrs = std::move(m.attrs);
      detail::TypeParts& t = m.type;
      node->type_token = t.type_token;
      node->ident = std::move(t.ident);
      node->generics = std::move(t.generics);
      node->colon = t.colon;
      node->bounds = std::move(t.bounds);
      node->eq = t.eq;
      node->default_ty = std::move(t.ty);
      node->where_after_ty = t.where_after_ty;
      node->semi = t.semi;
      return node;
    }
    case AssocParts::Kind::Fn: {
      auto node = make_node<TraitItemFn>();
      node->attrs = std::move(m.attrs);
      node->sig = std::move(m.sig);
      node->default_body = std::move(m.body);
      node->semi = m.fn_semi;
      return node;
    }
    case AssocParts::Kind::Macro: {
      auto node = make_node<TraitItemMacro>();
      node->attrs = std::move(m.attrs);
      node->mac = std::move(m.mac);
      node->semi = m.mac_semi;
      return node;
    }
  }
  throw InternalError{"unknown trait member kind"};
}

// impl_item: outer_attr* vis 'default'? (const | fn | type | macro | raw-token member)
P<ImplItem> parse_impl_item(Cursor& c) {
  DepthGuard guard(c);
  if (detail::peek_grouped_item(c)) return detail::parse_grouped(c, parse_impl_item);
  size_t start = c.pos();
  AssocParts m = parse_assoc_parts(c);
  bool raw = false;
  // Visibility and `default` do not matter here, since the impl nodes store them. What forces raw
  // is a missing or extra part: `const N: u8;`, `type T;`, `type T: Copy = u8;` or `fn f();`. The
  // structured cases below rely on these tests when they dereference `eq`.
  switch (m.kind) {
    case AssocParts::Kind::Const: raw = m.const_generics || !m.eq; break;
    case AssocParts::Kind::Type: raw = !m.type.eq || m.type.colon.has_value(); break;
    case AssocParts::Kind::Fn: raw = !m.body; break;
    case AssocParts::Kind::Macro: break;
  }
  if (raw) {
    auto node = make_node<ImplItemRaw>();
    node->tokens = c.tokens_since(start);
    // The parts can be moved out because `tokens` was captured separately. For a const or type
    // they are dropped.
    if (m.kind == AssocParts::Kind::Fn) {
      node->fn = make_node<VerbatimFn>();
      node->fn->attrs = std::move(m.attrs);
      node->fn->vis = std::move(m.vis);
      node->fn->defaultness = m.defaultness;
      node->fn->sig = std::move(m.sig);
      // Holds a value here: a function without a body took the `;` branch in `parse_assoc_parts`.
      node->fn->semi = *m.fn_semi;
    }
    return node;
  }
  switch (m.kind) {
    case AssocParts::Kind::Const: {
      auto node = make_node<ImplItemConst>();
      node->attrs = std::move(m.attrs);
      node->vis = std::move(m.vis);
      node->defaultness = m.defaultness;
      node->const_token = m.const_token;
      node->ident = std::move(m.ident);
      node->colon = m.colon;
      node->ty = std::move(m.ty);
      node->eq = *m.eq;
      node->expr = std::move(m.expr);
      node->semi = m.semi;
      return node;
    }
    case AssocParts::Kind::Type: {
      auto node = make_node<ImplItemType>();
      node->attrs = std::move(m.attrs);
      node->vis = std::move(m.vis);
      node->defaultness = m.defaultness;
      // `colon` and `bounds` are not copied, because a type with a colon was already kept raw.
      detail::TypeParts& t = m.type;
      node->type_token = t.type_token;
      node->ident = std::move(t.ident);
      node->generics = std::move(t.generics);
      node->eq = *t.eq;
      node->ty = std::move(t.ty);
      node->where_after_ty = t.where_after_ty;
      node->semi = t.semi;
      return node;
    }
    case AssocParts::Kind::Fn: {
      auto node = make_node<ImplItemFn>();
      node->attrs = std::move(m.attrs);
      node->vis = std::move(m.vis);
      node->defaultness = m.defaultness;
      node->sig = std::move(m.sig);
      node->block = std::move(m.body);
      return node;
    }
    case AssocParts::Kind::Macro: {
      auto node = make_node<ImplItemMacro>();
      // Nothing is lost by leaving out `vis` and `defaultness`: a member is classed as a macro
      // only when it has neither.
      node->attrs = std::move(m.attrs);
      node->mac = std::move(m.mac);
      node->semi = m.mac_semi;
      return node;
    }
  }
  throw InternalError{"unknown impl member kind"};
}

// --- Foreign items --------------------------------------------------------------

// foreign_item: outer_attr* vis (signature ';' | ('safe' | 'unsafe')? 'static' 'mut'? ident ':'
// type ';' | 'type' ident generics ';' | macro_invocation)
P<ForeignItem> parse_foreign_item(Cursor& c) {
  DepthGuard guard(c);
  if (detail::peek_grouped_item(c)) return detail::parse_grouped(c, parse_foreign_item);
  size_t start = c.pos();
  List<Attribute> attrs;
  parse_outer_attrs(c, attrs);
  Visibility vis = parse_visibility(c);
  // Looks two tokens ahead because `unsafe` may also begin a function, and `safe` alone does not
  // settle the kind. `unsafe static X: u8;` matches, `unsafe fn f();` does not.
  bool qualified_static =
      (c.peek_keyword("safe") || c.peek_keyword("unsafe")) && c.peek_keyword("static", 1);
  if (detail::peek_fn_start(c)) {
    Signature sig = parse_signature(c);
    if (c.peek_group(Delim::Brace)) {
      // A foreign function with a body is rejected by the compiler later;
      // keep it as written.
      parse_block(c);
      auto node = make_node<ForeignItemRaw>();
      // The block was parsed only to move the cursor past it, so this range runs from the first
      // attribute through the closing brace. The separately parsed attributes, visibility and
      // signature are discarded.
      node->tokens = c.tokens_since(start);
      return node;
    }
    auto node = make_node<ForeignItemFn>();
    node->attrs = std::move(attrs);
    node->vis = std::move(vis);
    node->sig = std::move(sig);
    node->semi = c.expect_punct(";");
    return node;
  }
  if (c.peek_keyword("static") || qualified_static) {
    auto node = make_node<ForeignItemStatic>();
    node->attrs = std::move(attrs);
    node->vis = std::move(vis);
    // At most one of the two qualifiers is stored; `safe` is tried only when `unsafe` was not
    // there.
    node->unsafety = c.eat_keyword("unsafe");
    if (!node->unsafety) node->safe_token = c.eat_keyword("safe");
    node->static_token = c.expect_keyword("static");
    node->mutability = c.eat_keyword("mut");
    node->ident = c.expect_ident();
    node->colon = c.expect_punct(":");
    node->ty = parse_type(c);
    node->semi = c.expect_punct(";");
    return node;
  }
  if (c.peek_keyword("type")) {
    auto node = make_node<ForeignItemType>();
    node->attrs = std::move(attrs);
    node->vis = std::move(vis);
    node->type_token = c.expect_keyword("type");
    node->ident = c.expect_ident();
    node->generics = parse_generics(c);
    // Adds the clause to the same `generics`, so it has to follow the assignment above, which
    // would overwrite it.
    parse_opt_where_clause(c, node->generics);
    node->semi = c.expect_punct(";");
    return node;
  }
  // As with associated members, a macro is accepted only without a visibility; `pub m!();` falls
  // through to the error.
  if (vis.is_inherited() && detail::peek_macro_path_start(c)) {
    auto node = make_node<ForeignItemMacro>();
    node->attrs = std::move(attrs);
    detail::parse_macro_invocation(c, node->mac, node->semi);
    return node;
  }
  // The function has no return after this, so it depends on `error()` not returning.
  Lookahead1 look(c);
  look.keyword("fn");
  look.keyword("static");
  look.keyword("type");
  look.error();
}

}  // namespace kestrel::syntax
