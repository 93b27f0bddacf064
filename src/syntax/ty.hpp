// The ty grammar area: every type form, and the `extern "abi"` qualifier
// shared with function signatures.
// Included through syntax/tree.hpp; include other area headers here only
// for nodes held by value.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "syntax/attr.hpp"
#include "syntax/cursor.hpp"
#include "syntax/fwd.hpp"
#include "syntax/generics.hpp"
#include "syntax/path.hpp"
#include "syntax/printer.hpp"
#include "syntax/tokens.hpp"

namespace kestrel::syntax {

// --- Pieces ----------------------------------------------------------------

// `extern` or `extern "C"`
struct Abi {
  FixedToken extern_token;
  std::optional<Lit> name;
};

// One parameter of a fn-pointer type: `u8`, `name: u8`, `_: u8`.
struct BareFnArg {
  List<Attribute> attrs;
  std::optional<Ident> name;  // `_` is kept as an identifier named "_"
  std::optional<FixedToken> colon_token;
  P<Type> ty;
};

// The C variadic `...` (or `args: ...`) ending a fn-pointer's parameters.
struct BareVariadic {
  List<Attribute> attrs;
  std::optional<Ident> name;
  std::optional<FixedToken> colon_token;
  FixedToken dots;  // `...`: the spans of its three dots
  std::optional<FixedToken> comma;
};

// --- Types -----------------------------------------------------------------

struct Type {
  const TypeKind kind;
  explicit Type(TypeKind k) : kind(k) {}
  Type& operator=(const Type&) = delete;

 protected:
  Type(const Type&) = default;  // a variant copies (syntax/clone.hpp)
};

// `[T; N]`
struct TypeArray : Type {
  static constexpr TypeKind KIND = TypeKind::Array;
  TypeArray() : Type(KIND) {}
  Delimited bracket;
  P<Type> elem;
  FixedToken semi_token;
  P<Expr> len;
};

// `for<'a> unsafe extern "C" fn(u8, name: &'a u8, ...) -> R`
struct TypeBareFn : Type {
  static constexpr TypeKind KIND = TypeKind::BareFn;
  TypeBareFn() : Type(KIND) {}
  std::optional<BoundLifetimes> lifetimes;
  std::optional<FixedToken> unsafety;
  std::optional<Abi> abi;
  FixedToken fn_token;
  Delimited paren;
  Punctuated<BareFnArg> inputs;  // separated by `,`
  std::optional<BareVariadic> variadic;
  ReturnType output;
};

// A type inside an invisible group (`$t:ty` from `macro_rules!`).
struct TypeGroup : Type {
  static constexpr TypeKind KIND = TypeKind::Group;
  TypeGroup() : Type(KIND) {}
  Delimited group;
  P<Type> elem;
};

// `impl Bound + Bound`
struct TypeImplTrait : Type {
  static constexpr TypeKind KIND = TypeKind::ImplTrait;
  TypeImplTrait() : Type(KIND) {}
  FixedToken impl_token;
  Punctuated<P<TypeParamBound>> bounds;  // separated by `+`
};

// `_`
struct TypeInfer : Type {
  static constexpr TypeKind KIND = TypeKind::Infer;
  TypeInfer() : Type(KIND) {}
  FixedToken underscore_token;
};

// `mac!(...)`
struct TypeMacro : Type {
  static constexpr TypeKind KIND = TypeKind::Macro;
  TypeMacro() : Type(KIND) {}
  Macro mac;
};

// `!`
struct TypeNever : Type {
  static constexpr TypeKind KIND = TypeKind::Never;
  TypeNever() : Type(KIND) {}
  FixedToken bang_token;
};

// `(T)`
struct TypeParen : Type {
  static constexpr TypeKind KIND = TypeKind::Paren;
  TypeParen() : Type(KIND) {}
  Delimited paren;
  P<Type> elem;
};

// `a::B<T>`, `<T as Trait>::Out`, `<T>::Out`
struct TypePath : Type {
  static constexpr TypeKind KIND = TypeKind::Path;
  TypePath() : Type(KIND) {}
  std::optional<QSelf> qself;
  Path path;
};

// `*const T`, `*mut T`
struct TypeRawPtr : Type {
  static constexpr TypeKind KIND = TypeKind::RawPtr;
  TypeRawPtr() : Type(KIND) {}
  FixedToken star_token;
  std::optional<FixedToken> const_token;
  std::optional<FixedToken> mutability;
  P<Type> elem;
};

// `&T`, `&'a mut T`. In `&&T` each `&` is its own reference.
struct TypeReference : Type {
  static constexpr TypeKind KIND = TypeKind::Reference;
  TypeReference() : Type(KIND) {}
  FixedToken and_token;
  std::optional<Lifetime> lifetime;
  std::optional<FixedToken> mutability;
  P<Type> elem;
};

// `[T]`
struct TypeSlice : Type {
  static constexpr TypeKind KIND = TypeKind::Slice;
  TypeSlice() : Type(KIND) {}
  Delimited bracket;
  P<Type> elem;
};

// `dyn Bound + Bound`, or without `dyn` (accepted as parsed; the 2021
// edition rejects it later).
struct TypeTraitObject : Type {
  static constexpr TypeKind KIND = TypeKind::TraitObject;
  TypeTraitObject() : Type(KIND) {}
  std::optional<FixedToken> dyn_token;
  Punctuated<P<TypeParamBound>> bounds;  // separated by `+`
};

// `()`, `(T,)`, `(A, B)`. A one-element tuple keeps its trailing comma.
struct TypeTuple : Type {
  static constexpr TypeKind KIND = TypeKind::Tuple;
  TypeTuple() : Type(KIND) {}
  Delimited paren;
  Punctuated<P<Type>> elems;  // separated by `,`
};

// A type held as tokens that a rewrite generated or printed once, never
// produced by the parser: it prints its tokens as they are.
struct TypeTokens : Type {
  static constexpr TypeKind KIND = TypeKind::Tokens;
  TypeTokens() : Type(KIND) {}
  TokenStream tokens;
};

// --- Parsing ---------------------------------------------------------------

// type: type_no_bounds | 'impl' bounds | 'dyn' bounds | path ('+' bounds)?
// An invisible group holding a type gives a TypeGroup.
P<Type> parse_type(Cursor& c);

// type_no_plus: a type that ends at a `+` (after `&` and `*const`, the
// return type of a fn pointer, the type of an `as` cast): `impl` and `dyn`
// take a single bound and a path is never the start of a bound list.
P<Type> parse_type_no_plus(Cursor& c);

// abi: 'extern' string_literal?
Abi parse_abi(Cursor& c);

// True when the next tokens may start a type.
bool peek_type_start(const Cursor& c);

// --- Printing --------------------------------------------------------------
// Each node kind's print() is declared from the node list in
// syntax/printer.hpp; these are the area's other printing helpers.

// A type where a `+` would end it (after `&` and `*const`, a fn pointer's or
// `Fn()`'s `->`, `as`): an invisible group whose content has a top-level
// `+` prints in parentheses at the group's spans, since the compiler does
// not see invisible groups in a macro's output.
void print_type_no_plus(Printer& p, const Type& node);
// `-> T` with T printed as by print_type_no_plus; nothing without a type.
void print_return_type_no_plus(Printer& p, const ReturnType& node);

}  // namespace kestrel::syntax
