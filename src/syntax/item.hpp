// The item grammar area: items, function signatures, trait and impl members,
// foreign items, use trees and source files; their parsing and printing.
// Included through syntax/tree.hpp, after every other grammar area.
//
// Attributes: every item and member keeps its outer attributes in `attrs`.
// Items with a braced body (trait, impl, mod, extern block) keep the inner
// attributes written at the top of the body in the same list, after the
// outer ones; printing puts each attribute where its style says.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "syntax/cursor.hpp"
#include "syntax/fwd.hpp"
#include "syntax/printer.hpp"
#include "syntax/tokens.hpp"

namespace kestrel::syntax {

// --- Function signatures ------------------------------------------------------

// The C variadic `...` of a foreign function, optionally named (`args: ...`).
struct Variadic {
  List<Attribute> attrs;
  P<Pat> pat;  // the name before `:`, or null
  std::optional<FixedToken> colon;
  FixedToken dots;
  std::optional<FixedToken> comma;  // a trailing comma after `...`
};

// One entry of a parameter list; `attrs` are the parameter's attributes.
struct FnArg {
  const FnArgKind kind;
  List<Attribute> attrs;

  FnArg& operator=(const FnArg&) = delete;

 protected:
  FnArg(const FnArg&) = default;  // a variant copies (syntax/clone.hpp)
  explicit FnArg(FnArgKind k) : kind(k) {}
};

// The `&` and optional lifetime of a receiver written `&self`,
// `&'a self`, `&mut self` or `&'a mut self`.
struct ReceiverRef {
  FixedToken and_token;
  std::optional<Lifetime> lifetime;
};

// `self`, `mut self`, `&self`, `&'a mut self`, `self: Type`, `mut self: Type`.
struct Receiver : FnArg {
  static constexpr FnArgKind KIND = FnArgKind::Receiver;
  Receiver() : FnArg(KIND) {}
  std::optional<ReceiverRef> reference;
  std::optional<FixedToken> mutability;
  FixedToken self_token;
  std::optional<FixedToken> colon;
  P<Type> ty;  // the explicit type after `:`, null when none is written
};

// `pattern: Type`.
struct FnArgTyped : FnArg {
  static constexpr FnArgKind KIND = FnArgKind::Typed;
  FnArgTyped() : FnArg(KIND) {}
  P<Pat> pat;
  FixedToken colon;
  P<Type> ty;
};

// `const? async? (unsafe | safe)? (extern "abi"?)? fn name<...>(inputs) -> T
// where ...`. The where clause lives in `generics.where_clause`.
struct Signature {
  std::optional<FixedToken> constness;
  std::optional<FixedToken> asyncness;
  std::optional<FixedToken> unsafety;
  std::optional<FixedToken> safe_token;  // `safe`, in extern blocks only
  std::optional<Abi> abi;
  FixedToken fn_token;
  Ident ident;
  Generics generics;
  Delimited paren;
  Punctuated<P<FnArg>> inputs;
  std::optional<Variadic> variadic;
  ReturnType output;

  // The receiver when the first input is one, else nullptr.
  Receiver* receiver();
  const Receiver* receiver() const;
};

// --- Structs, enums, unions -----------------------------------------------

// One field: `vis name: Type` (named) or `vis Type` (tuple field).
struct Field {
  List<Attribute> attrs;
  Visibility vis;
  Ident ident;                      // meaningful when `colon` is set
  std::optional<FixedToken> colon;  // set for a named field
  P<Type> ty;
};

enum class FieldsKind : uint8_t { Unit, Named, Unnamed };

// The fields of a struct, union or enum variant: `{ a: A }`, `(A, B)` or
// nothing.
struct Fields {
  FieldsKind kind = FieldsKind::Unit;
  Delimited delim;  // the braces or parentheses, unless Unit
  Punctuated<Field> fields;
};

// `Name`, `Name(A)`, `Name { a: A }`, each with an optional `= discriminant`.
struct Variant {
  List<Attribute> attrs;
  Ident ident;
  Fields fields;
  std::optional<FixedToken> eq;
  P<Expr> discriminant;  // set exactly when `eq` is
};

// --- Items ------------------------------------------------------------------

struct Item {
  const ItemKind kind;
  List<Attribute> attrs;

  Item& operator=(const Item&) = delete;

