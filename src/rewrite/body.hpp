// The body rewrite: the body of an `async fn` becomes
// `Box::pin(async move { ... })`, with the receiver and the owned
// arguments moved into the future and the user's statements evaluated
// inside it.
#pragma once

#include <vector>

#include "syntax/fwd.hpp"

namespace kestrel {

struct Context;
struct InputPlan;

// Rewrites `block`, the body of the function whose signature is `sig`, in
// place. `sig` must be the signature as written (still `async`, its
// argument patterns and return type untouched): the signature rewrite runs
// afterwards. `sig` is only read. Throws InternalError when an argument is
// of an unknown kind or (the second form) the plan does not match `sig`'s
// inputs.
void transform_block(const Context& cx, const syntax::Signature& sig, syntax::Block& block);
// The same with the plan of the inputs already made (plan_inputs on `sig`
// as written), as the expansion driver shares it with the signature rewrite.
void transform_block(const Context& cx, const syntax::Signature& sig,
                     const std::vector<InputPlan>& plan, syntax::Block& block);

// True when `cx` is an impl block and `ty` mentions `Self::Name` where
// `Name` is one of the block's associated types defined as `impl Trait`.
// Always false for a trait. Only reads `ty`.
bool contains_associated_type_impl_trait(const Context& cx, const syntax::P<syntax::Type>& ty);

// Replaces every `impl Trait` type inside `ty` (`ty` itself included) by
// `_` at the span of its `impl` keyword.
void replace_impl_trait_with_infer(syntax::P<syntax::Type>& ty);

}  // namespace kestrel
