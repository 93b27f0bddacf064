// The attr grammar area: attributes, visibility and macro invocations.
// Included through syntax/tree.hpp; include other area headers here only
// for nodes held by value.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "syntax/cursor.hpp"
#include "syntax/fwd.hpp"
#include "syntax/path.hpp"
#include "syntax/printer.hpp"
#include "syntax/tokens.hpp"

namespace kestrel::syntax {

// --- Nodes -----------------------------------------------------------------

enum class AttrStyle : uint8_t { Outer, Inner };

// `#[path tokens]` or `#![path tokens]`. The meta is kept as its path and
// the raw tokens after it: for `#[cfg(feature = "x")]` the path `cfg` and
// the tokens `(feature = "x")`, for `#[doc = "x"]` the path `doc` and the
// tokens `= "x"`, for `#[test]` the path `test` and no tokens.
struct Attribute {
  AttrStyle style = AttrStyle::Outer;
  FixedToken pound;
  std::optional<FixedToken> bang;  // set for an inner attribute
  Delimited bracket;
  Path path;
  TokenStream tokens;
  // Set when the meta arrived as one invisible group (`#[$m:meta]` in a
  // `macro_rules!` expansion); path and tokens are its contents and print
  // back inside the group.
  std::optional<Delimited> meta_group;
};

enum class VisibilityKind : uint8_t { Inherited, Public, Restricted };

// Nothing (Inherited), `pub`, or `pub(crate)` / `pub(self)` / `pub(super)`
// / `pub(in path)` (Restricted). A visibility that arrived inside an
// invisible group (`$vis:vis`, possibly empty) keeps the group's spans in
// `group` and prints back inside it.
struct Visibility {
  VisibilityKind kind = VisibilityKind::Inherited;
  std::optional<FixedToken> pub_token;
  Delimited paren;                     // Restricted
  std::optional<FixedToken> in_token;  // Restricted with `in`
  Path path;                           // Restricted: `crate`, `self`, `super` or the `in` path
  std::optional<Delimited> group;

  bool is_inherited() const { return kind == VisibilityKind::Inherited; }
};

// `path!(tokens)`, `path![tokens]` or `path!{tokens}`; the tokens inside
// the delimiters are kept as written.
struct Macro {
  Path path;
  FixedToken bang;
  Delim delim = Delim::Paren;
  Delimited spans;
  TokenStream tokens;
};

// --- Parsing ---------------------------------------------------------------

// outer_attrs: ('#' '[' meta ']')*   (may produce nothing)
// Appends to `out`.
void parse_outer_attrs(Cursor& c, List<Attribute>& out);

// inner_attrs: ('#' '!' '[' meta ']')*   (may produce nothing)
// Appends to `out`.
void parse_inner_attrs(Cursor& c, List<Attribute>& out);

// True at `#` followed by `[` (an outer attribute) or by `!` and `[`.
bool peek_outer_attr(const Cursor& c);
bool peek_inner_attr(const Cursor& c);

// visibility: ('pub' ('(' ('crate' | 'self' | 'super' | 'in' path) ')')?)?
// (may produce the inherited visibility, nothing written)
Visibility parse_visibility(Cursor& c);
// True at an invisible group that holds exactly a visibility, as a
// `$vis:vis` delivers it (possibly empty): what follows the group belongs to
// the same item, unlike a group that holds a whole item.
bool peek_visibility_group(const Cursor& c);

// macro_rest: '!' delim_token_tree   (after the macro's path)
Macro parse_macro_rest(Cursor& c, Path path);

// --- Printing --------------------------------------------------------------
// Each node kind's print() is declared from the node list in
// syntax/printer.hpp; these are the area's other printing helpers.

// Every attribute of the list, in order.
void print_attrs(Printer& p, const List<Attribute>& attrs);
// Only the outer (or only the inner) attributes of the list, in order.
void print_attrs(Printer& p, const List<Attribute>& attrs, AttrStyle style);

}  // namespace kestrel::syntax
