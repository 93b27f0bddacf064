// Renaming the receiver inside a method body: every value `self` that the
// body refers to becomes the receiver's name inside the future (`__self`,
// see ReceiverName), the name under which the body rewrite moves the
// receiver into the future. A renamed identifier keeps the span of the
// `self` it replaces, resolution included, so it behaves as the user's
// token: the user's edition, the user's hygiene, errors on the whole
// expression it starts. Nested items are left alone, in the tree and among
// a macro's tokens; the format string of a standard formatting macro that
// names `self` gets the argument `self = __self`, and `stringify!` and
// `assert!` still show `self` in the texts they make of their tokens.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "syntax/fwd.hpp"
#include "syntax/tokens.hpp"
#include "syntax/visit.hpp"
#include "token/token.hpp"

namespace kestrel {

// The receiver's name inside the future: `__self`, or, when the method
// already uses that identifier itself (a parameter, a local, a field, a
// name among a macro's tokens), the first of `__self1`, `__self2`, ...
// that it does not use. Every identifier made with `text()` shares one
// text, so they all show the name that `settle()` chooses once the method
// has been read, also when they were made before.
class ReceiverName {
 public:
  ReceiverName();
  tok::Text text() const { return tok::Text::borrow(bytes_); }
  // An identifier the method uses.
  void note(std::string_view ident);
  // Chooses the name from what was noted.
  void settle();

 private:
  uint8_t* bytes_;          // length prefix and room for `__self` and 10 digits
  std::vector<bool> used_;  // [0]: `__self`; [i]: `__self<i>`
};

// Turns the identifier `self` into `__self`, located and resolved as the
// `self` was, and returns true; any other identifier (`Self` included) is
// left as it is.
bool prepend_underscore_to_self(syntax::Ident& ident);

// Walk a block with it (`visit_block`) to rename in place, then call
// `settle()`. Paths of two or more segments (`self::f`, `Self::new`) are
// not renamed, nor a pattern that binds `self` (which only the compiler
// should reject). Inside macro invocations every `self` is renamed at the
// token level, except:
// - a `self` followed by `::` (a path) or in a use tree (`::{self, ..}`)
//   or a visibility (`pub(self)`);
// - the tokens of a nested `fn` item, from `fn` to its body or `;`;
// - the name of a named argument `self = ...` of a formatting macro;
// - the tokens of `stringify!`.
// Formatting macros (`format!`, `println!`, `write!`, `assert_eq!`,
// `panic!`, ... known by the last segment of their path, raw or not, also
// inside other macros' tokens) whose format string names `self` (`{self}`,
// `{self:?}`, `{:>self$}`) get `, self = __self` appended to their
// arguments; the string keeps its text. `assert!` and `debug_assert!`
// without a message of their own get the message the compiler would have
// written for the condition as the user wrote it.
class ReplaceSelf : public syntax::VisitMut {
 public:
  ReceiverName& name() { return name_; }
  // Notes the names the signature's argument patterns bind, which the
  // receiver's name must not take.
  void note_signature(const syntax::Signature& sig);
  // Chooses the receiver's name; see ReceiverName.
  void settle() { name_.settle(); }

  // Renames every identifier `self` of the stream, inside groups too, and
  // treats the formatting macros among its tokens as above. Returns whether
  // anything was renamed; a stream in which nothing was renamed is left
  // exactly as it was (same trees, same shared groups). When something
  // was, the whole stream is rebuilt and each group in it is a new group
  // with the old delimiter and the old group's span.
  bool visit_token_stream(tok::TokenStream& tokens);

  void visit_ident(syntax::Ident& ident) override;
  void visit_path(syntax::Path& path) override;
  void visit_pat_ident(syntax::PatIdent& pat) override;
  void visit_pat_path(syntax::PatPath& pat) override;
  void visit_item(syntax::P<syntax::Item>& item) override;
  void visit_macro(syntax::Macro& mac) override;

 private:
  ReceiverName name_;
};

}  // namespace kestrel
