// The expr grammar area: every expression form, its parsing and printing.
// Included through syntax/tree.hpp, after the attr, path and pat areas whose
// nodes (Attribute, Path, QSelf, Macro, RangeLimits) expressions hold by
// value, and with the stmt area for Block.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "syntax/attr.hpp"
#include "syntax/cursor.hpp"
#include "syntax/fwd.hpp"
#include "syntax/pat.hpp"
#include "syntax/path.hpp"
#include "syntax/precedence.hpp"
#include "syntax/printer.hpp"
#include "syntax/stmt.hpp"
#include "syntax/tokens.hpp"

namespace kestrel::syntax {

// --- Nodes -----------------------------------------------------------------

// An expression. `attrs` holds the outer attributes written in front of it
// (`#[cfg(x)] f()`); every kind prints them first. As in the compiler,
// attributes in front of an operator expression belong to its leftmost
// operand: `#[a] x + y` keeps `#[a]` on `x`. Like every node it lives in
// the call's arena and is never destroyed, so a chain as long as the input
// (`a + b + c`, `x.f().g()`, `else if`) costs no recursion to release.
struct Expr {
  const ExprKind kind;
  List<Attribute> attrs;

  Expr& operator=(const Expr&) = delete;

 protected:
  Expr(const Expr&) = default;  // a variant copies (syntax/clone.hpp)
  explicit Expr(ExprKind k) : kind(k) {}
};

// `'label:` in front of a loop or a block. A name that came as a
// `$l:lifetime` fragment of `macro_rules!` sits inside an invisible group,
// kept in `group`.
struct Label {
  std::optional<Delimited> group;
  Lifetime name;
  FixedToken colon;
};

// The member of a field access or a struct-literal field: a name, or a
// tuple index (`x.0`, `S { 0: a }`).
struct Member {
  bool named = true;
  Ident ident;  // when named
  Lit index;    // otherwise: an unsuffixed decimal integer

