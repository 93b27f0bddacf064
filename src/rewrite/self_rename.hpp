// Renaming the receiver inside a method body: every value `self` that the
// body refers to becomes `__self`, the name under which the body rewrite
// moves the receiver into the future, resolved at the mixed site so that
// the user's own names never meet it. Nested items are left alone; macro
// invocations are renamed token by token unless their tokens hold `fn`, and
// the format string of a standard formatting macro that names `self` gets
// the argument `self = __self`.
#pragma once

#include "syntax/fwd.hpp"
#include "syntax/tokens.hpp"
#include "syntax/visit.hpp"
#include "token/token.hpp"

namespace kestrel {

// Turns the identifier `self` into `__self`, located at the same place and
// resolved at the mixed site, and returns true; any other identifier
// (`Self` included) is left as it is.
bool prepend_underscore_to_self(syntax::Ident& ident);

// Walk a block with it (`visit_block`) to rename in place. Paths of two or
// more segments (`self::f`, `Self::new`) are not renamed; at the token
// level, inside macro invocations, every `self` is, except the name of a
// named argument `self = ...` of a formatting macro. Formatting macros
// (`format!`, `println!`, `write!`, `assert_eq!`, `panic!`, ... known by
// the last segment of their path, also inside other macros' tokens) whose
// format string names `self` (`{self}`, `{self:?}`, `{:>self$}`) get
// `, self = __self` appended to their arguments; the string keeps its text.
class ReplaceSelf : public syntax::VisitMut {
 public:
  // Renames every identifier `self` of the stream, inside groups too, and
  // treats the formatting macros among its tokens as above. Returns whether anything was renamed; a
  // stream in which nothing was renamed is left exactly as it was (same trees, same shared groups).
  // When something was, the whole stream is rebuilt and each group in it
  // is a new group with the old delimiter and the old group's span.
  bool visit_token_stream(tok::TokenStream& tokens);

  void visit_ident(syntax::Ident& ident) override;
  void visit_path(syntax::Path& path) override;
  void visit_item(syntax::P<syntax::Item>& item) override;
  void visit_macro(syntax::Macro& mac) override;
};

}  // namespace kestrel
