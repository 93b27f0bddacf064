// The plan of an `async fn`'s inputs: what the signature rewrite and the body
// rewrite each do with every input, decided once per function and read by
// both, so that the two agree on every name.
#pragma once

#include <cstdint>
#include <vector>

#include "syntax/fwd.hpp"
#include "syntax/tokens.hpp"

namespace kestrel {

struct InputPlan {
  enum class Kind : uint8_t {
    // `self`, `&self`, `mut self`, `self: T`: the body moves it into the
    // future as `__self` unless it is a shared reference (`&self`), which the
    // future uses as it is.
    Receiver,
    // An argument of reference type: the future borrows through it, and the
    // signature keeps its pattern.
    Borrowed,
    // `x` or `mut x`: the signature keeps `x`; the body moves it in with
    // `let mut? x = x;`.
    Kept,
    // `ref x`, `x @ SUBPAT`: the signature keeps `x`; the body binds the
    // whole pattern on its own copy, `__argN`.
    Named,
    // Any other pattern: the signature names the argument `__argN`; the
    // body binds the pattern on it.
    Positional,
  };
  Kind kind = Kind::Receiver;
  // `__argN` for Named and Positional, located at the pattern's first token
  // and resolving at the mixed site; empty for the other kinds.
  syntax::Ident positional;
};

// One entry per input of `sig`, in order. `sig` must be the signature as
// written. Throws InternalError on an input of unknown kind.
std::vector<InputPlan> plan_inputs(const syntax::Signature& sig);

}  // namespace kestrel
