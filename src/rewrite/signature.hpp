// The signature rewrite: an `async fn` signature becomes the signature of a
// plain `fn` returning a pinned, boxed, type-erased future.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "syntax/fwd.hpp"
#include "syntax/tokens.hpp"

namespace kestrel {

struct Context;
struct InputPlan;

// Rewrites `sig` in place. `has_self`: the method has a receiver or uses
// `Self` (in its signature, or in a trait method's default body);
// `has_default`: a trait method with a default body. Under `?Send`
// (`cx.local`) the future is not bounded by Send. Throws InternalError
// when `sig` is not `async`.
void transform_sig(const Context& cx, syntax::Signature& sig, bool has_self, bool has_default);
// The same with the plan of the inputs already made (plan_inputs on `sig`
// as written), as the expansion driver shares it with the body rewrite.
void transform_sig(const Context& cx, syntax::Signature& sig, const std::vector<InputPlan>& plan,
                   bool has_self, bool has_default);

// `__argN`, the name that replaces the pattern of argument `index` (the
// receiver counts). Located at the pattern's first token and resolved at
// the mixed site, so user code can neither name it nor clash with it. A
// span cannot be joined across the bridge, so the first token stands for
// the whole pattern.
syntax::Ident positional_arg(size_t index, const syntax::Pat& pat);

// The where clause in `slot`, first creating an empty one (`where` at `at`,
// the call site unless given) when there is none. An empty where clause
// prints as nothing.
syntax::WhereClause& where_clause_or_default(std::optional<syntax::WhereClause>& slot,
                                             tok::Span at = tok::Span::call_site());

}  // namespace kestrel