 protected:
  Item(const Item&) = default;  // a variant copies (syntax/clone.hpp)
  explicit Item(ItemKind k) : kind(k) {}
};

// `vis const NAME: Type = expr;` (the name may be `_`).
struct ItemConst : Item {
  static constexpr ItemKind KIND = ItemKind::Const;
  ItemConst() : Item(KIND) {}
  Visibility vis;
  FixedToken const_token;
  Ident ident;
  FixedToken colon;
  P<Type> ty;
  FixedToken eq;
  P<Expr> expr;
  FixedToken semi;
};

// `vis enum Name<...> where ... { variants }`.
struct ItemEnum : Item {
  static constexpr ItemKind KIND = ItemKind::Enum;
  ItemEnum() : Item(KIND) {}
  Visibility vis;
  FixedToken enum_token;
  Ident ident;
  Generics generics;
  Delimited brace;
  Punctuated<Variant> variants;
};

// `vis extern crate name (as rename)?;`.
struct ItemExternCrate : Item {
  static constexpr ItemKind KIND = ItemKind::ExternCrate;
  ItemExternCrate() : Item(KIND) {}
  Visibility vis;
  FixedToken extern_token;
  FixedToken crate_token;
  Ident ident;  // may be `self`
  std::optional<FixedToken> as_token;
  Ident rename;  // meaningful when `as_token` is set; may be `_`
  FixedToken semi;
};

// `vis fn ... { body }`.
struct ItemFn : Item {
  static constexpr ItemKind KIND = ItemKind::Fn;
  ItemFn() : Item(KIND) {}
  Visibility vis;
  Signature sig;
  P<Block> block;
};

// `unsafe? extern "abi"? { foreign items }`.
struct ItemForeignMod : Item {
  static constexpr ItemKind KIND = ItemKind::ForeignMod;
  ItemForeignMod() : Item(KIND) {}
  std::optional<FixedToken> unsafety;
  Abi abi;
  Delimited brace;
  List<P<ForeignItem>> items;
};

// The `!? Path for` of a trait impl.
struct ImplTrait {
  std::optional<FixedToken> bang;
  Path path;
  FixedToken for_token;
};

// `default? unsafe? impl<...> (!? Trait for)? Type where ... { members }`.
struct ItemImpl : Item {
  static constexpr ItemKind KIND = ItemKind::Impl;
  ItemImpl() : Item(KIND) {}
  std::optional<FixedToken> defaultness;
  std::optional<FixedToken> unsafety;
  FixedToken impl_token;
  Generics generics;
  std::optional<ImplTrait> trait_;  // empty for an inherent impl
  P<Type> self_ty;
  Delimited brace;
  List<P<ImplItem>> items;
};

// An item-position macro invocation: `m! { ... }`, `m!(...);`, or
// `macro_rules! name { ... }` (with `ident` set).
struct ItemMacro : Item {
  static constexpr ItemKind KIND = ItemKind::Macro;
  ItemMacro() : Item(KIND) {}
  std::optional<Ident> ident;
  Macro mac;
  std::optional<FixedToken> semi;
};

// `vis unsafe? mod name;` or `vis unsafe? mod name { items }`.
struct ItemMod : Item {
  static constexpr ItemKind KIND = ItemKind::Mod;
  ItemMod() : Item(KIND) {}
  Visibility vis;
  std::optional<FixedToken> unsafety;
  FixedToken mod_token;
  Ident ident;
  std::optional<Delimited> brace;  // the inline body, if any
  List<P<Item>> items;
  std::optional<FixedToken> semi;  // set for `mod name;`
};

// `vis static mut? NAME: Type = expr;`.
struct ItemStatic : Item {
  static constexpr ItemKind KIND = ItemKind::Static;
  ItemStatic() : Item(KIND) {}
  Visibility vis;
  FixedToken static_token;
  std::optional<FixedToken> mutability;
  Ident ident;
  FixedToken colon;
  P<Type> ty;
  FixedToken eq;
  P<Expr> expr;
  FixedToken semi;
};

// `vis struct Name<...> { fields }`, `vis struct Name<...>(fields) where ...;`,
// `vis struct Name;`. The where clause is in `generics`; it prints before
// named fields and after tuple fields, where Rust puts it.
struct ItemStruct : Item {
  static constexpr ItemKind KIND = ItemKind::Struct;
  ItemStruct() : Item(KIND) {}
  Visibility vis;
  FixedToken struct_token;
  Ident ident;
  Generics generics;
  Fields fields;
  std::optional<FixedToken> semi;
};

// `vis unsafe? auto? trait Name<...>: Supertraits where ... { members }`.
struct ItemTrait : Item {
  static constexpr ItemKind KIND = ItemKind::Trait;
  ItemTrait() : Item(KIND) {}
  Visibility vis;
  std::optional<FixedToken> unsafety;
  std::optional<FixedToken> auto_token;
  FixedToken trait_token;
  Ident ident;
  Generics generics;
  std::optional<FixedToken> colon;
  Punctuated<P<TypeParamBound>> supertraits;
  Delimited brace;
  List<P<TraitItem>> items;
};

// `vis trait Name<...> = Bounds where ...;`.
struct ItemTraitAlias : Item {
  static constexpr ItemKind KIND = ItemKind::TraitAlias;
  ItemTraitAlias() : Item(KIND) {}
  Visibility vis;
  FixedToken trait_token;
  Ident ident;
  Generics generics;
  FixedToken eq;
  Punctuated<P<TypeParamBound>> bounds;
  FixedToken semi;
};

// `vis type Name<...>: Bounds = Type where ...;` with the bounds and the
// type each optional. The where clause is in `generics`, written either
// before the `=` or after the type (`where_after_ty`).
struct ItemType : Item {
  static constexpr ItemKind KIND = ItemKind::Type;
  ItemType() : Item(KIND) {}
  Visibility vis;
  FixedToken type_token;
  Ident ident;
  Generics generics;
  std::optional<FixedToken> colon;
  Punctuated<P<TypeParamBound>> bounds;
  std::optional<FixedToken> eq;
  P<Type> ty;  // set exactly when `eq` is
  bool where_after_ty = false;
  FixedToken semi;
};

// `vis union Name<...> where ... { fields }`; `union` is a contextual keyword.
struct ItemUnion : Item {
  static constexpr ItemKind KIND = ItemKind::Union;
  ItemUnion() : Item(KIND) {}
  Visibility vis;
  FixedToken union_token;
  Ident ident;
  Generics generics;
  Fields fields;  // always Named
};

// `vis use ::? tree;`.
struct ItemUse : Item {
  static constexpr ItemKind KIND = ItemKind::Use;
  ItemUse() : Item(KIND) {}
  Visibility vis;
  FixedToken use_token;
  std::optional<FixedToken> leading_colon;
  P<UseTree> tree;
  FixedToken semi;
};

// An item kept as raw tokens after its outer attributes (which stay in
// `attrs`): a form that Rust accepts as syntax but the structured shapes do
// not cover, such as a free `fn f();` without a body or a negative
// inherent impl `impl !Type {}`.
struct ItemRaw : Item {
  static constexpr ItemKind KIND = ItemKind::Raw;
  ItemRaw() : Item(KIND) {}
  TokenStream tokens;
};

// --- Trait members ------------------------------------------------------------

struct TraitItem {
  const TraitItemKind kind;
  List<Attribute> attrs;

