// Types: parsing.
#include "syntax/tree.hpp"
#include "syntax/ty_detail.hpp"

namespace kestrel::syntax {

namespace {

// Turns the tokens at a cursor into a type node: a dispatcher looks at the first token or two and
// hands over to the helper for that form. Both public entries run this dispatcher and differ in
// `allow_plus`; when it is false, a `+` after the first bound or path stays on the cursor for the
// caller. Helpers recurse through parse_type inside delimiters, where a `+` cannot belong to the
// outside, and through parse_type_no_plus after `&` and `*`. A helper that opens a group reads it
// through a separate cursor, which must reach its end before the helper returns.
P<Type> parse_type_impl(Cursor& c, bool allow_plus);

// A trait object written without `dyn` whose bounds start at the cursor:
// `?Sized`, `'a + Trait`, `for<'a> Trait<'a>`.
P<Type> parse_bare_trait_object(Cursor& c, bool allow_plus) {
  auto ty = make_node<TypeTraitObject>();
  ty->bounds = parse_bounds(c, allow_plus);
  return ty;
}

// The first bound of `(Trait) + Send` (also `(?Sized) + Send` and
// `(for<'a> Fn(&'a u8)) + Send`): the type in the parentheses as a
// parenthesized trait bound, or null when it is no single trait bound.
P<TraitBound> paren_as_bound(P<Type>& elem, const Delimited& paren) {
  // On null, `elem` is untouched, so the caller can still wrap it in a TypeParen. On success its
  // content has been taken over and `elem` must be dropped.
  P<TraitBound> bound;
  // `<T as Trait>::Out` also gives a TypePath, but its `qself` has no place in a bound, so it is
  // refused.
  if (auto* path = node_as<TypePath>(*elem); path && !path->qself) {
    bound = make_node<TraitBound>();
    bound->path = std::move(path->path);
  } else if (auto* obj = node_as<TypeTraitObject>(*elem);
             obj && !obj->dyn_token && obj->bounds.size() == 1 && obj->bounds.seps.empty() &&
             obj->bounds[0]->kind == TypeParamBoundKind::Trait) {
    auto* first = static_cast<TraitBound*>(obj->bounds[0].get());
    // A bound records a single pair of parentheses, so one that already has its own cannot take
    // the outer pair too.
    if (first->paren) return nullptr;
    // The old list and `bound` now point to the same arena node. No destructor runs on either, so
    // nothing is released twice.
    bound.reset(static_cast<TraitBound*>(obj->bounds.items[0].get()));
  } else {
    return nullptr;
  }
  bound->paren = paren;
  bound->paren_delim = Delim::Paren;
  return bound;
}

// paren_or_tuple: '(' ')' | '(' type ')' | '(' type ',' (type (',' type)* ','?)? ')'
//               | '(' trait_bound ')' '+' bounds   (a trait object without `dyn`)
P<Type> parse_paren_or_tuple(Cursor& c, bool allow_plus) {
  Delimited paren;
  Cursor in = c.expect_group(Delim::Paren, &paren);
  // `in` covers only the inside of the parentheses, so its end means `()`, while `c` already
  // stands after the group.
  if (in.eof()) {
    auto tuple = make_node<TypeTuple>();
    tuple->paren = paren;
    return tuple;
  }
  P<Type> first = parse_type(in);
  if (in.eof()) {
    // As the compiler reads it, `(Trait) + Send` is a trait object whose
    // first bound is parenthesized.
    if (allow_plus && c.peek_punct("+")) {
      // `(dyn Trait) + Send` gives null here: the result is a plain TypeParen and the `+` stays
      // unread.
      if (P<TraitBound> bound = paren_as_bound(first, paren)) {
        auto obj = make_node<TypeTraitObject>();
        obj->bounds.items.push_back(std::move(bound));
        detail::parse_more_bounds(c, obj->bounds);
        return obj;
      }
    }
    auto ty = make_node<TypeParen>();
    ty->paren = paren;
    ty->elem = std::move(first);
    return ty;
  }
  auto tuple = make_node<TypeTuple>();
  tuple->paren = paren;
  tuple->elems.items.push_back(std::move(first));
  // Reaching this line means something follows the first type, and it has to be a comma. `(T,)`
  // ends with one item and one separator, which keeps it distinct from `(T)`; `(A, B)` ends with
  // two items and one separator.
  tuple->elems.seps.push_back(in.expect_punct(","));
  while (!in.eof()) {
    tuple->elems.items.push_back(parse_type(in));
    if (in.eof()) break;
    tuple->elems.seps.push_back(in.expect_punct(","));
  }
  return tuple;
}

// slice_or_array: '[' type ']' | '[' type ';' expr ']'
P<Type> parse_slice_or_array(Cursor& c) {
  Delimited bracket;
  Cursor in = c.expect_group(Delim::Bracket, &bracket);
  // Empty brackets fail here, because parse_type reports an error when there is no token.
  P<Type> elem = parse_type(in);
  if (in.eof()) {
    auto slice = make_node<TypeSlice>();
    slice->bracket = bracket;
    slice->elem = std::move(elem);
    return slice;
  }
  auto array = make_node<TypeArray>();
  array->bracket = bracket;
  array->elem = std::move(elem);
  array->semi_token = in.expect_punct(";");
  array->len = parse_expr(in);
  in.expect_end();
  return array;
}

// raw_ptr: '*' ('const' | 'mut') type_no_plus
P<Type> parse_raw_ptr(Cursor& c) {
  auto ptr = make_node<TypeRawPtr>();
  ptr->star_token = c.expect_punct("*");
  // One of the two keywords is required, so `*T` ends in la.error().
  Lookahead1 la(c);
  if (la.keyword("const")) {
    ptr->const_token = c.expect_keyword("const");
  } else if (la.keyword("mut")) {
    ptr->mutability = c.expect_keyword("mut");
  } else {
    la.error();
  }
  ptr->elem = parse_type_no_plus(c);
  return ptr;
}

// reference: '&' lifetime? 'mut'? type_no_plus
P<Type> parse_reference(Cursor& c) {
  auto ref = make_node<TypeReference>();
  ref->and_token = c.expect_punct("&");
  if (c.peek_lifetime()) ref->lifetime = c.expect_lifetime();
  ref->mutability = c.eat_keyword("mut");
  // In `&'a T + Send` the reference ends before the `+`. For `&&T` this call reads the second `&`
  // as a reference of its own.
  ref->elem = parse_type_no_plus(c);
  return ref;
}

// Tells by the first characters of the source text: `"C"`, `r"C"` and `r#"C"#` pass, while `b"C"`,
// `'C'` and `1` do not.
bool is_string_literal(const TokenTree& t) {
  if (!t.is_literal() || t.text().empty()) return false;
  return t.text()[0] == '"' ||
         (t.text().size() > 1 && t.text()[0] == 'r' && (t.text()[1] == '"' || t.text()[1] == '#'));
}

// bare_fn_param: outer_attr* ((ident | '_') ':')? type
// variadic:      outer_attr* ((ident | '_') ':')? '...' ','?
void parse_bare_fn_params(Cursor& in, TypeBareFn& fn) {
  // A trailing comma leaves `in` at its end, so the loop stops with as many separators as inputs.
  while (!in.eof()) {
    List<Attribute> attrs;
    parse_outer_attrs(in, attrs);
    std::optional<Ident> name;
    std::optional<FixedToken> colon;
    // A name counts only when a single `:` follows it. In `a::B` the second token is the start of
    // `::`, so the whole is left for parse_type.
    if ((in.peek_ident() || detail::peek_underscore_token(in)) && in.peek_punct(":", 1) &&
        !in.peek_punct("::", 1)) {
      name = in.expect_any_ident();
      colon = in.expect_punct(":");
    }
    if (in.peek_punct("...")) {
      BareVariadic variadic;
      variadic.attrs = std::move(attrs);
      variadic.name = std::move(name);
      variadic.colon_token = colon;
      variadic.dots = in.expect_punct("...");
      variadic.comma = in.eat_punct(",");
      // The variadic must come last: after its optional comma, as in `..., u8`, any further token
      // is an error.
      in.expect_end();
      fn.variadic = std::move(variadic);
      return;
    }
    BareFnArg arg;
    arg.attrs = std::move(attrs);
    arg.name = std::move(name);
    arg.colon_token = colon;
    arg.ty = parse_type(in);
    fn.inputs.items.push_back(std::move(arg));
    if (in.eof()) return;
    fn.inputs.seps.push_back(in.expect_punct(","));
  }
}

// bare_fn: for_lifetimes? 'unsafe'? abi? 'fn' '(' bare_fn_params ')' return_type_no_plus
P<Type> parse_bare_fn(Cursor& c, std::optional<BoundLifetimes> lifetimes) {
  auto fn = make_node<TypeBareFn>();
  // The caller has already consumed `for<...>`, so the binder is passed in rather than looked for
  // here.
  fn->lifetimes = std::move(lifetimes);
  fn->unsafety = c.eat_keyword("unsafe");
  if (c.peek_keyword("extern")) fn->abi = parse_abi(c);
  fn->fn_token = c.expect_keyword("fn");
  Cursor in = c.expect_group(Delim::Paren, &fn->paren);
  parse_bare_fn_params(in, *fn);
  // False keeps a `+` after the return type out of it, as for the other positions that take no
  // bound list.
  fn->output = parse_return_type(c, false);
  return fn;
}

// A type that starts with `for<...>`: a fn pointer or a trait object.
P<Type> parse_for_type(Cursor& c, bool allow_plus) {
  BoundLifetimes binder = parse_bound_lifetimes(c);
  if (c.peek_keyword("fn") || c.peek_keyword("unsafe") || c.peek_keyword("extern")) {
    return parse_bare_fn(c, std::move(binder));
  }
  // `for<'a> Trait<'a>` is the first bound of a trait object.
  P<TraitBound> first = detail::parse_trait_bound(c);
  // The binder was read before it was known what follows, so it has to be attached to the bound
  // afterwards.
  first->lifetimes = std::move(binder);
  auto ty = make_node<TypeTraitObject>();
  ty->bounds.items.push_back(std::move(first));
  // In `&for<'a> Fn(&'a u8) + Send` the reference passes false, so only the `Fn` bound is taken.
  if (allow_plus) detail::parse_more_bounds(c, ty->bounds);
  return ty;
}

// `unsafe` or `extern` alone decides for a fn pointer; a missing `fn` is then reported by
// parse_bare_fn.
bool starts_bare_fn(const Cursor& c) {
  return c.peek_keyword("fn") || c.peek_keyword("unsafe") || c.peek_keyword("extern");
}

// type: '(' ... ')' | '[' ... ']' | '!' | '*' ... | '&' ... | '_' | bare_fn
//     | 'for' ... | 'impl' bounds | 'dyn' bounds | qpath | path ... | invisible group
P<Type> parse_type_impl(Cursor& c, bool allow_plus) {
  // Nested types come back through this function whatever their form, so one guard here covers
  // them all.
  DepthGuard guard(c);
  const TokenTree* t = c.peek();
  // error() does not return: `t` is dereferenced below, and the function also ends in such a call
  // without a return value.
  if (!t) c.error("expected type");
  // A lifetime starts a trait object without `dyn`, also one that came as a
  // `$l:lifetime` fragment (an invisible group holding the lifetime).
  if (c.peek_lifetime()) return parse_bare_trait_object(c, allow_plus);
  if (t->is_group()) {
    switch (t->delim) {
      case Delim::Paren: return parse_paren_or_tuple(c, allow_plus);
      case Delim::Bracket: return parse_slice_or_array(c);
      case Delim::None: {
        auto group = make_node<TypeGroup>();
        Cursor in = c.expect_group(Delim::None, &group->group);
        // Uses parse_type even when `allow_plus` is false, since the group itself bounds the type.
        // With `A + B` in the group, `&$t` refers to the whole, and print_type_no_plus adds the
        // parentheses when printing.
        group->elem = parse_type(in);
        in.expect_end();
        return group;
      }
      case Delim::Brace: c.error("expected type");
    }
  }
  if (c.peek_punct("!")) {
    auto never = make_node<TypeNever>();
    never->bang_token = c.expect_punct("!");
    return never;
  }
  if (c.peek_punct("*")) return parse_raw_ptr(c);
  if (c.peek_punct("&")) return parse_reference(c);
  if (c.peek_punct("<")) {
    // Returns without looking for a `+`, so a type starting with `<` never becomes the first bound
    // of a trait object.
    auto path = make_node<TypePath>();
    parse_qpath(c, PathStyle::Type, path->qself, path->path);
    return path;
  }
  if (c.peek_punct("?") || (c.peek_punct("~") && c.peek_keyword("const", 1))) {
    return parse_bare_trait_object(c, allow_plus);
  }
  if (detail::peek_underscore_token(c)) {
    auto infer = make_node<TypeInfer>();
    infer->underscore_token = FixedToken::at(c.next().span);
    return infer;
  }
  if (c.peek_keyword("for")) return parse_for_type(c, allow_plus);
  if (starts_bare_fn(c)) return parse_bare_fn(c, std::nullopt);
  if (c.peek_keyword("impl")) {
    auto ty = make_node<TypeImplTrait>();
    ty->impl_token = c.expect_keyword("impl");
    ty->bounds = parse_bounds(c, allow_plus);
    return ty;
  }
  if (c.peek_keyword("dyn")) {
    auto ty = make_node<TypeTraitObject>();
    ty->dyn_token = c.expect_keyword("dyn");
    ty->bounds = parse_bounds(c, allow_plus);
    return ty;
  }
  if (peek_path_start(c)) {
    Path path = parse_path(c, PathStyle::Type);
    return detail::parse_type_after_path(c, std::move(path), allow_plus);
  }
  c.error("expected type");
}

}  // namespace

namespace detail {

// after_path: '!' delim_token_tree | ('+' bounds)?
P<Type> parse_type_after_path(Cursor& c, Path path, bool allow_plus) {
  // Only a bare path can name a macro: generic arguments on any segment, or an invisible group
  // around the path, rule it out.
  bool plain = !path.group;
  for (const PathSegment& seg : path.segments) plain = plain && seg.arguments.empty();
  // In `x as T != y` the type is followed by `!=`, whose first character must not be taken for a
  // macro's `!`.
  if (plain && c.peek_punct("!") && !c.peek_punct("!=")) {
    auto mac = make_node<TypeMacro>();
    mac->mac = parse_macro_rest(c, std::move(path));
    return mac;
  }
  // In `x as T + 1` the cast passes false, so `T` stays a path type and the `+` is left to the
  // expression.
  if (allow_plus && c.peek_punct("+")) {
    // `Trait + Send` without `dyn`.
    auto first = make_node<TraitBound>();
    first->path = std::move(path);
    auto ty = make_node<TypeTraitObject>();
    ty->bounds.items.push_back(std::move(first));
    parse_more_bounds(c, ty->bounds);
    return ty;
  }
  auto ty = make_node<TypePath>();
  ty->path = std::move(path);
  return ty;
}

}  // namespace detail

P<Type> parse_type(Cursor& c) { return parse_type_impl(c, true); }

P<Type> parse_type_no_plus(Cursor& c) { return parse_type_impl(c, false); }

// abi: 'extern' string_literal?
Abi parse_abi(Cursor& c) {
  Abi abi;
  abi.extern_token = c.expect_keyword("extern");
  // The name is optional: for `extern fn()` the next token is no string, so it stays unread and
  // `name` empty.
  if (const TokenTree* t = c.peek(); t && is_string_literal(*t)) abi.name = c.expect_literal();
  return abi;
}

// Looks only at the start, so true does not promise that parse_type succeeds: `*T` passes here but
// fails in parse_raw_ptr. A brace group gives false, in line with the dispatcher's error for it.
bool peek_type_start(const Cursor& c) {
  if (c.peek_group(Delim::Paren) || c.peek_group(Delim::Bracket) || c.peek_group(Delim::None)) {
    return true;
  }
  if (c.peek_punct("!") || c.peek_punct("*") || c.peek_punct("&") || c.peek_punct("<") ||
      c.peek_punct("?") || c.peek_lifetime()) {
    return true;
  }
  for (const char* kw : {"_", "fn", "unsafe", "extern", "for", "impl", "dyn"}) {
    if (c.peek_keyword(kw)) return true;
  }
  return peek_path_start(c);
}

}  // namespace kestrel::syntax
