// The type parameters of the enclosing trait or impl that a method's
// future must outlive: those its inputs hold by value.
#pragma once

#include <vector>

#include "syntax/fwd.hpp"
#include "syntax/visit.hpp"

namespace kestrel {

struct Context;

// Walks a receiver and argument types and records which type parameters of
// the context (the trait's or the impl block's generics) they name where the
// future holds a value of them: as a type (`Req`, `Vec<Req>`, `fn(Req)`,
// `Box<dyn Fn(Req)>`, `[Req; 2]`) or as the root of a projection
// (`Req::Item`, `<Req as Tr>::Item`). The future then needs `Req: 'kestrel`.
//
// An associated type of `Self` held by value (`Self::A`, in a trait also
// `<Self as Tr>::A`): in a trait it stands for a projection on all of the
// trait's parameters (`<Self as Trait<X, Y>>::A`), which outlives
// `'kestrel` only when they all do, so every type parameter of the trait
// is recorded. In an impl it is the type that the impl's `type A = ...;`
// defines, which is walked in its place.
//
// Not recorded, because the future already outlives `'kestrel` without it:
// - behind a reference written outside any nested scope (`&Req`,
//   `Option<&'a Req>`, `&fn(Req)`): the reference type is only well-formed
//   when what it points to outlives its lifetime, and that lifetime is tied
//   to `'kestrel`;
// - inside an `impl Trait` argument (`impl Into<Req>`): the future holds a
//   value of the anonymous parameter, which is bounded by `'kestrel` itself;
// - in expressions and macro tokens, which the walk does not enter.
// A reference written inside a fn pointer, `Fn(..)` arguments or a `dyn`
// type does not count: its lifetime may belong to the type's own binder,
// and a `dyn` type's well-formedness does not bound its arguments.
class CapturedTypeParams : public syntax::Visit {
 public:
  explicit CapturedTypeParams(const Context& cx) : cx_(cx) {}

  void visit_receiver_entry(const syntax::Receiver& r);  // entry point for a receiver
  void visit_type_entry(const syntax::Type& ty);         // entry point for an argument type

  // The recorded parameters, each once, in the order the context declares
  // them.
  std::vector<const syntax::TypeParam*> captured() const;

  void visit_type_path(const syntax::TypePath& node) override;
  void visit_type_reference(const syntax::TypeReference& node) override;
  void visit_type_bare_fn(const syntax::TypeBareFn& node) override;
  void visit_parenthesized_generic_arguments(
      const syntax::ParenthesizedGenericArguments& node) override;
  void visit_type_trait_object(const syntax::TypeTraitObject& node) override;
  void visit_type_impl_trait(const syntax::TypeImplTrait& node) override;
  void visit_type_macro(const syntax::TypeMacro& node) override;
  void visit_expr(const syntax::Expr& node) override;

 private:
  // The context's type parameter named `name`, or null.
  const syntax::TypeParam* find(const syntax::Ident& name) const;
  // Walks `walk` as a nested scope, where a reference written does not count.
  template <typename F>
  void nested(F walk);

  // `Self::A` in an impl: walks the type the impl defines for `A`, unless
  // that definition is already being walked (the compiler refuses a cycle
  // of definitions, which must still end the walk).
  void visit_impl_assoc_type(const syntax::Ident& name);

  const Context& cx_;
  std::vector<const syntax::TypeParam*> seen_;
  // A projection on `Self` held by value was met in a trait: all the
  // parameters are recorded.
  bool projects_self_ = false;
  // The impl's associated type definitions being walked.
  std::vector<const syntax::Type*> expanding_;
  // How many references deep the walk is, counting those written outside
  // nested scopes only; and how many nested scopes deep.
  int behind_reference_ = 0;
  int nested_scope_depth_ = 0;
};

}  // namespace kestrel
