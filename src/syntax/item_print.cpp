// Items, signatures, trait and impl members, foreign items and use trees:
// printing back to tokens.
#include "syntax/tree.hpp"

namespace kestrel::syntax {

namespace {

// A node keeps its outer and inner attributes in one list. The printers of braced bodies use that
// list twice, here before the item and through print_inner inside the braces, so each call has to
// name its style or an attribute would come out in the wrong place.
void print_outer(Printer& p, const List<Attribute>& attrs) {
  print_attrs(p, attrs, AttrStyle::Outer);
}

void print_inner(Printer& p, const List<Attribute>& attrs) {
  print_attrs(p, attrs, AttrStyle::Inner);
}

// The token's presence is the flag: without one nothing is printed. Keyword order is therefore
// decided only by the order in which the callers make these calls.
void print_opt_keyword(Printer& p, const char* kw, const std::optional<FixedToken>& t) {
  if (t) p.keyword(kw, *t);
}

void print_bounds(Printer& p, const Punctuated<P<TypeParamBound>>& bounds) {
  print_punctuated(p, bounds, "+");
}

// `type Name<...>: Bounds where ... = Type;` or with the where clause after
// the type.
void print_type_member(Printer& p, const FixedToken& type_token, const Ident& ident,
                       const Generics& generics, const std::optional<FixedToken>& colon,
                       const Punctuated<P<TypeParamBound>>& bounds,
                       const std::optional<FixedToken>& eq, const P<Type>& ty, bool where_after_ty,
                       const FixedToken& semi) {
  p.keyword("type", type_token);
  p.ident(ident);
  print(p, generics);
  // The colon decides, not the list: bounds stored without a colon are left out, and a colon
  // prints even when the list is empty.
  if (colon) {
    p.punct(":", *colon);
    print_bounds(p, bounds);
  }
  // Exactly one of the two tests on where_after_ty passes, so the clause prints once: `type A<T>
  // where T: B = C;` when it is false, `type A<T> = C where T: B;` when it is true.
  if (!where_after_ty) print_where_clause(p, generics);
  // The type is dereferenced only here, so it may be null as long as `=` is absent too. A member
  // with `=` must have a type.
  if (eq) {
    p.punct("=", *eq);
    print(p, *ty);
  }
  if (where_after_ty) print_where_clause(p, generics);
  p.punct(";", semi);
}

void print_macro_member(Printer& p, const Macro& mac, const std::optional<FixedToken>& semi) {
  print(p, mac);
  if (semi) p.punct(";", *semi);
}

// Shared by extern blocks, impls, inline modules and traits. `attrs` is the owner's full list, the
// same one given to print_outer; the inner attributes go first because `#![...]` must stand before
// the members.
template <class T>
void print_body(Printer& p, const Delimited& brace, const List<Attribute>& attrs,
                const List<P<T>>& items) {
  p.group(Delim::Brace, brace, [&](Printer& q) {
    print_inner(q, attrs);
    for (const P<T>& it : items) print(q, *it);
  });
}

}  // namespace

// --- Signatures -------------------------------------------------------------------

void print(Printer& p, const Signature& node) {
  // Rust's grammar fixes this order, as in `const async unsafe extern "C" fn f()`; swapping two of
  // the calls would give tokens that do not parse.
  print_opt_keyword(p, "const", node.constness);
  print_opt_keyword(p, "async", node.asyncness);
  print_opt_keyword(p, "unsafe", node.unsafety);
  print_opt_keyword(p, "safe", node.safe_token);
  if (node.abi) print(p, *node.abi);
  p.keyword("fn", node.fn_token);
  p.ident(node.ident);
  print(p, node.generics);
  p.group(Delim::Paren, node.paren, [&](Printer& q) {
    print_punctuated(q, node.inputs, ",");
    // The variadic is kept outside `inputs`, and neither this code nor its own printer writes a
    // comma before it. In `fn f(a: i32, ...)` that comma has to be the trailing separator of
    // `inputs`.
    if (node.variadic) print(q, *node.variadic);
  });
  print(p, node.output);
  // The clause is stored with the generics but belongs after the return type: `fn f<T>() -> T
  // where T: Copy`.
  print_where_clause(p, node.generics);
}

void print(Printer& p, const Variadic& node) {
  print_outer(p, node.attrs);
  // A named variadic, `args: ...`. The colon is dereferenced without a test, so code that sets
  // `pat` must set `colon` as well.
  if (node.pat) {
    print(p, *node.pat);
    p.punct(":", *node.colon);
  }
  p.punct("...", node.dots);
  if (node.comma) p.punct(",", *node.comma);
}

void print(Printer& p, const Receiver& node) {
  print_outer(p, node.attrs);
  // The lifetime hangs off the reference, so it can only print after `&`. With every part present
  // the result is `&'a mut self`; with no reference, `mut` gives `mut self`.
  if (node.reference) {
    p.punct("&", node.reference->and_token);
    if (node.reference->lifetime) p.lifetime(*node.reference->lifetime);
  }
  print_opt_keyword(p, "mut", node.mutability);
  p.keyword("self", node.self_token);
  // The type decides here: a receiver with a type but no colon token gets a colon at the span of
  // `self`, while a colon without a type is not printed.
  if (node.ty) {
    p.punct(":", node.colon ? *node.colon : FixedToken::at(node.self_token.span()));
    print(p, *node.ty);
  }
}

void print(Printer& p, const FnArgTyped& node) {
  print_outer(p, node.attrs);
  // An or-pattern fragment prints in its group: the compiler asks for
  // parentheses around it here, as it does for the native function.
  print(p, *node.pat);
  p.punct(":", node.colon);
  print(p, *node.ty);
}

// --- Fields and variants ----------------------------------------------------

void print(Printer& p, const Field& node) {
  print_outer(p, node.attrs);
  print(p, node.vis);
  // The colon marks a named field. `x: u8` has one; the `u8` in `struct A(u8)` does not, and its
  // ident is not read. walk_field relies on the same test.
  if (node.colon) {
    p.ident(node.ident);
    p.punct(":", *node.colon);
  }
  print(p, *node.ty);
}

void print(Printer& p, const Fields& node) {
  switch (node.kind) {
    case FieldsKind::Unit: return;
    case FieldsKind::Named:
      p.group(Delim::Brace, node.delim, [&](Printer& q) { print_punctuated(q, node.fields, ","); });
      return;
    case FieldsKind::Unnamed:
      p.group(Delim::Paren, node.delim, [&](Printer& q) { print_punctuated(q, node.fields, ","); });
      return;
  }
}

void print(Printer& p, const Variant& node) {
  print_outer(p, node.attrs);
  p.ident(node.ident);
  print(p, node.fields);
  // Once `=` is set the discriminant must not be null; a discriminant without `=` is not printed.
  if (node.eq) {
    p.punct("=", *node.eq);
    print(p, *node.discriminant);
  }
}

// --- Items --------------------------------------------------------------------

void print(Printer& p, const ItemConst& node) {
  print_outer(p, node.attrs);
  print(p, node.vis);
  p.keyword("const", node.const_token);
  p.ident(node.ident);
  p.punct(":", node.colon);
  print(p, *node.ty);
  p.punct("=", node.eq);
  // Type and value are dereferenced without a test, so a free constant must have both, while
  // TraitItemConst may lack the value.
  print(p, *node.expr);
  p.punct(";", node.semi);
}

void print(Printer& p, const ItemEnum& node) {
  print_outer(p, node.attrs);
  print(p, node.vis);
  p.keyword("enum", node.enum_token);
  p.ident(node.ident);
  print(p, node.generics);
  print_where_clause(p, node.generics);
  p.group(Delim::Brace, node.brace, [&](Printer& q) { print_punctuated(q, node.variants, ","); });
}

void print(Printer& p, const ItemExternCrate& node) {
  print_outer(p, node.attrs);
  print(p, node.vis);
  p.keyword("extern", node.extern_token);
  p.keyword("crate", node.crate_token);
  p.ident(node.ident);
  if (node.as_token) {
    p.keyword("as", *node.as_token);
    p.ident(node.rename);
  }
  p.punct(";", node.semi);
}

void print(Printer& p, const ItemFn& node) {
  print_outer(p, node.attrs);
  print(p, node.vis);
  print(p, node.sig);
  print(p, *node.block);
}

void print(Printer& p, const ItemForeignMod& node) {
  print_outer(p, node.attrs);
  print_opt_keyword(p, "unsafe", node.unsafety);
  print(p, node.abi);
  print_body(p, node.brace, node.attrs, node.items);
}

void print(Printer& p, const ItemImpl& node) {
  print_outer(p, node.attrs);
  print_opt_keyword(p, "default", node.defaultness);
  print_opt_keyword(p, "unsafe", node.unsafety);
  p.keyword("impl", node.impl_token);
  print(p, node.generics);
  // A trait impl prints as `impl<T> !Tr for S`, with the `!` only when it is stored. An inherent
  // impl skips the path and `for` and goes straight to the self type.
  if (node.trait_) {
    if (node.trait_->bang) p.punct("!", *node.trait_->bang);
    print(p, node.trait_->path);
    p.keyword("for", node.trait_->for_token);
  }
  print(p, *node.self_ty);
  print_where_clause(p, node.generics);
  print_body(p, node.brace, node.attrs, node.items);
}

void print(Printer& p, const ItemMacro& node) {
  print_outer(p, node.attrs);
  if (node.ident) {
    // `macro_rules! name { ... }`: the name stands between `!` and the body.
    print(p, node.mac.path);
    p.punct("!", node.mac.bang);
    p.ident(*node.ident);
    // The body goes out as one group of stored tokens, with the macro's own delimiter and spans.
    // Printing the macro node as the other branch does would leave no place for the name.
    p.push_group(node.mac.delim, node.mac.spans, node.mac.tokens);
  } else {
    print(p, node.mac);
  }
  if (node.semi) p.punct(";", *node.semi);
}

void print(Printer& p, const ItemMod& node) {
  print_outer(p, node.attrs);
  print(p, node.vis);
  print_opt_keyword(p, "unsafe", node.unsafety);
  p.keyword("mod", node.mod_token);
  p.ident(node.ident);
  // The braces tell `mod a { ... }` from `mod a;`. Without them neither the items nor the inner
  // attributes are printed.
  if (node.brace) {
    print_body(p, *node.brace, node.attrs, node.items);
  } else {
    // A missing semicolon is made at the span of the name, so a module without braces still ends
    // properly.
    p.punct(";", node.semi ? *node.semi : FixedToken::at(node.ident.span));
  }
}

void print(Printer& p, const ItemStatic& node) {
  print_outer(p, node.attrs);
  print(p, node.vis);
  p.keyword("static", node.static_token);
  print_opt_keyword(p, "mut", node.mutability);
  p.ident(node.ident);
  p.punct(":", node.colon);
  print(p, *node.ty);
  p.punct("=", node.eq);
  print(p, *node.expr);
  p.punct(";", node.semi);
}

void print(Printer& p, const ItemStruct& node) {
  print_outer(p, node.attrs);
  print(p, node.vis);
  p.keyword("struct", node.struct_token);
  p.ident(node.ident);
  print(p, node.generics);
  // A tuple struct puts the where clause after its fields, `struct A<T>(T) where T: Copy;`, and a
  // struct with named fields puts it before them, `struct A<T> where T: Copy { x: T }`. Unit
  // structs take the second branch, where the fields print nothing.
  if (node.fields.kind == FieldsKind::Unnamed) {
    print(p, node.fields);
    print_where_clause(p, node.generics);
  } else {
    print_where_clause(p, node.generics);
    print(p, node.fields);
  }
  if (node.semi) p.punct(";", *node.semi);
}

void print(Printer& p, const ItemTrait& node) {
  print_outer(p, node.attrs);
  print(p, node.vis);
  print_opt_keyword(p, "unsafe", node.unsafety);
  print_opt_keyword(p, "auto", node.auto_token);
  p.keyword("trait", node.trait_token);
  p.ident(node.ident);
  print(p, node.generics);
  if (node.colon) {
    p.punct(":", *node.colon);
    print_bounds(p, node.supertraits);
  }
  print_where_clause(p, node.generics);
  print_body(p, node.brace, node.attrs, node.items);
}

void print(Printer& p, const ItemTraitAlias& node) {
  print_outer(p, node.attrs);
  print(p, node.vis);
  p.keyword("trait", node.trait_token);
  p.ident(node.ident);
  print(p, node.generics);
  p.punct("=", node.eq);
  // The bounds follow `=` here, not `:`, and the where clause comes after them: `trait A<T> = B +
  // C where T: D;`.
  print_bounds(p, node.bounds);
  print_where_clause(p, node.generics);
  p.punct(";", node.semi);
}

void print(Printer& p, const ItemType& node) {
  print_outer(p, node.attrs);
  print(p, node.vis);
  print_type_member(p, node.type_token, node.ident, node.generics, node.colon, node.bounds, node.eq,
                    node.ty, node.where_after_ty, node.semi);
}

void print(Printer& p, const ItemUnion& node) {
  print_outer(p, node.attrs);
  print(p, node.vis);
  p.keyword("union", node.union_token);
  p.ident(node.ident);
  print(p, node.generics);
  print_where_clause(p, node.generics);
  print(p, node.fields);
}

void print(Printer& p, const ItemUse& node) {
  print_outer(p, node.attrs);
  print(p, node.vis);
  p.keyword("use", node.use_token);
  if (node.leading_colon) p.punct("::", *node.leading_colon);
  print(p, *node.tree);
  p.punct(";", node.semi);
}

// A raw item has only its attributes as nodes; the rest is stored tokens, written back with
// nothing added, not even a semicolon. The raw trait, impl and foreign members work the same way.
void print(Printer& p, const ItemRaw& node) {
  print_outer(p, node.attrs);
  p.tokens(node.tokens);
}

// --- Trait members ------------------------------------------------------------

void print(Printer& p, const TraitItemConst& node) {
  print_outer(p, node.attrs);
  p.keyword("const", node.const_token);
  p.ident(node.ident);
  p.punct(":", node.colon);
  print(p, *node.ty);
  if (node.eq) {
    p.punct("=", *node.eq);
    print(p, *node.default_value);
  }
  p.punct(";", node.semi);
}

void print(Printer& p, const TraitItemFn& node) {
  print_outer(p, node.attrs);
  print(p, node.sig);
  if (node.default_body) {
    print(p, *node.default_body);
  } else {
    // A method without a body or a stored semicolon gets one at the span of the closing
    // parenthesis, so the declaration is still terminated.
    p.punct(";", node.semi ? *node.semi : FixedToken::at(node.sig.paren.close));
  }
}

void print(Printer& p, const TraitItemType& node) {
  print_outer(p, node.attrs);
  print_type_member(p, node.type_token, node.ident, node.generics, node.colon, node.bounds, node.eq,
                    node.default_ty, node.where_after_ty, node.semi);
}

void print(Printer& p, const TraitItemMacro& node) {
  print_outer(p, node.attrs);
  print_macro_member(p, node.mac, node.semi);
}

void print(Printer& p, const TraitItemRaw& node) {
  print_outer(p, node.attrs);
  p.tokens(node.tokens);
}

// --- Impl members -------------------------------------------------------------

void print(Printer& p, const ImplItemConst& node) {
  print_outer(p, node.attrs);
  print(p, node.vis);
  print_opt_keyword(p, "default", node.defaultness);
  p.keyword("const", node.const_token);
  p.ident(node.ident);
  p.punct(":", node.colon);
  print(p, *node.ty);
  p.punct("=", node.eq);
  print(p, *node.expr);
  p.punct(";", node.semi);
}

void print(Printer& p, const ImplItemFn& node) {
  print_outer(p, node.attrs);
  print(p, node.vis);
  print_opt_keyword(p, "default", node.defaultness);
  print(p, node.sig);
  print(p, *node.block);
}

void print(Printer& p, const ImplItemType& node) {
  print_outer(p, node.attrs);
  print(p, node.vis);
  print_opt_keyword(p, "default", node.defaultness);
  // An associated type in an impl has no bounds, so the helper gets no colon and an empty list.
  // Its `=` is a plain member; wrapped in an optional it makes the helper print the type, which
  // must therefore not be null.
  print_type_member(p, node.type_token, node.ident, node.generics, std::nullopt, {},
                    std::optional<FixedToken>(node.eq), node.ty, node.where_after_ty, node.semi);
}

void print(Printer& p, const ImplItemMacro& node) {
  print_outer(p, node.attrs);
  print_macro_member(p, node.mac, node.semi);
}

void print(Printer& p, const ImplItemRaw& node) {
  print_outer(p, node.attrs);
  p.tokens(node.tokens);
}

// --- Foreign items ------------------------------------------------------------

void print(Printer& p, const ForeignItemFn& node) {
  print_outer(p, node.attrs);
  print(p, node.vis);
  print(p, node.sig);
  p.punct(";", node.semi);
}

void print(Printer& p, const ForeignItemStatic& node) {
  print_outer(p, node.attrs);
  print(p, node.vis);
  print_opt_keyword(p, "unsafe", node.unsafety);
  print_opt_keyword(p, "safe", node.safe_token);
  p.keyword("static", node.static_token);
  print_opt_keyword(p, "mut", node.mutability);
  p.ident(node.ident);
  p.punct(":", node.colon);
  print(p, *node.ty);
  p.punct(";", node.semi);
}

void print(Printer& p, const ForeignItemType& node) {
  print_outer(p, node.attrs);
  print(p, node.vis);
  // Written out here and not through print_type_member, since a foreign type has neither bounds
  // nor an assigned type.
  p.keyword("type", node.type_token);
  p.ident(node.ident);
  print(p, node.generics);
  print_where_clause(p, node.generics);
  p.punct(";", node.semi);
}

void print(Printer& p, const ForeignItemMacro& node) {
  print_outer(p, node.attrs);
  print_macro_member(p, node.mac, node.semi);
}

void print(Printer& p, const ForeignItemRaw& node) {
  print_outer(p, node.attrs);
  p.tokens(node.tokens);
}

// --- Use trees ----------------------------------------------------------------

void print(Printer& p, const UsePath& node) {
  // Each node prints one segment and leaves the rest to its subtree: `a::b::{c, d}` is a path `a`,
  // holding a path `b`, holding a group of two names. The recursion ends at names, renames and
  // globs.
  p.ident(node.ident);
  p.punct("::", node.colon2);
  print(p, *node.tree);
}

void print(Printer& p, const UseName& node) { p.ident(node.ident); }

void print(Printer& p, const UseRename& node) {
  p.ident(node.ident);
  p.keyword("as", node.as_token);
  p.ident(node.rename);
}

void print(Printer& p, const UseGlob& node) { p.punct("*", node.star); }

void print(Printer& p, const UseGroup& node) {
  p.group(Delim::Brace, node.brace, [&](Printer& q) { print_punctuated(q, node.items, ","); });
}

// --- Files --------------------------------------------------------------------

void print(Printer& p, const File& node) {
  // A file has no braces to hold its inner attributes, so they go before the first item, the only
  // place where `#![...]` is valid for the whole file.
  print_inner(p, node.attrs);
  for (const P<Item>& it : node.items) print(p, *it);
}

}  // namespace kestrel::syntax