  TraitItem& operator=(const TraitItem&) = delete;

 protected:
  TraitItem(const TraitItem&) = default;  // a variant copies (syntax/clone.hpp)
  explicit TraitItem(TraitItemKind k) : kind(k) {}
};

// `const NAME: Type (= default)?;`.
struct TraitItemConst : TraitItem {
  static constexpr TraitItemKind KIND = TraitItemKind::Const;
  TraitItemConst() : TraitItem(KIND) {}
  FixedToken const_token;
  Ident ident;
  FixedToken colon;
  P<Type> ty;
  std::optional<FixedToken> eq;
  P<Expr> default_value;  // set exactly when `eq` is
  FixedToken semi;
};

// `sig;` or `sig { default body }`.
struct TraitItemFn : TraitItem {
  static constexpr TraitItemKind KIND = TraitItemKind::Fn;
  TraitItemFn() : TraitItem(KIND) {}
  Signature sig;
  P<Block> default_body;           // null when the signature ends in `;`
  std::optional<FixedToken> semi;  // set exactly when there is no body
};

// `type Name<...>: Bounds (= Default)? where ...;`.
struct TraitItemType : TraitItem {
  static constexpr TraitItemKind KIND = TraitItemKind::Type;
  TraitItemType() : TraitItem(KIND) {}
  FixedToken type_token;
  Ident ident;
  Generics generics;
  std::optional<FixedToken> colon;
  Punctuated<P<TypeParamBound>> bounds;
  std::optional<FixedToken> eq;
  P<Type> default_ty;  // set exactly when `eq` is
  bool where_after_ty = false;
  FixedToken semi;
};

struct TraitItemMacro : TraitItem {
  static constexpr TraitItemKind KIND = TraitItemKind::Macro;
  TraitItemMacro() : TraitItem(KIND) {}
  Macro mac;
  std::optional<FixedToken> semi;
};

// A member kept as raw tokens, outer attributes included: one written with a
// visibility or `default`, or an associated const with generic parameters.
// `attrs` is empty after parsing.
struct TraitItemRaw : TraitItem {
  static constexpr TraitItemKind KIND = TraitItemKind::Raw;
  TraitItemRaw() : TraitItem(KIND) {}
  TokenStream tokens;
};

// --- Impl members -------------------------------------------------------------

struct ImplItem {
  const ImplItemKind kind;
  List<Attribute> attrs;

