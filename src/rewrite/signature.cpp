// The signature rewrite of one `async fn`.
//
// The generated pieces (generic parameters, predicates, the boxed future
// type) are built as syntax nodes, each token at the span the rewrite
// gives it.
#include "rewrite/signature.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "rewrite/captured_params.hpp"
#include "rewrite/context.hpp"
#include "rewrite/inputs.hpp"
#include "rewrite/lifetime.hpp"
#include "rewrite/lint_attrs.hpp"
#include "rewrite/self_detect.hpp"
#include "rewrite/send_bounds.hpp"
#include "syntax/tree.hpp"

// File-local helpers live in their own namespace: the crate's build script
// may compile several source files as one unit.
namespace kestrel::sig_detail {
namespace {

using namespace kestrel::syntax;

constexpr Span kCallSite = Span::call_site();

Lifetime kestrel_lifetime(Span span) { return Lifetime::at("kestrel", span); }

P<TypeParamBound> lifetime_bound(Lifetime lt) {
  auto b = make_node<LifetimeBound>();
  b->lifetime = std::move(lt);
  return b;
}

// Adds to `out` the lifetime parameters of `generics` named like the
// generated ones (`'life` and a number), without the apostrophe.
void declared_life_names(const Generics* generics, std::vector<std::string>& out) {
  if (!generics) return;
  for (const auto& param : generics->params.items) {
    const auto* lp = node_as<LifetimeParam>(*param);
    if (lp && lp->lifetime.ident.text.view().substr(0, 4) == "life") {
      out.push_back(lp->lifetime.ident.text.str());
    }
  }
}

// `::a::b::c` (or `a::b::c` without `leading`), every token at `span`.
Path make_path(std::initializer_list<const char*> segments, bool leading, Span span) {
  Path path;
  if (leading) path.leading_colon = FixedToken::at(span);
  path.segments.reserve(segments.size());
  for (const char* s : segments) path.segments.push(PathSegment(Ident(s, span)), span);
  return path;
}

P<Type> path_type(Path path) {
  auto t = make_node<TypePath>();
  t->path = std::move(path);
  return t;
}

P<TypeParamBound> trait_bound(Path path) {
  auto b = make_node<TraitBound>();
  b->path = std::move(path);
  return b;
}

// `<args>` on the last segment of `path`, brackets at `span`.
void set_angle_args(Path& path, List<P<GenericArgument>> args, Span span) {
  auto angle = make_node<AngleBracketedGenericArguments>();
  angle->lt_token = FixedToken::at(span);
  for (auto& a : args) angle->args.push(std::move(a), span);
  angle->gt_token = FixedToken::at(span);
  path.segments.items.back().arguments.angle_bracketed = std::move(angle);
}

P<GenericArgument> type_arg(P<Type> ty) {
  auto a = make_node<GenericArgumentType>();
  a->ty = std::move(ty);
  return a;
}

// `'a: 'kestrel`, the `:` and `'kestrel` at `span`.
P<WherePredicate> outlives_kestrel(const Lifetime& lt, Span span) {
  auto pred = make_node<PredicateLifetime>();
  pred->lifetime = lt;
  pred->colon_token = FixedToken::at(span);
  pred->bounds.push(kestrel_lifetime(span), span);
  return pred;
}

// `T: 'kestrel` for a type parameter of the trait or impl, every token
// located at the parameter in the header and resolving at the call site:
// a diagnostic about the predicate (an impl's requirement the trait lacks)
// points at the parameter and says that the attribute added it.
P<WherePredicate> type_outlives_kestrel(const TypeParam& tp) {
  const Span at = tp.ident.span.call_site_at();
  Ident name = tp.ident;
  name.span = at;
  auto pred = make_node<PredicateType>();
  pred->bounded_ty = path_type(Path(name));
  pred->colon_token = FixedToken::at(at);
  pred->bounds.push(lifetime_bound(kestrel_lifetime(at)), at);
  return pred;
}

P<GenericParam> lifetime_param(Lifetime lt) {
  auto param = make_node<LifetimeParam>();
  param->lifetime = std::move(lt);
  return param;
}

// Moves the bounds of the method's own generic parameters into the where
// clause as `T: 'kestrel + Bounds`. A parameter with attributes (which may
// be `#[cfg]`-ed away) keeps its bounds in place instead, so a predicate
// never names a parameter that does not exist.
void move_param_bounds(Generics& generics, WhereClause& where) {
  for (auto& param : generics.params) {
    if (auto* tp = node_as<TypeParam>(*param)) {
      const Span at = tp->colon_token ? tp->colon_token->span() : tp->ident.span;
      tp->colon_token.reset();
      // The compiler suggests a missing bound right after this colon when
      // the parameter has no bound of the user's; located at the user's colon,
      // or at the name, it edits the parameter rather than the attribute.
      if (!tp->attrs.empty()) {
        tp->colon_token = FixedToken::at(at.call_site_at());
        tp->bounds.push(lifetime_bound(kestrel_lifetime(kCallSite)), kCallSite);
        continue;
      }
      // `'kestrel` resolves at the call site, so the compiler does not take
      // it for a bound the user wrote: it suggests a missing bound after the
      // user's own last bound of `T`, or as a predicate at the end of the
      // where clause, rather than as `T + Bound` in the generic list. The
      // `+` after it keeps the user's resolution: when it ends the last
      // predicate, the predicate's span is then the user's `T` (or colon)
      // alone, and the compiler's end of the where clause is a point, not a
      // stretch of the user's signature that a suggestion would replace.
      auto pred = make_node<PredicateType>();
      pred->bounded_ty = path_type(Path(tp->ident));
      pred->colon_token = FixedToken::at(at);
      pred->bounds.push_with_sep(lifetime_bound(kestrel_lifetime(at.call_site_at())),
                                 FixedToken::at(at));
      for (size_t i = 0; i < tp->bounds.items.size(); ++i) {
        pred->bounds.items.push_back(std::move(tp->bounds.items[i]));
        if (i < tp->bounds.seps.size()) pred->bounds.seps.push_back(tp->bounds.seps[i]);
      }
      tp->bounds = {};
      where.predicates.push(std::move(pred));
    } else if (auto* lp = node_as<LifetimeParam>(*param)) {
      const Span at = lp->colon_token ? lp->colon_token->span() : lp->lifetime.span();
      lp->colon_token.reset();
      if (!lp->attrs.empty()) {
        lp->colon_token = FixedToken::at(kCallSite);
        lp->bounds.push(kestrel_lifetime(kCallSite), kCallSite);
        continue;
      }
      auto pred = make_node<PredicateLifetime>();
      pred->lifetime = lp->lifetime;
      pred->colon_token = FixedToken::at(at);
      pred->bounds.push_with_sep(kestrel_lifetime(at), FixedToken::at(at));
      for (size_t i = 0; i < lp->bounds.items.size(); ++i) {
        pred->bounds.items.push_back(std::move(lp->bounds.items[i]));
        if (i < lp->bounds.seps.size()) pred->bounds.seps.push_back(lp->bounds.seps[i]);
      }
      lp->bounds = {};
      where.predicates.push(std::move(pred));
    }
    // Const parameters stay as written.
  }
}

// `Arc<Self>` with any path before `Arc`: exactly one angle-bracketed
// argument, the bare type `Self`.
bool is_arc_self(const Type& ty) {
  const auto* tp = node_as<TypePath>(ty);
  if (!tp || tp->path.segments.empty()) return false;
  const PathSegment& last = tp->path.segments.items.back();
  if (!last.ident.is("Arc") || !last.arguments.angle_bracketed) return false;
  const auto& args = last.arguments.angle_bracketed->args;
  if (args.size() != 1) return false;
  const auto* arg = node_as<GenericArgumentType>(*args[0]);
  if (!arg) return false;
  const auto* inner = node_as<TypePath>(*arg->ty);
  return inner && !inner->qself && inner->path.is_ident("Self");
}

// What `Self` must be for the future to be `Send`, judged by how the
// method holds `self`: a shared reference needs `Self: Sync`, an
// `Arc<Self>` needs both, anything else owns or uniquely borrows `Self`.
std::vector<InferredBound> receiver_bounds(const Signature& sig) {
  const Receiver* r = sig.receiver();
  if (!r) return {InferredBound::Send};
  if (!r->ty) {
    if (r->reference && !r->mutability) return {InferredBound::Sync};
    return {InferredBound::Send};
  }
  if (const auto* ref = node_as<TypeReference>(*r->ty)) {
    if (!ref->mutability) return {InferredBound::Sync};
    return {InferredBound::Send};
  }
  if (is_arc_self(*r->ty)) return {InferredBound::Sync, InferredBound::Send};
  return {InferredBound::Send};
}

// `Self: B1 + ... + 'kestrel`, every token at `at`, the paths of the bounds
// resolving at the call site so that they resolve in any edition.
P<WherePredicate> self_predicate(const std::vector<InferredBound>& bounds, Span at) {
  auto pred = make_node<PredicateType>();
  pred->bounded_ty = path_type(Path(Ident("Self", at)));
  pred->colon_token = FixedToken::at(at);
  for (InferredBound b : bounds) {
    pred->bounds.push(
        trait_bound(make_path({"core", "marker", as_str(b)}, true, at.call_site_at())), at);
  }
  pred->bounds.push(lifetime_bound(kestrel_lifetime(at)), at);
  return pred;
}

// An argument that the body moves into the future hands its expectations
// to the rebinding there, where the lint can fire. What is left on the
// parameter becomes an `#[allow]` of the same lints, so the parameter's own
// lints (such as `non_snake_case` on its name) stay quiet as the
// expectation would have kept them, without being counted twice.
void expectations_to_allow(FnArg& arg) {
  for (Attribute& attr : arg.attrs) expect_to_allow(attr);
}

// Keeps an argument pattern that the future can move from (a plain
// identifier, and anything behind a reference, which is not moved), and
// names any other positionally so the body can move the whole argument
// into the future. `ref` and `@` subpatterns are the body's: it binds them
// on its local copy of the argument. `plan` says which input it is.
void rewrite_pattern(FnArgTyped& typed, const InputPlan& plan) {
  switch (plan.kind) {
    case InputPlan::Kind::Kept:
    case InputPlan::Kind::Named: {
      expectations_to_allow(typed);
      auto& id = static_cast<PatIdent&>(*typed.pat);
      id.by_ref.reset();
      id.mutability.reset();
      id.at_token.reset();
      id.subpat.reset();
      break;
    }
    case InputPlan::Kind::Positional: {
      expectations_to_allow(typed);
      auto named = make_node<PatIdent>();
      named->mutability = mut_pat(*typed.pat);
      named->ident = plan.positional;
      typed.pat = std::move(named);
      break;
    }
    case InputPlan::Kind::Borrowed: break;
    case InputPlan::Kind::Receiver:
      throw InternalError{"transform_sig: the plan of an argument says receiver"};
  }
}

// Rewrites the patterns of the inputs and bounds their `impl Trait` types.
// A trait method without a body (`keep_patterns`) keeps every pattern and
// `mut` as written: no body binds them, and the compiler refuses patterns
// there (E0642, and the lint `patterns_in_fns_without_body` for `mut x`
// and `mut self`), which it then reports at the user's pattern as it
// would without the attribute.
void rewrite_inputs(Signature& sig, const std::vector<InputPlan>& plan, bool keep_patterns) {
  for (size_t i = 0; i < sig.inputs.size(); ++i) {
    FnArg& arg = *sig.inputs[i];
    if (auto* r = node_as<Receiver>(arg)) {
      if (!r->reference && !keep_patterns) r->mutability.reset();
      continue;
    }
    auto* typed = node_as<FnArgTyped>(arg);
    if (!typed) throw InternalError{"transform_sig: unknown argument kind"};
    if (!keep_patterns) rewrite_pattern(*typed, plan[i]);
    AddLifetimeToImplTrait add;
    add.visit_type(typed->ty);
  }
}

// Where the generated return type stands in the user's text: from the
// user's token `lo` to the user's token `hi`.
struct OutputSpans {
  Span lo, hi;
};

// The user's return type from its first token to its last (a group counts
// whole), or the closing parenthesis of the inputs when there is none. A
// diagnostic about the rewritten return type, such as a mismatch between a
// trait's and an impl's output, then points at what the user wrote there
// instead of at the attribute.
OutputSpans output_spans(const Signature& sig) {
  if (!sig.output.ty) return {sig.paren.close, sig.paren.close};
  const TokenEnds ends = token_ends(*sig.output.ty);
  return {ends.first, ends.last};
}

// `::core::pin::Pin<Box<dyn ::core::future::Future<Output = R> + S>>`, every
// generated token at `at.lo` but the two closing `>` at `at.hi`, so the type
// covers the user's return type. All of them resolve at the call site: the
// absolute paths then resolve in any edition, and the compiler joins the
// type's first and last tokens into its span only when both resolve alike.
P<Type> boxed_future(P<Type> output, bool local, OutputSpans at) {
  const Span lo = at.lo.call_site_at();
  const Span hi = at.hi.call_site_at();
  Path future = make_path({"core", "future", "Future"}, true, lo);
  {
    auto assoc = make_node<AssocType>();
    assoc->ident = Ident("Output", lo);
    assoc->eq_token = FixedToken::at(lo);
    assoc->ty = std::move(output);
    List<P<GenericArgument>> args;
    args.push_back(std::move(assoc));
    set_angle_args(future, std::move(args), lo);
  }
  auto dyn = make_node<TypeTraitObject>();
  dyn->dyn_token = FixedToken::at(lo);
  dyn->bounds.push(trait_bound(std::move(future)), lo);
  if (!local) {
    dyn->bounds.push(trait_bound(make_path({"core", "marker", "Send"}, true, lo)), lo);
  }
  dyn->bounds.push(lifetime_bound(kestrel_lifetime(lo)), lo);

  Path box = make_path({"Box"}, false, lo);
  {
    List<P<GenericArgument>> args;
    args.push_back(type_arg(std::move(dyn)));
    set_angle_args(box, std::move(args), lo);
    box.segments.items.back().arguments.angle_bracketed->gt_token = FixedToken::at(hi);
  }
  Path pin = make_path({"core", "pin", "Pin"}, true, lo);
  {
    List<P<GenericArgument>> args;
    args.push_back(type_arg(path_type(std::move(box))));
    set_angle_args(pin, std::move(args), lo);
    pin.segments.items.back().arguments.angle_bracketed->gt_token = FixedToken::at(hi);
  }
  return path_type(std::move(pin));
}

}  // namespace
}  // namespace kestrel::sig_detail