  static Member name(Ident id) {
    Member m;
    m.ident = std::move(id);
    return m;
  }
  static Member unnamed(Lit lit) {
    Member m;
    m.named = false;
    m.index = std::move(lit);
    return m;
  }
  Span span() const { return named ? ident.span : index.span; }
};

// `[a, b, c]`
struct ExprArray : Expr {
  static constexpr ExprKind KIND = ExprKind::Array;
  ExprArray() : Expr(KIND) {}
  Delimited bracket;
  Punctuated<P<Expr>> elems;  // separated by `,`
};

// `a = b`
struct ExprAssign : Expr {
  static constexpr ExprKind KIND = ExprKind::Assign;
  ExprAssign() : Expr(KIND) {}
  P<Expr> left;
  FixedToken eq_token;
  P<Expr> right;
};

// `async { ... }`, `async move { ... }`
struct ExprAsync : Expr {
  static constexpr ExprKind KIND = ExprKind::Async;
  ExprAsync() : Expr(KIND) {}
  FixedToken async_token;
  std::optional<FixedToken> capture;  // `move`
  Block block;
};

// `fut.await`
struct ExprAwait : Expr {
  static constexpr ExprKind KIND = ExprKind::Await;
  ExprAwait() : Expr(KIND) {}
  P<Expr> base;
  FixedToken dot_token;
  FixedToken await_token;
};

// `become f(x)`: a tail call (nightly `explicit_tail_calls`)
struct ExprBecome : Expr {
  static constexpr ExprKind KIND = ExprKind::Become;
  ExprBecome() : Expr(KIND) {}
  FixedToken become_token;
  P<Expr> expr;
};

// `a + b`, `a && b`, `a += b`, ...
struct ExprBinary : Expr {
  static constexpr ExprKind KIND = ExprKind::Binary;
  ExprBinary() : Expr(KIND) {}
  P<Expr> left;
  BinOp op = BinOp::Add;
  FixedToken op_token;  // one span per character of the operator
  P<Expr> right;
};

// `{ ... }`, `'a: { ... }`
struct ExprBlock : Expr {
  static constexpr ExprKind KIND = ExprKind::Block;
  ExprBlock() : Expr(KIND) {}
  std::optional<Label> label;
  Block block;
};

// `break`, `break 'a`, `break value`, `break 'a value`
struct ExprBreak : Expr {
  static constexpr ExprKind KIND = ExprKind::Break;
  ExprBreak() : Expr(KIND) {}
  FixedToken break_token;
  std::optional<Delimited> label_group;  // around a `$l:lifetime` label
  std::optional<Lifetime> label;
  P<Expr> expr;  // null without a value
};

// `f(a, b)`
struct ExprCall : Expr {
  static constexpr ExprKind KIND = ExprKind::Call;
  ExprCall() : Expr(KIND) {}
  P<Expr> func;
  Delimited paren;
  Punctuated<P<Expr>> args;  // separated by `,`
};

// `x as T`
struct ExprCast : Expr {
  static constexpr ExprKind KIND = ExprKind::Cast;
  ExprCast() : Expr(KIND) {}
  P<Expr> expr;
  FixedToken as_token;
  P<Type> ty;
};

// `async? move? |inputs| -> T? body`. A typed parameter `x: u8` is a
// PatType; a closure with a return type has an ExprBlock body. With no
// parameters, `or1` and `or2` are the two characters of `||`.
struct ExprClosure : Expr {
  static constexpr ExprKind KIND = ExprKind::Closure;
  ExprClosure() : Expr(KIND) {}
  std::optional<FixedToken> asyncness;
  std::optional<FixedToken> capture;  // `move`
  FixedToken or1_token;
  Punctuated<P<Pat>> inputs;  // separated by `,`
  FixedToken or2_token;
  ReturnType output;
  P<Expr> body;
};

// `const { ... }`
struct ExprConst : Expr {
  static constexpr ExprKind KIND = ExprKind::Const;
  ExprConst() : Expr(KIND) {}
  FixedToken const_token;
  Block block;
};

// `continue`, `continue 'a`
struct ExprContinue : Expr {
  static constexpr ExprKind KIND = ExprKind::Continue;
  ExprContinue() : Expr(KIND) {}
  FixedToken continue_token;
  std::optional<Delimited> label_group;  // around a `$l:lifetime` label
  std::optional<Lifetime> label;
};

// `x.name`, `x.0`. The lexer reads `x.0.1` as `x`, `.`, `0.1`; the parser
// splits the float literal into two field accesses whose member tokens (and
// the second dot) carry the literal's span, and marks the outer access with
// `from_float`, so that an untouched pair prints back as the one literal.
struct ExprField : Expr {
  static constexpr ExprKind KIND = ExprKind::Field;
  ExprField() : Expr(KIND) {}
  P<Expr> base;
  FixedToken dot_token;
  Member member;
  bool from_float = false;
};

// `'a: for pat in expr { ... }`
struct ExprForLoop : Expr {
  static constexpr ExprKind KIND = ExprKind::ForLoop;
  ExprForLoop() : Expr(KIND) {}
  std::optional<Label> label;
  FixedToken for_token;
  P<Pat> pat;
  FixedToken in_token;
  P<Expr> expr;
  Block body;
};

// An expression inside an invisible group, as `$e:expr` reaches a macro.
struct ExprGroup : Expr {
  static constexpr ExprKind KIND = ExprKind::Group;
  ExprGroup() : Expr(KIND) {}
  Delimited group;
  P<Expr> expr;
};

// `if cond { ... } else ...`. The condition may be an ExprLet (`if let`);
// the else branch, when present, is an ExprIf or an ExprBlock.
struct ExprIf : Expr {
  static constexpr ExprKind KIND = ExprKind::If;
  ExprIf() : Expr(KIND) {}
  FixedToken if_token;
  P<Expr> cond;
  Block then_branch;
  std::optional<FixedToken> else_token;
  P<Expr> else_branch;  // set exactly when `else_token` is
};

// `x[i]`
struct ExprIndex : Expr {
  static constexpr ExprKind KIND = ExprKind::Index;
  ExprIndex() : Expr(KIND) {}
  P<Expr> expr;
  Delimited bracket;
  P<Expr> index;
};

// `_` in expression position (destructuring assignment: `(a, _) = t`).
struct ExprInfer : Expr {
  static constexpr ExprKind KIND = ExprKind::Infer;
  ExprInfer() : Expr(KIND) {}
  FixedToken underscore;
};

// `let pat = expr`: only as the condition of `if` or `while`.
struct ExprLet : Expr {
  static constexpr ExprKind KIND = ExprKind::Let;
  ExprLet() : Expr(KIND) {}
  FixedToken let_token;
  P<Pat> pat;
  FixedToken eq_token;
  P<Expr> expr;
};

// A literal. `true` and `false` are identifier tokens; `lit` then holds
// the keyword's text and prints as an identifier (no literal token has
// that text).
struct ExprLit : Expr {
  static constexpr ExprKind KIND = ExprKind::Lit;
  ExprLit() : Expr(KIND) {}
  Lit lit;