  ImplItem& operator=(const ImplItem&) = delete;

 protected:
  ImplItem(const ImplItem&) = default;  // a variant copies (syntax/clone.hpp)
  explicit ImplItem(ImplItemKind k) : kind(k) {}
};

// `vis default? const NAME: Type = expr;`.
struct ImplItemConst : ImplItem {
  static constexpr ImplItemKind KIND = ImplItemKind::Const;
  ImplItemConst() : ImplItem(KIND) {}
  Visibility vis;
  std::optional<FixedToken> defaultness;
  FixedToken const_token;
  Ident ident;
  FixedToken colon;
  P<Type> ty;
  FixedToken eq;
  P<Expr> expr;
  FixedToken semi;
};

// `vis default? sig { body }`.
struct ImplItemFn : ImplItem {
  static constexpr ImplItemKind KIND = ImplItemKind::Fn;
  ImplItemFn() : ImplItem(KIND) {}
  Visibility vis;
  std::optional<FixedToken> defaultness;
  Signature sig;
  P<Block> block;
};

// `vis default? type Name<...> = Type where ...;`.
struct ImplItemType : ImplItem {
  static constexpr ImplItemKind KIND = ImplItemKind::Type;
  ImplItemType() : ImplItem(KIND) {}
  Visibility vis;
  std::optional<FixedToken> defaultness;
  FixedToken type_token;
  Ident ident;
  Generics generics;
  FixedToken eq;
  P<Type> ty;
  bool where_after_ty = false;
  FixedToken semi;
};

struct ImplItemMacro : ImplItem {
  static constexpr ImplItemKind KIND = ImplItemKind::Macro;
  ImplItemMacro() : ImplItem(KIND) {}
  Macro mac;
  std::optional<FixedToken> semi;
};

// The parts of an impl function written with `;` for a body, as the member
// parser read them: outer attributes in order, the visibility (Inherited
// when none is written), `default`, the signature and the `;`.
struct VerbatimFn {
  List<Attribute> attrs;
  Visibility vis;
  std::optional<FixedToken> defaultness;
  Signature sig;
  FixedToken semi;
};

// A member kept as raw tokens, outer attributes included: a function whose
// body is `;`, a const without a value, a type without `= Type` or with
// bounds. `attrs` is empty after parsing. The member prints its `tokens`.
// For a function, `fn` also holds the parts parsed from those tokens, so
// that a rewrite can change the function without parsing it again; the
// rewrite then prints the changed parts into `tokens`.
struct ImplItemRaw : ImplItem {
  static constexpr ImplItemKind KIND = ImplItemKind::Raw;
  ImplItemRaw() : ImplItem(KIND) {}
  TokenStream tokens;
  P<VerbatimFn> fn;  // set for a function written with `;`
};

// --- Foreign items ------------------------------------------------------------

struct ForeignItem {
  const ForeignItemKind kind;
  List<Attribute> attrs;

  ForeignItem& operator=(const ForeignItem&) = delete;

 protected:
  ForeignItem(const ForeignItem&) = default;  // a variant copies (syntax/clone.hpp)
  explicit ForeignItem(ForeignItemKind k) : kind(k) {}
};

// `vis sig;` (the signature may carry `safe` or `unsafe`).
struct ForeignItemFn : ForeignItem {
  static constexpr ForeignItemKind KIND = ForeignItemKind::Fn;
  ForeignItemFn() : ForeignItem(KIND) {}
  Visibility vis;
  Signature sig;
  FixedToken semi;
};

// `vis (safe | unsafe)? static mut? NAME: Type;`.
struct ForeignItemStatic : ForeignItem {
  static constexpr ForeignItemKind KIND = ForeignItemKind::Static;
  ForeignItemStatic() : ForeignItem(KIND) {}
  Visibility vis;
  std::optional<FixedToken> unsafety;
  std::optional<FixedToken> safe_token;
  FixedToken static_token;
  std::optional<FixedToken> mutability;
  Ident ident;
  FixedToken colon;
  P<Type> ty;
  FixedToken semi;
};

// `vis type Name;`.
struct ForeignItemType : ForeignItem {
  static constexpr ForeignItemKind KIND = ForeignItemKind::Type;
  ForeignItemType() : ForeignItem(KIND) {}
  Visibility vis;
  FixedToken type_token;
  Ident ident;
  Generics generics;
  FixedToken semi;
};

struct ForeignItemMacro : ForeignItem {
  static constexpr ForeignItemKind KIND = ForeignItemKind::Macro;
  ForeignItemMacro() : ForeignItem(KIND) {}
  Macro mac;
  std::optional<FixedToken> semi;
};

// A foreign item kept as raw tokens, outer attributes included.
struct ForeignItemRaw : ForeignItem {
  static constexpr ForeignItemKind KIND = ForeignItemKind::Raw;
  ForeignItemRaw() : ForeignItem(KIND) {}
  TokenStream tokens;
};

// --- Use trees --------------------------------------------------------------

struct UseTree {
  const UseTreeKind kind;

