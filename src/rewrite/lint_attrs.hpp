// Lint attributes: the ones the expansion adds to a rewritten method, and
// the ones written on its arguments. The body rewrite rebinds a moved
// argument inside the future, and the body sees that binding, not the
// parameter: the lint levels the user wrote on the argument must reach it.
#pragma once

#include "syntax/fwd.hpp"
#include "token/token.hpp"

namespace kestrel {

// `#[must_use]`, for a rewritten trait method: a future that is never
// awaited does nothing, as with an `async fn`. At the call site.
syntax::Attribute must_use();

// `#[allow(...)]` with the lints that a rewritten method with a body would
// trigger, and the shorter list for a trait method without a body, every
// token at the call site. The lists are built once, when the object is
// made (once per expansion); each attribute it hands out shares their
// parenthesized group, so a method's copy costs one token.
class MethodLints {
 public:
  MethodLints();
  syntax::Attribute with_body() const;
  syntax::Attribute without_body() const;

 private:
  tok::TokenStream with_body_;
  tok::TokenStream without_body_;
};

// The same attributes, each call building its lists afresh.
syntax::Attribute lint_suppress_with_body();
syntax::Attribute lint_suppress_without_body();

struct LintAttr {
  bool levels = false;   // the attribute sets lint levels and does nothing else
  bool forbids = false;  // one of the levels is `forbid`
};

// Whether `attr` is `#[allow(..)]`, `#[expect(..)]`, `#[warn(..)]`,
// `#[deny(..)]` or `#[forbid(..)]` (for any lints, tool lints included), or
// a `#[cfg_attr(PRED, ..)]` whose every attribute is one of these or such a
// `cfg_attr` itself. Only reads `attr`.
LintAttr lint_attr(const syntax::Attribute& attr);

// Turns the `expect` of such an attribute into `allow`, also inside
// `cfg_attr`; the lints, reasons and spans stay. Other attributes are left
// alone.
void expect_to_allow(syntax::Attribute& attr);

}  // namespace kestrel