namespace kestrel {

void transform_sig(const Context& cx, syntax::Signature& sig, bool has_self, bool has_default) {
  transform_sig(cx, sig, plan_inputs(sig), has_self, has_default);
}

void transform_sig(const Context& cx, syntax::Signature& sig, const std::vector<InputPlan>& plan,
                   bool has_self, bool has_default) {
  using namespace syntax;
  using namespace sig_detail;
  if (!sig.asyncness) throw InternalError{"transform_sig: the function is not async"};

  // The `fn` stands where `async` was, so a diagnostic about the function
  // head points at the start of what the user wrote.
  sig.fn_token = FixedToken::at(sig.asyncness->span());
  sig.asyncness.reset();

  // The declared return type goes into the future's `Output` untouched: no
  // later step looks at it, so lifetimes elided there stay elided. Without
  // one, `-> ()` stands at the closing parenthesis of the inputs.
  const OutputSpans output_at = output_spans(sig);
  FixedToken arrow =
      sig.output.arrow ? *sig.output.arrow : FixedToken::at(output_at.lo.call_site_at());
  P<Type> output = std::move(sig.output.ty);
  if (!output) {
    auto unit = make_node<TypeTuple>();
    unit->paren = Delimited::at(output_at.lo.call_site_at());
    output = std::move(unit);
  }
  // The `Self` predicate stands at the end of the user's return type, with
  // the user's resolution but for the paths in it. The compiler reports
  // the function at the span it joins from the signature's first token,
  // the user's, to its last, most often this predicate's `'kestrel`; it can
  // join the two only when both resolve alike, and would otherwise fall
  // back to one token or to the attribute.
  const Span sig_end = output_at.hi;
  sig.output.arrow.reset();

  // The trait's or impl's type parameters that the future holds by value
  // must outlive it, as the lifetimes of the inputs must.
  CapturedTypeParams captured(cx);
  for (const auto& arg : sig.inputs) {
    if (const auto* r = node_as<Receiver>(*arg)) {
      captured.visit_receiver_entry(*r);
    } else if (const auto* typed = node_as<FnArgTyped>(*arg)) {
      captured.visit_type_entry(*typed->ty);
    }
  }

  CollectLifetimes lifetimes;
  declared_life_names(cx.generics, lifetimes.declared);
  declared_life_names(&sig.generics, lifetimes.declared);
  for (auto& arg : sig.inputs) {
    if (auto* r = node_as<Receiver>(*arg)) {
      lifetimes.visit_receiver_entry(*r);
    } else if (auto* typed = node_as<FnArgTyped>(*arg)) {
      lifetimes.visit_type_entry(typed->ty);
    }
  }

  // The compiler suggests a missing bound by editing the end of the where
  // clause: `, Bound` after its last predicate, or ` where Bound` when it
  // has none. The generated predicates must not invite that edit at a place
  // where it would corrupt the user's text. A `where` the user did not
  // write (or wrote with nothing after it) resolves at the call site: the
  // compiler then takes the clause for generated and suggests no predicate
  // on `Self` or on an associated type. (For a type parameter without any
  // bound it still suggests `, T: Bound` at the clause's end, after the
  // return type: once a clause has predicates the compiler knows no other
  // form, and no span makes that edit right.) The user's own predicates are
  // set aside here and printed after the generated ones, so a clause the
  // user wrote ends as written and every such edit lands where it would
  // without the attribute.
  Generics& generics = sig.generics;
  Punctuated<P<WherePredicate>> user_predicates;
  if (generics.where_clause) {
    user_predicates = std::move(generics.where_clause->predicates);
    generics.where_clause->predicates = {};
    if (user_predicates.empty()) {
      FixedToken& kw = generics.where_clause->where_token;
      kw = FixedToken::at(kw.span().call_site_at());
    }
  }
  WhereClause& where = where_clause_or_default(generics.where_clause, sig_end.call_site_at());
  move_param_bounds(generics, where);

  for (const LifetimeParam* lp : cx.lifetimes(lifetimes.explicit_)) {
    where.predicates.push(outlives_kestrel(lp->lifetime, lp->lifetime.span()));
  }
  for (const TypeParam* tp : captured.captured()) {
    where.predicates.push(type_outlives_kestrel(*tp));
  }

  // A created `<` and `>` resolve at the call site, located at the name and
  // the inputs: the compiler then knows the generic list is not the user's
  // text and, for an undeclared lifetime, says so instead of suggesting to
  // insert `'a, ` after the first `<` it finds in the signature's text.
  token_or_default(generics.lt_token, sig.ident.span.call_site_at());
  token_or_default(generics.gt_token, sig.paren.span.call_site_at());

  for (const Lifetime& lt : lifetimes.elided) {
    generics.params.push(lifetime_param(lt));
    where.predicates.push(outlives_kestrel(lt, lt.span()));
  }
  // `'kestrel` is declared at the function's name: a diagnostic about the
  // method's generic parameters (their number differing from the trait's)
  // or about the future's lifetime then points at the user's function.
  generics.params.push(lifetime_param(kestrel_lifetime(sig.ident.span.call_site_at())));

  if (has_self) {
    std::vector<InferredBound> bounds;
    if (!cx.local && cx.kind == Context::Kind::Trait && has_default) {
      for (InferredBound b : receiver_bounds(sig)) {
        if (!cx.supertraits || !has_bound(*cx.supertraits, b)) bounds.push_back(b);
      }
    }
    where.predicates.push(self_predicate(bounds, sig_end), sig_end);
  }

  if (!user_predicates.empty()) {
    if (!where.predicates.empty()) where.predicates.seps.push_back(FixedToken::at(kCallSite));
    for (auto& pred : user_predicates.items) where.predicates.items.push_back(std::move(pred));
    for (const FixedToken& sep : user_predicates.seps) where.predicates.seps.push_back(sep);
  }

  if (plan.size() != sig.inputs.size()) {
    throw InternalError{"transform_sig: the plan does not match the inputs"};
  }
  rewrite_inputs(sig, plan, cx.kind == Context::Kind::Trait && !has_default);

  sig.output.arrow = arrow;
  sig.output.ty = boxed_future(std::move(output), cx.local, output_at);
}

syntax::Ident positional_arg(size_t index, const syntax::Pat& pat) {
  using namespace syntax;
  // The span of the pattern's first token stands for the whole pattern:
  // spans cannot be joined across the bridge. For a parenthesized,
  // bracketed or braced pattern that token is the whole group.
  return Ident("__arg" + std::to_string(index), token_ends(pat).first.mixed_site_at());
}

syntax::WhereClause& where_clause_or_default(std::optional<syntax::WhereClause>& slot,
                                             tok::Span at) {
  if (!slot) {
    slot.emplace();
    slot->where_token = syntax::FixedToken::at(at);
  }
  return *slot;
}

}  // namespace kestrel
