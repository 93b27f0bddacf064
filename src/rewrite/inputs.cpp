// The plan of an `async fn`'s inputs.
#include "rewrite/inputs.hpp"

#include <string>

#include "base/error.hpp"
#include "syntax/tree.hpp"

namespace kestrel {

std::vector<InputPlan> plan_inputs(const syntax::Signature& sig) {
  using namespace syntax;
  std::vector<InputPlan> plan(sig.inputs.size());
  for (size_t i = 0; i < sig.inputs.size(); ++i) {
    const FnArg& arg = *sig.inputs[i];
    InputPlan& entry = plan[i];
    if (node_as<Receiver>(arg)) {
      entry.kind = InputPlan::Kind::Receiver;
      continue;
    }
    const auto* typed = node_as<FnArgTyped>(arg);
    if (!typed) throw InternalError{"plan_inputs: unknown argument kind"};
    if (typed->ty->kind == TypeKind::Reference) {
      entry.kind = InputPlan::Kind::Borrowed;
      continue;
    }
    const auto* id = node_as<PatIdent>(*typed->pat);
    if (id && !id->by_ref && !id->subpat) {
      entry.kind = InputPlan::Kind::Kept;
      continue;
    }
    entry.kind = id ? InputPlan::Kind::Named : InputPlan::Kind::Positional;
    // The span of the pattern's first token stands for the whole pattern:
    // spans cannot be joined across the bridge.
    entry.positional =
        Ident("__arg" + std::to_string(i), token_ends(*typed->pat).first.mixed_site_at());
  }
  return plan;
}

}  // namespace kestrel
