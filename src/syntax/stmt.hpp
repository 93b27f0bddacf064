// The stmt grammar area: blocks and the statements inside them (local
// bindings, nested items, expression statements, statement macros).
// Included through syntax/tree.hpp, after the attr area whose nodes
// (Attribute, Macro) statements hold by value.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "syntax/attr.hpp"
#include "syntax/cursor.hpp"
#include "syntax/fwd.hpp"
#include "syntax/printer.hpp"
#include "syntax/tokens.hpp"

namespace kestrel::syntax {

// --- Nodes -----------------------------------------------------------------

// `{ #![inner] stmt* }`. Inner attributes written at the start of the body
// stay with the block and print back first. A block that came as one
// `$b:block` fragment of `macro_rules!` sits inside an invisible group,
// kept in `group` and printed back around the braces.
struct Block {
  std::optional<Delimited> group;
  Delimited brace;
  List<Attribute> inner_attrs;
  List<P<Stmt>> stmts;
};

struct Stmt {
  const StmtKind kind;

  Stmt& operator=(const Stmt&) = delete;

 protected:
  Stmt(const Stmt&) = default;  // a variant copies (syntax/clone.hpp)
  explicit Stmt(StmtKind k) : kind(k) {}
};

// `= expr` of a `let`, with the diverging `else { ... }` of `let ... else`.
struct LocalInit {
  FixedToken eq_token;
  P<Expr> expr;
  std::optional<FixedToken> else_token;
  P<Block> diverge;  // set exactly when `else_token` is
};

// `#[attr] let pat = init;`. A typed binding `let x: T` has a PatType as
// its pattern.
struct StmtLocal : Stmt {
  static constexpr StmtKind KIND = StmtKind::Local;
  StmtLocal() : Stmt(KIND) {}
  List<Attribute> attrs;
  FixedToken let_token;
  P<Pat> pat;
  std::optional<LocalInit> init;
  // Absent only for a `let` inside an invisible group (`$s:stmt`), which
  // the compiler hands over without its `;`.
  std::optional<FixedToken> semi_token;
};

// An item among the statements (`fn`, `struct`, `impl`, `use`,
// `macro_rules! m {}`, ...); its attributes belong to the item.
struct StmtItem : Stmt {
  static constexpr StmtKind KIND = StmtKind::Item;
  StmtItem() : Stmt(KIND) {}
  P<Item> item;
};

// An expression statement. Without `semi` it is either the block's tail
// expression or a block-like expression (`if`, `match`, `loop`, `{}`, ...)
// that ends a statement by itself. Its outer attributes are the
// expression's.
struct StmtExpr : Stmt {
  static constexpr StmtKind KIND = StmtKind::Expr;
  StmtExpr() : Stmt(KIND) {}
  P<Expr> expr;
  std::optional<FixedToken> semi;
};

// A macro invocation standing as a statement: `m! { ... }` (no `;`
// needed) or `m!(...);`. An invocation that an operator or a method call
// continues (`m!(x).len()`, `m!() + 1`, `m! {}.len()`) is an expression
// statement instead, and so is `m!(...)` or `m![...]` ending the block
// without `;` (the block's value).
struct StmtMacro : Stmt {
  static constexpr StmtKind KIND = StmtKind::Macro;
  StmtMacro() : Stmt(KIND) {}
  List<Attribute> attrs;
  Macro mac;
  std::optional<FixedToken> semi;
};

// A lone `;`. Kept, so the statements print back token for token.
struct StmtEmpty : Stmt {
  static constexpr StmtKind KIND = StmtKind::Empty;
  StmtEmpty() : Stmt(KIND) {}
  FixedToken semi;
};

// A statement inside an invisible group (a `$s:stmt` or `$i:item` from
// `macro_rules!`) whose content is not an expression: a `let` (written
// without its `;`) or an item. An invisible group holding an expression is
// an ExprGroup inside a StmtExpr instead.
struct StmtGroup : Stmt {
  static constexpr StmtKind KIND = StmtKind::Group;
  StmtGroup() : Stmt(KIND) {}
  Delimited group;
  P<Stmt> stmt;
  std::optional<FixedToken> semi;  // a `;` written after the group
};

// Statements held as tokens that a rewrite generated, never produced by the
// parser: they print their tokens as they are.
struct StmtTokens : Stmt {
  static constexpr StmtKind KIND = StmtKind::Tokens;
  StmtTokens() : Stmt(KIND) {}
  TokenStream tokens;
};

// --- Parsing ---------------------------------------------------------------

// block: '{' inner_attr* stmt* '}' | invisible_group('{' inner_attr* stmt* '}')
Block parse_block(Cursor& c);

// True when the token tree `n` ahead is a block: a brace group, or an
// invisible group holding exactly one brace group (a `$b:block`).
bool peek_block(const Cursor& c, size_t n = 0);

// block_stmts: stmt*   (the contents of a block's braces, up to the end of
// the cursor; may produce nothing). Used to re-parse generated bodies.
List<P<Stmt>> parse_block_stmts(Cursor& c);

// stmt: ';' | outer_attr* (local | item | stmt_macro | expr ';'? )
// One statement; the cursor must not be at its end. An expression
// statement without `;` is accepted only where it ends the cursor or is
// block-like.
P<Stmt> parse_stmt(Cursor& c);

// True when the statement starting at the cursor (after its outer
// attributes) is an item.
bool peek_item_start(const Cursor& c);

// Printing: each node kind's print() is declared from the node list in
// syntax/printer.hpp.

}  // namespace kestrel::syntax
