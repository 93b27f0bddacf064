// The pat grammar area: every pattern form, its parsing and printing.
// Included through syntax/tree.hpp, after the attr, path and ty areas whose
// nodes (Attribute, Path, QSelf, Macro) patterns hold by value.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "syntax/cursor.hpp"
#include "syntax/fwd.hpp"
#include "syntax/printer.hpp"
#include "syntax/tokens.hpp"

namespace kestrel::syntax {

// A pattern. Outer attributes are legal on a few pattern positions only
// (closure parameters, typed `let` patterns); the parser of such a position
// fills `attrs`, and every pattern kind prints them first.
struct Pat {
  const PatKind kind;
  List<Attribute> attrs;

  Pat& operator=(const Pat&) = delete;

 protected:
  Pat(const Pat&) = default;  // a variant copies (syntax/clone.hpp)
  explicit Pat(PatKind k) : kind(k) {}
};

// `const { ... }`: an inline const block used as a pattern.
struct PatConst : Pat {
  static constexpr PatKind KIND = PatKind::Const;
  PatConst() : Pat(KIND) {}
  FixedToken const_token;
  P<Block> block;
};

// A pattern inside an invisible group, as `$p:pat` reaches a macro.
struct PatGroup : Pat {
  static constexpr PatKind KIND = PatKind::Group;
  PatGroup() : Pat(KIND) {}
  Delimited group;
  P<Pat> pat;
};

// A binding: `ref? mut? name (@ subpattern)?`.
struct PatIdent : Pat {
  static constexpr PatKind KIND = PatKind::Ident;
  PatIdent() : Pat(KIND) {}
  std::optional<FixedToken> by_ref;
  std::optional<FixedToken> mutability;
  Ident ident;
  std::optional<FixedToken> at_token;
  P<Pat> subpat;  // set exactly when `at_token` is
};

// A literal, optionally negated: `1`, `-1`, `b'a'`, `"s"`, `true`.
struct PatLit : Pat {
  static constexpr PatKind KIND = PatKind::Lit;
  PatLit() : Pat(KIND) {}
  std::optional<FixedToken> minus;
  // After `-`, a literal that came as a `$l:literal` fragment of
  // `macro_rules!` sits inside an invisible group, kept here.
  std::optional<Delimited> lit_group;
  Lit lit;

  // `true` and `false` are identifier tokens, not literal tokens: `lit`
  // holds the keyword's text and prints as an identifier.
  bool is_bool() const { return lit.text == "true" || lit.text == "false"; }
};

// A macro invocation in pattern position.
struct PatMacro : Pat {
  static constexpr PatKind KIND = PatKind::Macro;
  PatMacro() : Pat(KIND) {}
  Macro mac;
};

// `|? a | b | c`.
struct PatOr : Pat {
  static constexpr PatKind KIND = PatKind::Or;
  PatOr() : Pat(KIND) {}
  std::optional<FixedToken> leading_vert;
  Punctuated<P<Pat>> cases;
};

// `(pat)`.
struct PatParen : Pat {
  static constexpr PatKind KIND = PatKind::Paren;
  PatParen() : Pat(KIND) {}
  Delimited paren;
  P<Pat> pat;
};

// A path standing alone: `None`, `Self`, `Self::Variant`, `<T>::CONST`.
struct PatPath : Pat {
  static constexpr PatKind KIND = PatKind::Path;
  PatPath() : Pat(KIND) {}
  std::optional<QSelf> qself;
  Path path;
};

// `..`, `..=`, and `...`: the closed form of editions before 2021, still
// found in older crates (`'a'...'z'`).
enum class RangeLimits : uint8_t { HalfOpen, Closed, ClosedDots };

// `a..=b`, `a..b`, `a..`, `..=b`, `..b`, `a...b`. A bound is a PatLit,
// PatPath, PatConst or PatGroup; a missing bound is null.
struct PatRange : Pat {
  static constexpr PatKind KIND = PatKind::Range;
  PatRange() : Pat(KIND) {}
  P<Pat> start;
  RangeLimits limits = RangeLimits::HalfOpen;
  FixedToken limits_token;  // `..`, `..=` or `...`
  P<Pat> end;
};

// `&pat`, `&mut pat`.
struct PatReference : Pat {
  static constexpr PatKind KIND = PatKind::Reference;
  PatReference() : Pat(KIND) {}
  FixedToken and_token;
  std::optional<FixedToken> mutability;
  P<Pat> pat;
};

// `..` in a tuple, slice or struct pattern.
struct PatRest : Pat {
  static constexpr PatKind KIND = PatKind::Rest;
  PatRest() : Pat(KIND) {}
  FixedToken dot2;
};

// `[a, b, ..]`.
struct PatSlice : Pat {
  static constexpr PatKind KIND = PatKind::Slice;
  PatSlice() : Pat(KIND) {}
  Delimited bracket;
  Punctuated<P<Pat>> elems;
};

// One field of a struct pattern: `name: pat`, `0: pat`, or the shorthand
// `ref? mut? name`, where `pat` is the binding and `colon` is empty.
struct FieldPat {
  List<Attribute> attrs;
  Ident ident;               // the field's name when it is named
  std::optional<Lit> index;  // the field's index instead, as in `0: x`
  std::optional<FixedToken> colon;
  P<Pat> pat;