  UseTree& operator=(const UseTree&) = delete;

 protected:
  UseTree(const UseTree&) = default;  // a variant copies (syntax/clone.hpp)
  explicit UseTree(UseTreeKind k) : kind(k) {}
};

// `name::tree`.
struct UsePath : UseTree {
  static constexpr UseTreeKind KIND = UseTreeKind::Path;
  UsePath() : UseTree(KIND) {}
  Ident ident;
  FixedToken colon2;
  P<UseTree> tree;
};

// `name` (also `self`, `super`, `crate`).
struct UseName : UseTree {
  static constexpr UseTreeKind KIND = UseTreeKind::Name;
  UseName() : UseTree(KIND) {}
  Ident ident;
};

// `name as rename` (the rename may be `_`).
struct UseRename : UseTree {
  static constexpr UseTreeKind KIND = UseTreeKind::Rename;
  UseRename() : UseTree(KIND) {}
  Ident ident;
  FixedToken as_token;
  Ident rename;
};

// `*`.
struct UseGlob : UseTree {
  static constexpr UseTreeKind KIND = UseTreeKind::Glob;
  UseGlob() : UseTree(KIND) {}
  FixedToken star;
};

// `{ a, b::c, d as e }`.
struct UseGroup : UseTree {
  static constexpr UseTreeKind KIND = UseTreeKind::Group;
  UseGroup() : UseTree(KIND) {}
  Delimited brace;
  Punctuated<P<UseTree>> items;
};

// --- Source files -------------------------------------------------------------

// A whole source file: its inner attributes, then its items.
struct File {
  List<Attribute> attrs;
  List<P<Item>> items;
};

// --- Parsing ----------------------------------------------------------------

// file: inner_attr* item*
File parse_file(Cursor& c);
// item: outer_attr* item_after_attrs
P<Item> parse_item(Cursor& c);
// item_after_attrs: vis? (fn | struct | enum | ... | macro invocation), with
// the outer attributes already parsed into `attrs`.
P<Item> parse_item_with_attrs(Cursor& c, List<Attribute> attrs);

// trait: vis unsafe? auto? 'trait' ident generics (':' bounds)? where? '{' inner_attr* trait_item*
// '}' Starts at the visibility; the result has no outer attributes.
P<ItemTrait> parse_item_trait(Cursor& c);
// impl: 'default'? 'unsafe'? 'impl' generics ('!'? path 'for')? type where? '{' inner_attr*
// impl_item* '}' Starts at `default`, `unsafe` or `impl`; the result has no outer attributes.
P<ItemImpl> parse_item_impl(Cursor& c);

// trait_item: outer_attr* (const | fn | type | macro | raw-token member)
P<TraitItem> parse_trait_item(Cursor& c);
// impl_item: outer_attr* vis? 'default'? (const | fn | type | macro | raw-token member)
P<ImplItem> parse_impl_item(Cursor& c);
// foreign_item: outer_attr* vis? (fn ';' | static | type | macro)
P<ForeignItem> parse_foreign_item(Cursor& c);

// signature: 'const'? 'async'? ('unsafe' | 'safe')? ('extern' abi?)? 'fn' ident generics '(' inputs
// ')' ret where?
Signature parse_signature(Cursor& c);

// use_tree: (ident '::')* (ident | ident 'as' ident | '*' | '{' use_tree,* '}')
P<UseTree> parse_use_tree(Cursor& c);

// Printing: each node kind's print() is declared from the node list in
// syntax/printer.hpp.

}  // namespace kestrel::syntax