  bool is_bool() const { return lit.text == "true" || lit.text == "false"; }
};

// `'a: loop { ... }`
struct ExprLoop : Expr {
  static constexpr ExprKind KIND = ExprKind::Loop;
  ExprLoop() : Expr(KIND) {}
  std::optional<Label> label;
  FixedToken loop_token;
  Block body;
};

// `m!(...)`, `vec![...]`, `m! { ... }` in expression position.
struct ExprMacro : Expr {
  static constexpr ExprKind KIND = ExprKind::Macro;
  ExprMacro() : Expr(KIND) {}
  Macro mac;
};

// One arm: `#[attr] pat if guard => body,`. The comma may be left out after
// a block-like body and after the last arm.
struct Arm {
  List<Attribute> attrs;
  P<Pat> pat;
  std::optional<FixedToken> if_token;
  P<Expr> guard;  // set exactly when `if_token` is
  FixedToken fat_arrow_token;
  P<Expr> body;
  std::optional<FixedToken> comma;
};

// `match expr { #![inner] arms }`
struct ExprMatch : Expr {
  static constexpr ExprKind KIND = ExprKind::Match;
  ExprMatch() : Expr(KIND) {}
  FixedToken match_token;
  P<Expr> expr;
  Delimited brace;
  List<Attribute> inner_attrs;
  List<Arm> arms;
};

// `receiver.method::<T>(args)`
struct ExprMethodCall : Expr {
  static constexpr ExprKind KIND = ExprKind::MethodCall;
  ExprMethodCall() : Expr(KIND) {}
  P<Expr> receiver;
  FixedToken dot_token;
  Ident method;
  P<AngleBracketedGenericArguments> turbofish;  // null when not written
  Delimited paren;
  Punctuated<P<Expr>> args;  // separated by `,`
};

// `(expr)`
struct ExprParen : Expr {
  static constexpr ExprKind KIND = ExprKind::Paren;
  ExprParen() : Expr(KIND) {}
  Delimited paren;
  P<Expr> expr;
};

// A path: `x`, `self`, `Self`, `super::x`, `Vec::<u8>::new`,
// `<T as Trait>::f`. A bare `self` is a path of one segment `self`.
struct ExprPath : Expr {
  static constexpr ExprKind KIND = ExprKind::Path;
  ExprPath() : Expr(KIND) {}
  std::optional<QSelf> qself;
  Path path;
};

// `a..b`, `a..`, `..b`, `..`, `a..=b`, `..=b`; a missing bound is null.
struct ExprRange : Expr {
  static constexpr ExprKind KIND = ExprKind::Range;
  ExprRange() : Expr(KIND) {}
  P<Expr> start;
  RangeLimits limits = RangeLimits::HalfOpen;
  FixedToken limits_token;  // `..` or `..=`
  P<Expr> end;
};

// `&raw const place`, `&raw mut place`
struct ExprRawAddr : Expr {
  static constexpr ExprKind KIND = ExprKind::RawAddr;
  ExprRawAddr() : Expr(KIND) {}
  FixedToken and_token;
  FixedToken raw_token;
  bool is_mut = false;
  FixedToken mutability;  // `const` or `mut`, as `is_mut` says
  P<Expr> expr;
};

// `&x`, `&mut x`. `&&x` is two references, one per character of `&&`.
struct ExprReference : Expr {
  static constexpr ExprKind KIND = ExprKind::Reference;
  ExprReference() : Expr(KIND) {}
  FixedToken and_token;
  std::optional<FixedToken> mutability;
  P<Expr> expr;
};

// `[expr; len]`
struct ExprRepeat : Expr {
  static constexpr ExprKind KIND = ExprKind::Repeat;
  ExprRepeat() : Expr(KIND) {}
  Delimited bracket;
  P<Expr> expr;
  FixedToken semi_token;
  P<Expr> len;
};

// `return`, `return value`
struct ExprReturn : Expr {
  static constexpr ExprKind KIND = ExprKind::Return;
  ExprReturn() : Expr(KIND) {}
  FixedToken return_token;
  P<Expr> expr;  // null without a value
};

// One field of a struct literal: `#[attr] name: expr`, `0: expr`, or the
// shorthand `name`, whose `expr` is the path `name` (not walked and not
// printed: the member stands for both).
struct FieldValue {
  List<Attribute> attrs;
  Member member;
  std::optional<FixedToken> colon;
  P<Expr> expr;