  bool shorthand() const { return !colon; }
};

// `Path { field, name: pat, .. }`.
struct PatStruct : Pat {
  static constexpr PatKind KIND = PatKind::Struct;
  PatStruct() : Pat(KIND) {}
  std::optional<QSelf> qself;
  Path path;
  Delimited brace;
  Punctuated<FieldPat> fields;
  P<PatRest> rest;  // the trailing `..` (with its attributes), or null
};

// `(a, b)`; a one-element tuple keeps its trailing comma, `()` is empty.
struct PatTuple : Pat {
  static constexpr PatKind KIND = PatKind::Tuple;
  PatTuple() : Pat(KIND) {}
  Delimited paren;
  Punctuated<P<Pat>> elems;
};

// `Path(a, b)`.
struct PatTupleStruct : Pat {
  static constexpr PatKind KIND = PatKind::TupleStruct;
  PatTupleStruct() : Pat(KIND) {}
  std::optional<QSelf> qself;
  Path path;
  Delimited paren;
  Punctuated<P<Pat>> elems;
};

// `pat: Type`: a typed closure parameter or `let` pattern.
struct PatType : Pat {
  static constexpr PatKind KIND = PatKind::Type;
  PatType() : Pat(KIND) {}
  P<Pat> pat;
  FixedToken colon;
  P<Type> ty;
};

// `_`.
struct PatWild : Pat {
  static constexpr PatKind KIND = PatKind::Wild;
  PatWild() : Pat(KIND) {}
  FixedToken underscore;
};

// --- Parsing ----------------------------------------------------------------

// pat: '|'? pat_no_top_alt ('|' pat_no_top_alt)*
// The pattern of a `let`, a `match` arm, a `for` loop, and every nested
// position (tuple and slice elements, struct fields, parentheses).
P<Pat> parse_pat(Cursor& c);
// pat_no_top_alt: a pattern without top-level alternatives (function and
// closure parameters, the subpattern after `@`).
P<Pat> parse_pat_no_top_alt(Cursor& c);

// True when the next token is the identifier `_` (the compiler hands `_` to
// macros as an identifier).
bool peek_underscore(const Cursor& c, size_t n = 0);

// --- Printing -----------------------------------------------------------------

// Each node kind's print() is declared from the node list in
// syntax/printer.hpp; these are the area's other printing helpers.

// Where a pattern stands when the compiler reads it without invisible
// groups: the compiler does not see the invisible group of a `$p:pat`
// fragment in a macro's output, so its content could join the tokens
// around it.
enum class PatPosition : uint8_t {
  // No top-level `|`: a closure parameter (also the pattern of one typed
  // `p: T`), the subpattern after `@` (`x @ a | b` would read as
  // `(x @ a) | b`). Function parameters and `let p: T` are left as they
  // are: there the compiler refuses an or-pattern fragment natively too.
  NoTopAlt,
  // After `&`: no `|`, no range, and no leading `mut` (`&mut x` would read
  // as a `&mut` reference pattern).
  Reference,
  // After `&mut`: no `|` and no range (`&mut mut x` reads as written).
  MutReference,
};

// Prints `node` standing at `pos`: an invisible group whose content would
// change meaning there prints as a parenthesized group with the group's
// spans; anything else prints as it is (needless parentheses around a
// pattern draw `unused_parens`).
void print_pat_at(Printer& p, const Pat& node, PatPosition pos);

}  // namespace kestrel::syntax
