// Items, signatures and use trees: parsing. Trait, impl and foreign members
// are in item_member.cpp.
#include <memory>
#include <utility>

#include "syntax/item_detail.hpp"
#include "syntax/tree.hpp"

namespace kestrel::syntax {

Receiver* Signature::receiver() {
  if (inputs.empty()) return nullptr;
  return node_as<Receiver>(*inputs[0]);
}

const Receiver* Signature::receiver() const {
  if (inputs.empty()) return nullptr;
  return node_as<Receiver>(*inputs[0]);
}

namespace detail {

// --- Lookahead ------------------------------------------------------------------

// True when a function signature starts `n` tokens ahead:
// const? async? (unsafe | safe)? (extern literal?)? fn
bool peek_fn_start(const Cursor& c, size_t n) {
  if (c.peek_keyword("const", n)) ++n;
  if (c.peek_keyword("async", n)) ++n;
  if (c.peek_keyword("unsafe", n) || c.peek_keyword("safe", n)) ++n;
  if (c.peek_keyword("extern", n)) {
    ++n;
    if (c.peek_literal(n)) ++n;
  }
  return c.peek_keyword("fn", n);
}

// `default` as the qualifier of an impl member or impl block (it is a plain
// identifier elsewhere).
bool peek_default(const Cursor& c) {
  if (!c.peek_keyword("default")) return false;
  return peek_fn_start(c, 1) || c.peek_keyword("const", 1) || c.peek_keyword("type", 1) ||
         c.peek_keyword("impl", 1) || c.peek_keyword("unsafe", 1);
}

// `const NAME` or `const _` (an item), as opposed to `const fn`.
bool peek_const_item(const Cursor& c, size_t n) {
  return c.peek_keyword("const", n) && (c.peek_ident(n + 1) || peek_underscore(c, n + 1)) &&
         !peek_fn_start(c, n);
}

// The start of a path `n` tokens ahead: `::`, an identifier or a path
// keyword.
bool peek_macro_path_start_at(const Cursor& c, size_t n) {
  return c.peek_punct("::", n) || c.peek_ident(n) || c.peek_keyword("self", n) ||
         c.peek_keyword("super", n) || c.peek_keyword("crate", n);
}

// --- Small pieces ---------------------------------------------------------------

// An identifier or `_` (the names of consts and renames may be `_`).
Ident expect_ident_or_underscore(Cursor& c) {
  if (peek_underscore(c)) {
    const TokenTree& t = c.next();
    return Ident(t.text(), t.span);
  }
  return c.expect_ident();
}

// macro_invocation: path '!' group ';'?   (`;` required unless braces)
void parse_macro_invocation(Cursor& c, Macro& mac, std::optional<FixedToken>& semi) {
  Path path = parse_path(c, PathStyle::Mod);
  mac = parse_macro_rest(c, std::move(path));
  if (mac.delim == Delim::Brace) {
    semi = c.eat_punct(";");
  } else {
    semi = c.expect_punct(";");
  }
}

// type_rest: 'type' ident generics (':' bounds?)? where? ('=' type where?)? ';'
TypeParts parse_type_parts(Cursor& c) {
  TypeParts t;
  t.type_token = c.expect_keyword("type");
  t.ident = c.expect_ident();
  t.generics = parse_generics(c);
  if (c.peek_punct(":") && !c.peek_punct("::")) {
    t.colon = c.expect_punct(":");
    t.bounds = parse_opt_bounds(c);
  }
  parse_opt_where_clause(c, t.generics);
  if (c.peek_punct("=") && !c.peek_punct("==")) {
    t.eq = c.expect_punct("=");
    t.ty = parse_type(c);
    if (!t.generics.where_clause && c.peek_keyword("where")) {
      parse_opt_where_clause(c, t.generics);
      t.where_after_ty = true;
    }
  }
  t.semi = c.expect_punct(";");
  return t;
}

}  // namespace detail

namespace {

P<ItemImpl> parse_impl(Cursor& c, bool* negative_inherent);

// The inner attributes at the top of a braced body, after the item's outer
// attributes in the same list.
void parse_body_inner_attrs(Cursor& inner, List<Attribute>& attrs) {
  parse_inner_attrs(inner, attrs);
}

// --- Signatures -----------------------------------------------------------------

// receiver: '&' lifetime? 'mut'? 'self' | 'mut'? 'self' (':' type)?
bool peek_receiver(const Cursor& c) {
  size_t n = 0;
  if (c.peek_punct("&")) {
    n = 1;
    if (c.peek_lifetime(n)) n += c.lifetime_width(n);
    if (c.peek_keyword("mut", n)) ++n;
  } else if (c.peek_keyword("mut")) {
    n = 1;
  }
  return c.peek_keyword("self", n) && !c.peek_punct("::", n + 1);
}

P<Receiver> parse_receiver(Cursor& c, List<Attribute> attrs) {
  auto node = make_node<Receiver>();
  node->attrs = std::move(attrs);
  if (c.peek_punct("&")) {
    ReceiverRef ref;
    ref.and_token = c.expect_punct("&");
    if (c.peek_lifetime()) ref.lifetime = c.expect_lifetime();
    node->reference = ref;
  }
  node->mutability = c.eat_keyword("mut");
  node->self_token = c.expect_keyword("self");
  if (!node->reference && c.peek_punct(":") && !c.peek_punct("::")) {
    node->colon = c.expect_punct(":");
    node->ty = parse_type(c);
  }
  return node;
}

// inputs: (fn_arg (',' fn_arg)* (',' variadic)? ','?)?
// fn_arg: outer_attr* (receiver | pat_no_top_alt ':' type)
// variadic: outer_attr* (pat_no_top_alt ':')? '...' ','?
void parse_fn_inputs(Cursor& inner, Signature& sig) {
  while (!inner.eof()) {
    List<Attribute> attrs;
    parse_outer_attrs(inner, attrs);
    if (inner.peek_punct("...")) {
      Variadic var;
      var.attrs = std::move(attrs);
      var.dots = inner.expect_punct("...");
      var.comma = inner.eat_punct(",");
      sig.variadic = std::move(var);
      inner.expect_end();
      return;
    }
    if (peek_receiver(inner)) {
      sig.inputs.items.push_back(parse_receiver(inner, std::move(attrs)));
    } else {
      P<Pat> pat = parse_pat_no_top_alt(inner);
      FixedToken colon = inner.expect_punct(":");
      if (inner.peek_punct("...")) {
        Variadic var;
        var.attrs = std::move(attrs);
        var.pat = std::move(pat);
        var.colon = colon;
        var.dots = inner.expect_punct("...");
        var.comma = inner.eat_punct(",");
        sig.variadic = std::move(var);
        inner.expect_end();
        return;
      }
      auto arg = make_node<FnArgTyped>();
      arg->attrs = std::move(attrs);
      arg->pat = std::move(pat);
      arg->colon = colon;
      arg->ty = parse_type(inner);
      sig.inputs.items.push_back(std::move(arg));
    }
    if (inner.eof()) break;
    sig.inputs.seps.push_back(inner.expect_punct(","));
  }
}

// --- Fields -----------------------------------------------------------------------

// named_fields: '{' (outer_attr* vis ident ':' type),* '}'
void parse_named_fields(Cursor& c, Fields& fields) {
  fields.kind = FieldsKind::Named;
  Cursor inner = c.expect_group(Delim::Brace, &fields.delim);
  while (!inner.eof()) {
    Field f;
    parse_outer_attrs(inner, f.attrs);
    f.vis = parse_visibility(inner);
    f.ident = inner.expect_ident();
    f.colon = inner.expect_punct(":");
    f.ty = parse_type(inner);
    fields.fields.items.push_back(std::move(f));
    if (inner.eof()) break;
    fields.fields.seps.push_back(inner.expect_punct(","));
  }
}

// tuple_fields: '(' (outer_attr* vis type),* ')'
void parse_tuple_fields(Cursor& c, Fields& fields) {
  fields.kind = FieldsKind::Unnamed;
  Cursor inner = c.expect_group(Delim::Paren, &fields.delim);
  while (!inner.eof()) {
    Field f;
    parse_outer_attrs(inner, f.attrs);
    f.vis = parse_visibility(inner);
    f.ty = parse_type(inner);
    fields.fields.items.push_back(std::move(f));
    if (inner.eof()) break;
    fields.fields.seps.push_back(inner.expect_punct(","));
  }
}

// variant: outer_attr* ident (named_fields | tuple_fields)? ('=' expr)?
Variant parse_variant(Cursor& c) {
  Variant v;
  parse_outer_attrs(c, v.attrs);
  v.ident = c.expect_ident();
  if (c.peek_group(Delim::Brace)) {
    parse_named_fields(c, v.fields);
  } else if (c.peek_group(Delim::Paren)) {
    parse_tuple_fields(c, v.fields);
  }
  if (c.peek_punct("=") && !c.peek_punct("==") && !c.peek_punct("=>")) {
    v.eq = c.expect_punct("=");
    v.discriminant = parse_expr(c);
  }
  return v;
}

// --- Items ----------------------------------------------------------------------

template <class T>
P<T> new_item(List<Attribute>& attrs, Visibility& vis) {
  auto node = make_node<T>();
  node->attrs = std::move(attrs);
  node->vis = std::move(vis);
  return node;
}

// The tokens of an item from `start` (after its outer attributes) as a
// raw-token item.
P<Item> raw_item(Cursor& c, size_t start, List<Attribute>& attrs) {
  auto node = make_node<ItemRaw>();
  node->attrs = std::move(attrs);
  node->tokens = c.tokens_since(start);
  return node;
}

// fn_item: signature (block | ';')   (`;` makes a raw-token item)
P<Item> parse_fn_item(Cursor& c, size_t start, List<Attribute>& attrs, Visibility& vis) {
  Signature sig = parse_signature(c);
  if (c.peek_punct(";")) {
    c.expect_punct(";");
    return raw_item(c, start, attrs);
  }
  auto node = new_item<ItemFn>(attrs, vis);
  node->sig = std::move(sig);
  node->block = make_node<Block>(parse_block(c));
  return node;
}

// use: 'use' '::'? use_tree ';'
P<Item> parse_use(Cursor& c, List<Attribute>& attrs, Visibility& vis) {
  auto node = new_item<ItemUse>(attrs, vis);
  node->use_token = c.expect_keyword("use");
  node->leading_colon = c.eat_punct("::");
  node->tree = parse_use_tree(c);
  node->semi = c.expect_punct(";");
  return node;
}

// extern_crate: 'extern' 'crate' ident ('as' (ident | '_'))? ';'
P<Item> parse_extern_crate(Cursor& c, List<Attribute>& attrs, Visibility& vis) {
  auto node = new_item<ItemExternCrate>(attrs, vis);
  node->extern_token = c.expect_keyword("extern");
  node->crate_token = c.expect_keyword("crate");
  if (c.peek_keyword("self")) {
    node->ident = c.expect_any_ident();
  } else {
    node->ident = c.expect_ident();
  }
  if (c.peek_keyword("as")) {
    node->as_token = c.expect_keyword("as");
    node->rename = detail::expect_ident_or_underscore(c);
  }
  node->semi = c.expect_punct(";");
  return node;
}

// const_item: 'const' (ident | '_') ':' type '=' expr ';'
P<Item> parse_const(Cursor& c, List<Attribute>& attrs, Visibility& vis) {
  auto node = new_item<ItemConst>(attrs, vis);
  node->const_token = c.expect_keyword("const");
  node->ident = detail::expect_ident_or_underscore(c);
  node->colon = c.expect_punct(":");
  node->ty = parse_type(c);
  node->eq = c.expect_punct("=");
  node->expr = parse_expr(c);
  node->semi = c.expect_punct(";");
  return node;
}

// static_item: 'static' 'mut'? ident ':' type '=' expr ';'
P<Item> parse_static(Cursor& c, List<Attribute>& attrs, Visibility& vis) {
  auto node = new_item<ItemStatic>(attrs, vis);
  node->static_token = c.expect_keyword("static");
  node->mutability = c.eat_keyword("mut");
  node->ident = c.expect_ident();
  node->colon = c.expect_punct(":");
  node->ty = parse_type(c);
  node->eq = c.expect_punct("=");
  node->expr = parse_expr(c);
  node->semi = c.expect_punct(";");
  return node;
}

// struct: 'struct' ident generics (where? named_fields | tuple_fields where? ';' | where? ';')
P<Item> parse_struct(Cursor& c, List<Attribute>& attrs, Visibility& vis) {
  auto node = new_item<ItemStruct>(attrs, vis);
  node->struct_token = c.expect_keyword("struct");
  node->ident = c.expect_ident();
  node->generics = parse_generics(c);
  if (c.peek_group(Delim::Paren)) {
    parse_tuple_fields(c, node->fields);
    parse_opt_where_clause(c, node->generics);
    node->semi = c.expect_punct(";");
    return node;
  }
  parse_opt_where_clause(c, node->generics);
  Lookahead1 look(c);
  if (look.group(Delim::Brace)) {
    parse_named_fields(c, node->fields);
  } else if (look.punct(";")) {
    node->semi = c.expect_punct(";");
  } else {
    look.error();
  }
  return node;
}

// enum: 'enum' ident generics where? '{' (variant (',' variant)* ','?)? '}'
P<Item> parse_enum(Cursor& c, List<Attribute>& attrs, Visibility& vis) {
  auto node = new_item<ItemEnum>(attrs, vis);
  node->enum_token = c.expect_keyword("enum");
  node->ident = c.expect_ident();
  node->generics = parse_generics(c);
  parse_opt_where_clause(c, node->generics);
  Cursor inner = c.expect_group(Delim::Brace, &node->brace);
  while (!inner.eof()) {
    node->variants.items.push_back(parse_variant(inner));
    if (inner.eof()) break;
    node->variants.seps.push_back(inner.expect_punct(","));
  }
  return node;
}

// union: 'union' ident generics where? named_fields
P<Item> parse_union(Cursor& c, List<Attribute>& attrs, Visibility& vis) {
  auto node = new_item<ItemUnion>(attrs, vis);
  node->union_token = c.expect_keyword("union");
  node->ident = c.expect_ident();
  node->generics = parse_generics(c);
  parse_opt_where_clause(c, node->generics);
  parse_named_fields(c, node->fields);
  return node;
}

P<Item> parse_type_alias(Cursor& c, List<Attribute>& attrs, Visibility& vis) {
  detail::TypeParts t = detail::parse_type_parts(c);
  auto node = new_item<ItemType>(attrs, vis);
  node->type_token = t.type_token;
  node->ident = std::move(t.ident);
  node->generics = std::move(t.generics);
  node->colon = t.colon;
  node->bounds = std::move(t.bounds);
  node->eq = t.eq;
  node->ty = std::move(t.ty);
  node->where_after_ty = t.where_after_ty;
  node->semi = t.semi;
  return node;
}

// mod: 'unsafe'? 'mod' ident (';' | '{' inner_attr* item* '}')
P<Item> parse_mod(Cursor& c, List<Attribute>& attrs, Visibility& vis) {
  auto node = new_item<ItemMod>(attrs, vis);
  node->unsafety = c.eat_keyword("unsafe");
  node->mod_token = c.expect_keyword("mod");
  node->ident = c.expect_ident();
  Lookahead1 look(c);
  if (look.punct(";")) {
    node->semi = c.expect_punct(";");
    return node;
  }
  if (!look.group(Delim::Brace)) look.error();
  Delimited brace;
  Cursor inner = c.expect_group(Delim::Brace, &brace);
  node->brace = brace;
  parse_body_inner_attrs(inner, node->attrs);
  while (!inner.eof()) node->items.push_back(parse_item(inner));
  return node;
}

// foreign_mod: 'unsafe'? abi '{' inner_attr* foreign_item* '}'
P<Item> parse_foreign_mod(Cursor& c, List<Attribute>& attrs) {
  auto node = make_node<ItemForeignMod>();
  node->attrs = std::move(attrs);
  node->unsafety = c.eat_keyword("unsafe");
  node->abi = parse_abi(c);
  Cursor inner = c.expect_group(Delim::Brace, &node->brace);
  parse_body_inner_attrs(inner, node->attrs);
  while (!inner.eof()) node->items.push_back(parse_foreign_item(inner));
  return node;
}

// trait_alias_rest: '=' bounds where? ';'   (after `trait Name<...>`)
P<Item> parse_trait_alias_rest(Cursor& c, ItemTrait& head) {
  auto node = make_node<ItemTraitAlias>();
  node->attrs = std::move(head.attrs);
  node->vis = std::move(head.vis);
  node->trait_token = head.trait_token;
  node->ident = std::move(head.ident);
  node->generics = std::move(head.generics);
  node->eq = c.expect_punct("=");
  node->bounds = parse_opt_bounds(c);
  parse_opt_where_clause(c, node->generics);
  node->semi = c.expect_punct(";");
  return node;
}

// The head of a trait up to its generics: unsafe? auto? 'trait' ident generics
void parse_trait_head(Cursor& c, ItemTrait& node) {
  node.unsafety = c.eat_keyword("unsafe");
  if (c.peek_keyword("auto") && c.peek_keyword("trait", 1))
    node.auto_token = c.expect_keyword("auto");
  node.trait_token = c.expect_keyword("trait");
  node.ident = c.expect_ident();
  node.generics = parse_generics(c);
}

// The rest of a trait after its generics:
// (':' bounds?)? where? '{' inner_attr* trait_item* '}'
void parse_trait_body(Cursor& c, ItemTrait& node) {
  if (c.peek_punct(":") && !c.peek_punct("::")) {
    node.colon = c.expect_punct(":");
    node.supertraits = parse_opt_bounds(c);
  }
  parse_opt_where_clause(c, node.generics);
  Cursor inner = c.expect_group(Delim::Brace, &node.brace);
  parse_body_inner_attrs(inner, node.attrs);
  while (!inner.eof()) node.items.push_back(parse_trait_item(inner));
}

// trait or trait alias, after the visibility.
P<Item> parse_trait_or_alias(Cursor& c, List<Attribute>& attrs, Visibility& vis) {
  auto node = new_item<ItemTrait>(attrs, vis);
  parse_trait_head(c, *node);
  if (!node->unsafety && !node->auto_token && c.peek_punct("=") && !c.peek_punct("==")) {
    return parse_trait_alias_rest(c, *node);
  }
  parse_trait_body(c, *node);
  return node;
}

// `impl<` opens a generic parameter list rather than a qualified self type
// (`impl <T as Trait>::Out {}`) when what follows it can only be a
// parameter.
bool peek_impl_generics(const Cursor& c) {
  if (!c.peek_punct("<") || c.peek_punct("<=") || c.peek_punct("<<")) {
    // `impl<<T as A>::B as C>` is not valid; `<<` is never a parameter list.
    return false;
  }
  if (c.peek_punct(">", 1) || c.peek_punct("#", 1) || c.peek_lifetime(1)) return true;
  if (c.peek_keyword("const", 1) && c.peek_ident(2)) return true;
  if (c.peek_ident(1)) {
    return c.peek_punct(">", 2) || c.peek_punct(",", 2) ||
           (c.peek_punct(":", 2) && !c.peek_punct("::", 2)) ||
           (c.peek_punct("=", 2) && !c.peek_punct("==", 2));
  }
  return false;
}

// The trait path of `impl Trait for Type`, from the type parsed before
// `for`: a path without a qualified self type, possibly inside an
// invisible group.
Path take_trait_path(P<Type>& ty, Span at) {
  Type* t = ty.get();
  while (auto* g = node_as<TypeGroup>(*t)) t = g->elem.get();
  auto* path = node_as<TypePath>(*t);
  if (!path || path->qself) throw Error("expected a path", at);
  return std::move(path->path);
}

}  // namespace

// --- Signatures -------------------------------------------------------------------

// signature: 'const'? 'async'? ('unsafe' | 'safe')? ('extern' abi?)? 'fn' ident generics '(' inputs
// ')' ret where?
Signature parse_signature(Cursor& c) {
  Signature sig;
  sig.constness = c.eat_keyword("const");
  sig.asyncness = c.eat_keyword("async");
  sig.unsafety = c.eat_keyword("unsafe");
  if (!sig.unsafety && c.peek_keyword("safe") &&
      (c.peek_keyword("fn", 1) || c.peek_keyword("extern", 1))) {
    sig.safe_token = c.expect_keyword("safe");
  }
  if (c.peek_keyword("extern")) sig.abi = parse_abi(c);
  sig.fn_token = c.expect_keyword("fn");
  sig.ident = c.expect_ident();
  sig.generics = parse_generics(c);
  Cursor inner = c.expect_group(Delim::Paren, &sig.paren);
  parse_fn_inputs(inner, sig);
  sig.output = parse_return_type(c);
  parse_opt_where_clause(c, sig.generics);
  return sig;
}

// --- Items ------------------------------------------------------------------------

// file: inner_attr* item*
File parse_file(Cursor& c) {
  File file;
  parse_inner_attrs(c, file.attrs);
  while (!c.eof()) file.items.push_back(parse_item(c));
  return file;
}

// item: outer_attr* item_after_attrs
P<Item> parse_item(Cursor& c) {
  if (detail::peek_grouped_item(c)) return detail::parse_grouped(c, parse_item);
  List<Attribute> attrs;
  parse_outer_attrs(c, attrs);
  return parse_item_with_attrs(c, std::move(attrs));
}

// item_after_attrs: vis (use | extern_crate | const | static | fn | struct |
//   enum | union | type | mod | trait | impl | foreign_mod | macro_invocation)
P<Item> parse_item_with_attrs(Cursor& c, List<Attribute> attrs) {
  DepthGuard guard(c);
  size_t start = c.pos();
  if (detail::peek_default(c) || c.peek_keyword("impl") ||
      (c.peek_keyword("unsafe") && c.peek_keyword("impl", 1))) {
    bool negative_inherent = false;
    P<ItemImpl> node = parse_impl(c, &negative_inherent);
    if (negative_inherent) return raw_item(c, start, attrs);
    attrs.insert(attrs.end(), std::make_move_iterator(node->attrs.begin()),
                 std::make_move_iterator(node->attrs.end()));
    node->attrs = std::move(attrs);
    return node;
  }
  Visibility vis = parse_visibility(c);
  if (c.peek_keyword("use")) return parse_use(c, attrs, vis);
  if (c.peek_keyword("extern") && c.peek_keyword("crate", 1)) {
    return parse_extern_crate(c, attrs, vis);
  }
  if (detail::peek_const_item(c)) return parse_const(c, attrs, vis);
  if (c.peek_keyword("static") && (c.peek_ident(1) || c.peek_keyword("mut", 1))) {
    return parse_static(c, attrs, vis);
  }
  if (c.peek_keyword("trait") || (c.peek_keyword("auto") && c.peek_keyword("trait", 1)) ||
      (c.peek_keyword("unsafe") &&
       (c.peek_keyword("trait", 1) || (c.peek_keyword("auto", 1) && c.peek_keyword("trait", 2))))) {
    return parse_trait_or_alias(c, attrs, vis);
  }
  if (c.peek_keyword("mod") || (c.peek_keyword("unsafe") && c.peek_keyword("mod", 1))) {
    return parse_mod(c, attrs, vis);
  }
  {
    // extern blocks: unsafe? extern literal? {
    size_t n = c.peek_keyword("unsafe") ? 1 : 0;
    if (c.peek_keyword("extern", n)) {
      size_t m = n + 1 + (c.peek_literal(n + 1) ? 1 : 0);
      if (c.peek_group(Delim::Brace, m)) {
        if (!vis.is_inherited()) c.error("expected `fn` or `crate`");
        return parse_foreign_mod(c, attrs);
      }
    }
  }
  if (detail::peek_fn_start(c)) return parse_fn_item(c, start, attrs, vis);
  if (c.peek_keyword("struct")) return parse_struct(c, attrs, vis);
  if (c.peek_keyword("enum")) return parse_enum(c, attrs, vis);
  if (c.peek_keyword("union") && c.peek_ident(1)) return parse_union(c, attrs, vis);
  if (c.peek_keyword("type")) return parse_type_alias(c, attrs, vis);
  if (vis.is_inherited() && c.peek_keyword("macro_rules") && c.peek_punct("!", 1) &&
      c.peek_ident(2)) {
    auto node = make_node<ItemMacro>();
    node->attrs = std::move(attrs);
    const TokenTree& name = c.next();
    node->mac.path = Path(Ident(name.text(), name.span, name.raw));
    node->mac.bang = c.expect_punct("!");
    node->ident = c.expect_ident();
    const TokenTree* group = c.peek();
    if (!group || !group->is_group() || group->delim == Delim::None) {
      c.error("expected one of: parentheses, square brackets, curly braces");
    }
    node->mac.delim = group->delim;
    node->mac.spans = Delimited{group->span, group->open(), group->close()};
    node->mac.tokens = *group->stream();
    c.next();
    if (node->mac.delim == Delim::Brace) {
      node->semi = c.eat_punct(";");
    } else {
      node->semi = c.expect_punct(";");
    }
    return node;
  }
  if (vis.is_inherited() && detail::peek_macro_path_start(c)) {
    auto node = make_node<ItemMacro>();
    node->attrs = std::move(attrs);
    detail::parse_macro_invocation(c, node->mac, node->semi);
    return node;
  }
  c.error("expected item");
}

// trait: vis unsafe? auto? 'trait' ident generics (':' bounds?)? where? '{' inner_attr* trait_item*
// '}'
P<ItemTrait> parse_item_trait(Cursor& c) {
  DepthGuard guard(c);
  auto node = make_node<ItemTrait>();
  node->vis = parse_visibility(c);
  parse_trait_head(c, *node);
  parse_trait_body(c, *node);
  return node;
}

namespace {

// impl: 'default'? 'unsafe'? 'impl' generics ('!'? path 'for')? type where? '{' inner_attr*
// impl_item* '}' `impl !Type {}`, a negative inherent impl that the compiler rejects only after
// parsing, is accepted when `negative_inherent` is given: it is set and the impl parsed to its end,
// and the result is null.
P<ItemImpl> parse_impl(Cursor& c, bool* negative_inherent) {
  DepthGuard guard(c);
  auto node = make_node<ItemImpl>();
  if (detail::peek_default(c)) node->defaultness = c.expect_keyword("default");
  node->unsafety = c.eat_keyword("unsafe");
  node->impl_token = c.expect_keyword("impl");
  if (peek_impl_generics(c)) node->generics = parse_generics(c);
  // `impl !Trait for Type` negates a trait; `impl ! {}` implements the
  // never type.
  bool never_self =
      c.peek_punct("!") && (c.peek_group(Delim::Brace, 1) || c.peek_keyword("where", 1));
  if (c.peek_punct("!") && !c.peek_punct("!=") && !never_self) {
    ImplTrait tr;
    tr.bang = c.expect_punct("!");
    if (negative_inherent && !detail::peek_macro_path_start_at(c, 0)) {
      // `impl !! {}`: a negated type that is not a path.
      *negative_inherent = true;
      node->self_ty = parse_type(c);
    } else {
      tr.path = parse_path(c, PathStyle::Type);
    }
    if (negative_inherent && (*negative_inherent || !c.peek_keyword("for"))) {
      *negative_inherent = true;
      parse_opt_where_clause(c, node->generics);
      Cursor inner = c.expect_group(Delim::Brace, &node->brace);
      parse_body_inner_attrs(inner, node->attrs);
      while (!inner.eof()) node->items.push_back(parse_impl_item(inner));
      return nullptr;
    }
    tr.for_token = c.expect_keyword("for");
    node->trait_ = std::move(tr);
    node->self_ty = parse_type(c);
  } else {
    Span at = c.span();
    P<Type> first = parse_type(c);
    if (c.peek_keyword("for")) {
      ImplTrait tr;
      tr.path = take_trait_path(first, at);
      tr.for_token = c.expect_keyword("for");
      node->trait_ = std::move(tr);
      node->self_ty = parse_type(c);
    } else {
      node->self_ty = std::move(first);
    }
  }
  parse_opt_where_clause(c, node->generics);
  Cursor inner = c.expect_group(Delim::Brace, &node->brace);
  parse_body_inner_attrs(inner, node->attrs);
  while (!inner.eof()) node->items.push_back(parse_impl_item(inner));
  return node;
}

}  // namespace

P<ItemImpl> parse_item_impl(Cursor& c) { return parse_impl(c, nullptr); }

// --- Use trees --------------------------------------------------------------------

// use_tree: '*' | '{' (use_tree (',' use_tree)* ','?)? '}' | ident ('::' use_tree | 'as' (ident |
// '_'))?
P<UseTree> parse_use_tree(Cursor& c) {
  DepthGuard guard(c);
  if (c.peek_punct("*")) {
    auto node = make_node<UseGlob>();
    node->star = c.expect_punct("*");
    return node;
  }
  if (c.peek_group(Delim::Brace)) {
    auto node = make_node<UseGroup>();
    Cursor inner = c.expect_group(Delim::Brace, &node->brace);
    while (!inner.eof()) {
      node->items.items.push_back(parse_use_tree(inner));
      if (inner.eof()) break;
      node->items.seps.push_back(inner.expect_punct(","));
    }
    return node;
  }
  Ident ident;
  if (c.peek_keyword("self") || c.peek_keyword("super") || c.peek_keyword("crate") ||
      c.peek_keyword("Self")) {
    ident = c.expect_any_ident();
  } else if (c.peek_ident() && !peek_underscore(c)) {
    ident = c.expect_ident();
  } else {
    Lookahead1 look(c);
    look.ident();
    look.punct("*");
    look.group(Delim::Brace);
    look.error();
  }
  if (c.peek_punct("::")) {
    auto node = make_node<UsePath>();
    node->ident = std::move(ident);
    node->colon2 = c.expect_punct("::");
    node->tree = parse_use_tree(c);
    return node;
  }
  if (c.peek_keyword("as")) {
    auto node = make_node<UseRename>();
    node->ident = std::move(ident);
    node->as_token = c.expect_keyword("as");
    node->rename = detail::expect_ident_or_underscore(c);
    return node;
  }
  auto node = make_node<UseName>();
  node->ident = std::move(ident);
  return node;
}

}  // namespace kestrel::syntax