  bool shorthand() const { return !colon; }
};

// `Path { fields, ..rest }`. `..` without a base expression (`rest` null)
// is the destructuring-assignment form `S { a, .. } = s`.
struct ExprStruct : Expr {
  static constexpr ExprKind KIND = ExprKind::Struct;
  ExprStruct() : Expr(KIND) {}
  std::optional<QSelf> qself;
  Path path;
  Delimited brace;
  Punctuated<FieldValue> fields;  // separated by `,`
  std::optional<FixedToken> dot2_token;
  P<Expr> rest;  // null when not written
};

// `expr?`
struct ExprTry : Expr {
  static constexpr ExprKind KIND = ExprKind::Try;
  ExprTry() : Expr(KIND) {}
  P<Expr> expr;
  FixedToken question_token;
};

// `()`, `(a,)`, `(a, b)`; a one-element tuple keeps its trailing comma.
struct ExprTuple : Expr {
  static constexpr ExprKind KIND = ExprKind::Tuple;
  ExprTuple() : Expr(KIND) {}
  Delimited paren;
  Punctuated<P<Expr>> elems;  // separated by `,`
};

enum class UnOp : uint8_t { Deref, Not, Neg };  // `*`, `!`, `-`

// `*x`, `!x`, `-x`
struct ExprUnary : Expr {
  static constexpr ExprKind KIND = ExprKind::Unary;
  ExprUnary() : Expr(KIND) {}
  UnOp op = UnOp::Neg;
  FixedToken op_token;
  P<Expr> expr;
};

// `unsafe { ... }`
struct ExprUnsafe : Expr {
  static constexpr ExprKind KIND = ExprKind::Unsafe;
  ExprUnsafe() : Expr(KIND) {}
  FixedToken unsafe_token;
  Block block;
};

// `'a: while cond { ... }`; the condition may be an ExprLet (`while let`).
struct ExprWhile : Expr {
  static constexpr ExprKind KIND = ExprKind::While;
  ExprWhile() : Expr(KIND) {}
  std::optional<Label> label;
  FixedToken while_token;
  P<Expr> cond;
  Block body;
};

// --- Parsing ---------------------------------------------------------------

// expr: outer_attr* assignment_expr   (struct literals allowed)
P<Expr> parse_expr(Cursor& c);

// The same without struct literals outside of delimiters: the head of `if`,
// `while`, `match` and `for ... in`, where `x {` starts the body.
P<Expr> parse_expr_no_struct(Cursor& c);

// True when the next token may start an expression.
bool peek_expr_start(const Cursor& c);

// True for the block-like expressions that end a statement without `;`
// and a match arm without `,`: `if`, `match`, `loop`, `while`, `for`, and
// blocks (plain, labelled, `unsafe`, `const`), also inside an invisible
// group. An `async` block and a macro invocation are not block-like (a
// statement macro `m! {}` is a StmtMacro).
bool expr_is_block_like(const Expr& e);

// Printing: each node kind's print() is declared from the node list in
// syntax/printer.hpp.

}  // namespace kestrel::syntax
