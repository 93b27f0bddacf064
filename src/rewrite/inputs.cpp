// The plan of an `async fn`'s inputs, and the first token of a pattern.
#include "rewrite/inputs.hpp"

#include <string>

#include "base/error.hpp"
#include "syntax/tree.hpp"

// File-local helpers live in their own namespace: the crate's build script
// may compile several source files as one unit.
namespace kestrel::inputs_detail {
namespace {

using namespace kestrel::syntax;

// The first token a path prints: the invisible group it came in, its
// leading `::`, or its first segment's identifier.
Span first_token_span(const Path& path) {
  if (path.group) return path.group->span;
  if (path.leading_colon) return path.leading_colon->span();
  if (!path.segments.empty()) return path.segments.items.front().ident.span;
  return Span::call_site();
}

Span first_token_span(const std::optional<QSelf>& qself, const Path& path) {
  return qself ? qself->lt_token.span() : first_token_span(path);
}

}  // namespace
}  // namespace kestrel::inputs_detail

namespace kestrel {

tok::Span first_token_span(const syntax::Pat& pat) {
  using namespace syntax;
  using inputs_detail::first_token_span;
  // Attributes print first, each from its `#`.
  if (!pat.attrs.empty()) return pat.attrs.front().pound.span();
  switch (pat.kind) {
    case PatKind::Const: return static_cast<const PatConst&>(pat).const_token.span();
    case PatKind::Group: return static_cast<const PatGroup&>(pat).group.span;
    case PatKind::Ident: {
      const auto& id = static_cast<const PatIdent&>(pat);
      if (id.by_ref) return id.by_ref->span();
      if (id.mutability) return id.mutability->span();
      return id.ident.span;
    }
    case PatKind::Lit: {
      const auto& lit = static_cast<const PatLit&>(pat);
      if (lit.minus) return lit.minus->span();
      if (lit.lit_group) return lit.lit_group->span;
      return lit.lit.span;
    }
    case PatKind::Macro: return first_token_span(static_cast<const PatMacro&>(pat).mac.path);
    case PatKind::Or: {
      const auto& alt = static_cast<const PatOr&>(pat);
      if (alt.leading_vert) return alt.leading_vert->span();
      if (alt.cases.empty()) return Span::call_site();
      return kestrel::first_token_span(*alt.cases.items.front());
    }
    case PatKind::Paren: return static_cast<const PatParen&>(pat).paren.span;
    case PatKind::Path: {
      const auto& path = static_cast<const PatPath&>(pat);
      return first_token_span(path.qself, path.path);
    }
    case PatKind::Range: {
      const auto& range = static_cast<const PatRange&>(pat);
      if (range.start) return kestrel::first_token_span(*range.start);
      return range.limits_token.span();
    }
    case PatKind::Reference: return static_cast<const PatReference&>(pat).and_token.span();
    case PatKind::Rest: return static_cast<const PatRest&>(pat).dot2.span();
    case PatKind::Slice: return static_cast<const PatSlice&>(pat).bracket.span;
    case PatKind::Struct: {
      const auto& s = static_cast<const PatStruct&>(pat);
      return first_token_span(s.qself, s.path);
    }
    case PatKind::Tuple: return static_cast<const PatTuple&>(pat).paren.span;
    case PatKind::TupleStruct: {
      const auto& s = static_cast<const PatTupleStruct&>(pat);
      return first_token_span(s.qself, s.path);
    }
    case PatKind::Type: return kestrel::first_token_span(*static_cast<const PatType&>(pat).pat);
    case PatKind::Wild: return static_cast<const PatWild&>(pat).underscore.span();
  }
  throw InternalError{"first_token_span: unknown pattern kind"};
}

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
        Ident("__arg" + std::to_string(i), first_token_span(*typed->pat).mixed_site_at());
  }
  return plan;
}

}  // namespace kestrel
