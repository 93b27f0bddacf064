// Parsing of expressions: operator precedence, prefix and postfix forms,
// atoms, and the restrictions that depend on where an expression stands.
// The block-like forms and closures are in expr_block.cpp.
//
// Binary operators are parsed by precedence climbing. From loosest to
// tightest: assignment (`=`, `+=`, ..., right-associative), ranges (`..`,
// `..=`, not associative: nothing binary may follow one), `||`, `&&`,
// comparisons (not associative: `a < b < c` is an error), `|`, `^`, `&`,
// shifts, `+ -`, `* / %`, then `as`. Unary operators bind tighter than
// `as`, and postfix forms (`?`, `.await`, fields, method calls, calls,
// indexing) tighter than unary ones: `-x.pow(2)` is `-(x.pow(2))`.
#include <cctype>
#include <string>
#include <utility>

#include "syntax/expr_detail.hpp"
#include "syntax/tree.hpp"

namespace kestrel::syntax {

namespace {

using detail::kAllowLet;
using detail::kNone;
using detail::kNoStruct;
using detail::kStmt;
using detail::parse_assoc;
using detail::parse_body;
using detail::parse_closure;
using detail::parse_if;
using detail::parse_labelled;
using detail::parse_match;

enum class OpForm : uint8_t { Binary, Assign, CompoundAssign, Range, Cast };

struct Op {
  OpForm form;
  BinOp bin = BinOp::Add;
  RangeLimits limits = RangeLimits::HalfOpen;
  int prec;
  const char* text;
};

// The binary operators by spelling, longest first, so `<<=` is not read as
// `<<` and `=`.
constexpr BinOp kBinOpsLongestFirst[] = {
    BinOp::ShlAssign,    BinOp::ShrAssign,   BinOp::And,       BinOp::Or,
    BinOp::Shl,          BinOp::Shr,         BinOp::Eq,        BinOp::Ne,
    BinOp::Le,           BinOp::Ge,          BinOp::AddAssign, BinOp::SubAssign,
    BinOp::MulAssign,    BinOp::DivAssign,   BinOp::RemAssign, BinOp::BitXorAssign,
    BinOp::BitAndAssign, BinOp::BitOrAssign, BinOp::Add,       BinOp::Sub,
    BinOp::Mul,          BinOp::Div,         BinOp::Rem,       BinOp::BitXor,
    BinOp::BitAnd,       BinOp::BitOr,       BinOp::Lt,        BinOp::Gt,
};
static_assert(sizeof kBinOpsLongestFirst / sizeof kBinOpsLongestFirst[0] ==
                  sizeof kBinOps / sizeof kBinOps[0],
              "kBinOpsLongestFirst: every binary operator once");

// An operator that is not one of the binary spellings of kBinOps.
Op special_op(OpForm form, RangeLimits limits, int prec, const char* text) {
  return Op{form, BinOp::Add, limits, prec, text};
}

// The binary operator, assignment, range or cast at the cursor, if any.
std::optional<Op> peek_op(const Cursor& c) {
  const TokenTree* t = c.peek();
  if (!t) return std::nullopt;
  if (t->is_keyword("as")) return special_op(OpForm::Cast, RangeLimits::HalfOpen, kPrecCast, "as");
  if (!t->is_punct()) return std::nullopt;
  if (t->ch == '.') {
    if (c.peek_punct("..=")) {
      return special_op(OpForm::Range, RangeLimits::Closed, kPrecRange, "..=");
    }
    if (c.peek_punct("..")) {
      return special_op(OpForm::Range, RangeLimits::HalfOpen, kPrecRange, "..");
    }
    return std::nullopt;
  }
  if (t->ch == '=') {
    // `=>` ends a match arm's pattern or guard.
    if (c.peek_punct("=>")) return std::nullopt;
    if (!c.peek_punct("==")) {
      return special_op(OpForm::Assign, RangeLimits::HalfOpen, kPrecAssign, "=");
    }
  }
  for (BinOp op : kBinOpsLongestFirst) {
    const BinOpInfo& s = binop_info(op);
    if (s.text[0] == t->ch && c.peek_punct(s.text)) {
      OpForm form = is_compound_assign(op) ? OpForm::CompoundAssign : OpForm::Binary;
      return Op{form, op, RangeLimits::HalfOpen, s.prec, s.text};
    }
  }
  return std::nullopt;
}

template <class T>
P<T> make() {
  return make_node<T>();
}

// Puts `attrs` in front of the attributes the expression already has.
P<Expr> with_attrs(P<Expr> e, List<Attribute> attrs) {
  if (attrs.empty()) return e;
  for (Attribute& a : e->attrs) attrs.push_back(std::move(a));
  e->attrs = std::move(attrs);
  return e;
}

bool peek_dot(const Cursor& c) { return c.peek_punct(".") && !c.peek_punct(".."); }

bool peek_range_start(const Cursor& c) { return c.peek_punct(".."); }

// The bound after `..` is parsed when the next token can start an
// expression, except a `{` where struct literals are not allowed (the body
// of `for x in 0.. {}`).
bool peek_range_end(const Cursor& c, unsigned r) {
  if (!peek_expr_start(c)) return false;
  return !((r & kNoStruct) && peek_block(c));
}

// True when the token tree `n` ahead is an invisible group holding exactly
// a lifetime (a `$l:lifetime` fragment).
bool peek_lifetime_group(const Cursor& c, size_t n) {
  const TokenTree* g = c.peek(n);
  if (!g || !g->is_group(Delim::None) || g->stream()->size() != 2) return false;
  ParseState state = *c.state();  // a look inside counts toward the limits
  Cursor inner(*g->stream(), g->close(), &state);
  return inner.peek_lifetime();
}

// True when a lifetime, bare or in its fragment's group, is ahead.
bool peek_label_name(const Cursor& c) { return c.peek_lifetime() || peek_lifetime_group(c, 0); }

// label_name: lifetime | invisible_group(lifetime)
Lifetime parse_label_name(Cursor& c, std::optional<Delimited>& group) {
  if (!c.peek_group(Delim::None)) return c.expect_lifetime();
  Delimited spans;
  Cursor inner = c.expect_group(Delim::None, &spans);
  Lifetime name = inner.expect_lifetime();
  inner.expect_end();
  group = spans;
  return name;
}

bool peek_label(const Cursor& c) {
  if (peek_lifetime_group(c, 0)) return c.peek_punct(":", 1) && !c.peek_punct("::", 1);
  return c.peek_lifetime() && c.peek_punct(":", 2) && !c.peek_punct("::", 2);
}

// label: label_name ':'
Label parse_label(Cursor& c) {
  Label label;
  label.name = parse_label_name(c, label.group);
  label.colon = c.expect_punct(":");
  return label;
}

// Comma-separated expressions up to the end of the cursor (call arguments,
// array and tuple elements).
void parse_expr_list(Cursor& c, Punctuated<P<Expr>>& list) {
  while (!c.eof()) {
    P<Expr> e = parse_expr(c);
    if (c.eof()) {
      list.push(std::move(e));
      break;
    }
    list.push_with_sep(std::move(e), c.expect_punct(","));
  }
}

P<Expr> parse_prefix(Cursor& c, unsigned r, List<Attribute> attrs);
P<Expr> parse_postfix(Cursor& c, P<Expr> e, unsigned r);
P<Expr> parse_assoc_rest(Cursor& c, int min_prec, unsigned r, P<Expr> lhs);

// let_expr: 'let' pat '=' expr   (the scrutinee binds tighter than `&&`)
P<Expr> parse_let(Cursor& c, unsigned r) {
  auto e = make<ExprLet>();
  e->let_token = c.expect_keyword("let");
  e->pat = parse_pat(c);
  e->eq_token = c.expect_punct("=");
  e->expr = parse_assoc(c, kPrecAnd + 1, r & kNoStruct);
  return e;
}

// --- Atoms ------------------------------------------------------------------

// struct_expr_body: '{' (field (',' field)* ','?)? ('..' expr?)? '}'
// field: outer_attr* (ident | index) (':' expr)?
P<Expr> parse_struct_body(Cursor& c, std::optional<QSelf> qself, Path path) {
  auto e = make<ExprStruct>();
  e->qself = std::move(qself);
  e->path = std::move(path);
  Cursor body = c.expect_group(Delim::Brace, &e->brace);
  while (!body.eof()) {
    if (body.peek_punct("..")) {
      e->dot2_token = body.expect_punct("..");
      if (!body.eof()) e->rest = parse_expr(body);
      body.expect_end();
      break;
    }
    FieldValue field;
    parse_outer_attrs(body, field.attrs);
    if (body.peek_ident() && !peek_underscore(body)) {
      field.member = Member::name(body.expect_ident());
    } else if (body.peek_literal() &&
               std::isdigit(static_cast<unsigned char>(body.peek()->text()[0]))) {
      field.member = Member::unnamed(body.expect_literal());
    } else {
      body.error("expected identifier");
    }
    if (body.peek_punct(":") && !body.peek_punct("::")) {
      field.colon = body.expect_punct(":");
      field.expr = parse_expr(body);
    } else if (field.member.named) {
      auto shorthand = make<ExprPath>();
      shorthand->path = Path(field.member.ident);
      field.expr = std::move(shorthand);
    } else {
      body.error("expected `:`");
    }
    if (body.eof()) {
      e->fields.push(std::move(field));
      break;
    }
    e->fields.push_with_sep(std::move(field), body.expect_punct(","));
  }
  return e;
}

// True when the invisible group ahead holds exactly a path (a `$p:path`),
// so that `$p { ... }` is a struct literal.
bool group_holds_path(const Cursor& c) {
  const TokenTree* g = c.peek_group_tree(Delim::None);
  if (!g || g->stream()->empty()) return false;
  ParseState state = *c.state();  // a look inside counts toward the limits
  Cursor inner(*g->stream(), g->close(), &state);
  try {
    parse_path(inner, PathStyle::Expr);
  } catch (const Error&) {
    return false;
  }
  return inner.eof();
}

// path_expr: qpath (macro_rest | struct_expr_body)?
P<Expr> parse_path_atom(Cursor& c, unsigned r) {
  std::optional<QSelf> qself;
  Path path;
  parse_qpath(c, PathStyle::Expr, qself, path);
  if (!qself && c.peek_punct("!") && !c.peek_punct("!=")) {
    auto e = make<ExprMacro>();
    e->mac = parse_macro_rest(c, std::move(path));
    return e;
  }
  if (!(r & kNoStruct) && c.peek_group(Delim::Brace)) {
    return parse_struct_body(c, std::move(qself), std::move(path));
  }
  auto e = make<ExprPath>();
  e->qself = std::move(qself);
  e->path = std::move(path);
  return e;
}

// paren_or_tuple: '(' ')' | '(' expr ')' | '(' expr ',' (expr (',' expr)* ','?)? ')'
P<Expr> parse_paren(Cursor& c) {
  Delimited spans;
  Cursor inner = c.expect_group(Delim::Paren, &spans);
  if (inner.eof()) {
    auto t = make<ExprTuple>();
    t->paren = spans;
    return t;
  }
  P<Expr> first = parse_expr(inner);
  if (inner.eof()) {
    auto e = make<ExprParen>();
    e->paren = spans;
    e->expr = std::move(first);
    return e;
  }
  auto t = make<ExprTuple>();
  t->paren = spans;
  t->elems.push_with_sep(std::move(first), inner.expect_punct(","));
  parse_expr_list(inner, t->elems);
  return t;
}

// array: '[' (expr (',' expr)* ','?)? ']' | '[' expr ';' expr ']'
P<Expr> parse_array(Cursor& c) {
  Delimited spans;
  Cursor inner = c.expect_group(Delim::Bracket, &spans);
  if (inner.eof()) {
    auto a = make<ExprArray>();
    a->bracket = spans;
    return a;
  }
  P<Expr> first = parse_expr(inner);
  if (inner.peek_punct(";")) {
    auto e = make<ExprRepeat>();
    e->bracket = spans;
    e->expr = std::move(first);
    e->semi_token = inner.expect_punct(";");
    e->len = parse_expr(inner);
    inner.expect_end();
    return e;
  }
  auto a = make<ExprArray>();
  a->bracket = spans;
  if (inner.eof()) {
    a->elems.push(std::move(first));
    return a;
  }
  a->elems.push_with_sep(std::move(first), inner.expect_punct(","));
  parse_expr_list(inner, a->elems);
  return a;
}

// group: an invisible group holding an expression (`$e:expr`)
P<Expr> parse_group(Cursor& c, unsigned r) {
  if (!(r & kNoStruct) && c.peek_group(Delim::Brace, 1) && group_holds_path(c)) {
    // `$p { x: 1 }`: a struct literal whose path came in a group.
    Path path = parse_path(c, PathStyle::Expr);
    return parse_struct_body(c, std::nullopt, std::move(path));
  }
  auto e = make<ExprGroup>();
  Cursor inner = c.expect_group(Delim::None, &e->group);
  e->expr = parse_expr(inner);
  inner.expect_end();
  return e;
}

// break_expr: 'break' lifetime? expr?
P<Expr> parse_break(Cursor& c, unsigned r) {
  auto e = make<ExprBreak>();
  e->break_token = c.expect_keyword("break");
  if (peek_label_name(c)) e->label = parse_label_name(c, e->label_group);
  bool body_brace = (r & kNoStruct) && peek_block(c);
  if (!body_brace && peek_expr_start(c)) e->expr = parse_expr(c);
  return e;
}

// keyword_atom: the atoms that start with a keyword (`if`, `match`, loops,
// `unsafe`/`const`/`async` blocks, closures, jumps, `let`, literals and
// path keywords)
P<Expr> parse_keyword_atom(Cursor& c, unsigned r, std::string_view kw) {
  if (kw == "true" || kw == "false") {
    auto e = make<ExprLit>();
    const TokenTree& t = c.next();
    e->lit = Lit{t.text(), t.span};
    return e;
  }
  if (kw == "self" || kw == "Self" || kw == "super" || kw == "crate") return parse_path_atom(c, r);
  if (kw == "loop" || kw == "while" || kw == "for") return parse_labelled(c, std::nullopt);
  if (kw == "if") return parse_if(c);
  if (kw == "match") return parse_match(c);
  if (kw == "unsafe") {
    auto e = make<ExprUnsafe>();
    e->unsafe_token = c.expect_keyword("unsafe");
    e->block = parse_body(c);
    return e;
  }
  if (kw == "const") {
    auto e = make<ExprConst>();
    e->const_token = c.expect_keyword("const");
    e->block = parse_body(c);
    return e;
  }
  if (kw == "async") {
    bool block = peek_block(c, 1) || (c.peek_keyword("move", 1) && peek_block(c, 2));
    if (!block) return parse_closure(c, r);
    auto e = make<ExprAsync>();
    e->async_token = c.expect_keyword("async");
    e->capture = c.eat_keyword("move");
    e->block = parse_block(c);
    return e;
  }
  if (kw == "move") return parse_closure(c, r);
  if (kw == "break") return parse_break(c, r);
  if (kw == "continue") {
    auto e = make<ExprContinue>();
    e->continue_token = c.expect_keyword("continue");
    if (peek_label_name(c)) e->label = parse_label_name(c, e->label_group);
    return e;
  }
  if (kw == "return") {
    auto e = make<ExprReturn>();
    e->return_token = c.expect_keyword("return");
    if (peek_expr_start(c)) e->expr = parse_expr(c);
    return e;
  }
  if (kw == "become") {
    auto e = make<ExprBecome>();
    e->become_token = c.expect_keyword("become");
    e->expr = parse_expr(c);
    return e;
  }
  if (kw == "let") {
    if (!(r & kAllowLet)) c.error("expected expression, found `let` statement");
    return parse_let(c, r);
  }
  c.error("expected expression");
}

// atom: literal | path_expr | group | paren_or_tuple | array | block
//     | label? (loop | while | for | block) | if | match | unsafe block
//     | const block | async block | closure | break | continue | return
//     | 'become' expr | let_expr (conditions only) | '_'
P<Expr> parse_atom(Cursor& c, unsigned r) {
  const TokenTree* t = c.peek();
  if (!t) c.error("expected expression");
  switch (t->kind) {
    case tok::Kind::Literal: {
      auto e = make<ExprLit>();
      e->lit = c.expect_literal();
      return e;
    }
    case tok::Kind::Group:
      switch (t->delim) {
        case Delim::None:
          if (peek_label(c)) return parse_labelled(c, parse_label(c));
          return parse_group(c, r);
        case Delim::Paren: return parse_paren(c);
        case Delim::Bracket: return parse_array(c);
        case Delim::Brace: {
          auto e = make<ExprBlock>();
          e->block = parse_block(c);
          return e;
        }
      }
      break;
    case tok::Kind::Punct:
      if (peek_label(c)) return parse_labelled(c, parse_label(c));
      if (t->ch == '|') return parse_closure(c, r);
      if (t->ch == '<' || c.peek_punct("::")) return parse_path_atom(c, r);
      break;
    case tok::Kind::Ident:
      if (t->raw || !is_keyword(t->text())) {
        if (peek_underscore(c)) {
          auto e = make<ExprInfer>();
          e->underscore = FixedToken::at(c.next().span);
          return e;
        }
        return parse_path_atom(c, r);
      }
      return parse_keyword_atom(c, r, t->text());
  }
  c.error("expected expression");
}

// --- Postfix ----------------------------------------------------------------

// A tuple index after `.`: an integer literal without suffix, or a float
// literal `a.b` read by the lexer from `x.a.b`, which becomes two accesses.
P<Expr> parse_tuple_index(Cursor& c, P<Expr> base, FixedToken dot) {
  Lit lit = c.expect_literal();
  std::string_view s = lit.text;
  auto bad = [&]() { throw Error("unexpected token", lit.span); };
  if (s.empty() || s[0] < '0' || s[0] > '9') bad();
  size_t i = 0;
  bool prefixed = s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'o' || s[1] == 'b');
  auto digit = [&](char ch) {
    if (ch == '_') return true;
    if (prefixed && s[1] == 'x') return std::isxdigit(static_cast<unsigned char>(ch)) != 0;
    return ch >= '0' && ch <= '9';
  };
  if (prefixed) i = 2;
  while (i < s.size() && digit(s[i])) ++i;
  size_t int_end = i;
  size_t dot_at = std::string::npos;
  bool exponent = false;
  if (!prefixed && i < s.size() && s[i] == '.') {
    dot_at = i++;
    while (i < s.size() && digit(s[i])) ++i;
  }
  if (!prefixed && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
      exponent = true;
      i = j;
      while (i < s.size() && digit(s[i])) ++i;
    }
  }
  if (i < s.size()) throw Error("suffixes on a tuple index are invalid", lit.span);
  if (dot_at != std::string::npos && dot_at + 1 == s.size()) bad();  // `x.0.`
  auto field = make<ExprField>();
  field->base = std::move(base);
  field->dot_token = dot;
  if (dot_at == std::string::npos || exponent) {
    // Kept whole, as the compiler's parser does; it rejects the field later.
    field->member = Member::unnamed(std::move(lit));
    return field;
  }
  field->member = Member::unnamed(Lit{s.substr(0, int_end), lit.span});
  auto outer = make<ExprField>();
  outer->base = std::move(field);
  outer->dot_token = FixedToken::at(lit.span);
  outer->member = Member::unnamed(Lit{s.substr(dot_at + 1), lit.span});
  outer->from_float = true;
  return outer;
}

// dot_suffix: '.' ('await' | ident turbofish? '(' args ')' | ident | index)
P<Expr> parse_dot_suffix(Cursor& c, P<Expr> base) {
  FixedToken dot = c.expect_punct(".");
  if (c.peek_keyword("await")) {
    auto e = make<ExprAwait>();
    e->base = std::move(base);
    e->dot_token = dot;
    e->await_token = c.expect_keyword("await");
    if (c.peek_group(Delim::Paren)) c.error("incorrect use of `await`");
    return e;
  }
  if (c.peek_ident() && !peek_underscore(c)) {
    Ident name = c.expect_ident();
    P<AngleBracketedGenericArguments> turbofish;
    if (c.peek_punct("::")) {
      turbofish =
          make_node<AngleBracketedGenericArguments>(parse_angle_bracketed_generic_arguments(c));
      if (!c.peek_group(Delim::Paren)) {
        throw Error("field expressions cannot have generic arguments",
                    turbofish->colon2_token->span(), turbofish->gt_token.span());
      }
    }
    if (c.peek_group(Delim::Paren)) {
      auto e = make<ExprMethodCall>();
      e->receiver = std::move(base);
      e->dot_token = dot;
      e->method = std::move(name);
      e->turbofish = std::move(turbofish);
      Cursor args = c.expect_group(Delim::Paren, &e->paren);
      parse_expr_list(args, e->args);
      return e;
    }
    auto e = make<ExprField>();
    e->base = std::move(base);
    e->dot_token = dot;
    e->member = Member::name(std::move(name));
    return e;
  }
  if (c.peek_literal()) return parse_tuple_index(c, std::move(base), dot);
  Lookahead1 la(c);
  la.keyword("await");
  la.ident();
  la.literal();
  la.error();
}

// postfix: atom ('?' | dot_suffix | '(' args ')' | '[' expr ']')*
// At a statement's start a block-like expression takes only `?` and `.`.
P<Expr> parse_postfix(Cursor& c, P<Expr> e, unsigned r) {
  ChainLinks links(c);
  for (;;) {
    if (c.peek_punct("?")) {
      links.add(c);
      auto t = make<ExprTry>();
      t->expr = std::move(e);
      t->question_token = c.expect_punct("?");
      e = std::move(t);
    } else if (peek_dot(c)) {
      links.add(c);
      e = parse_dot_suffix(c, std::move(e));
    } else if ((r & kStmt) && expr_is_block_like(*e)) {
      return e;
    } else if (c.peek_group(Delim::Paren)) {
      links.add(c);
      auto call = make<ExprCall>();
      call->func = std::move(e);
      Cursor args = c.expect_group(Delim::Paren, &call->paren);
      parse_expr_list(args, call->args);
      e = std::move(call);
    } else if (c.peek_group(Delim::Bracket)) {
      links.add(c);
      auto index = make<ExprIndex>();
      index->expr = std::move(e);
      Cursor inner = c.expect_group(Delim::Bracket, &index->bracket);
      index->index = parse_expr(inner);
      inner.expect_end();
      e = std::move(index);
    } else {
      return e;
    }
  }
}

// --- Prefix -----------------------------------------------------------------

P<Expr> parse_operand(Cursor& c, unsigned r) {
  List<Attribute> attrs;
  parse_outer_attrs(c, attrs);
  return parse_prefix(c, r, std::move(attrs));
}

// reference_rest: 'raw' ('const' | 'mut') operand | 'mut'? operand
// (after the `&`)
P<Expr> parse_reference_rest(Cursor& c, FixedToken and_token, unsigned r) {
  if (c.peek_any_ident() && c.peek()->is_keyword("raw") &&
      (c.peek_keyword("const", 1) || c.peek_keyword("mut", 1))) {
    auto e = make<ExprRawAddr>();
    e->and_token = and_token;
    e->raw_token = FixedToken::at(c.next().span);
    e->is_mut = c.peek_keyword("mut");
    e->mutability = FixedToken::at(c.next().span);
    e->expr = parse_operand(c, r);
    return e;
  }
  auto e = make<ExprReference>();
  e->and_token = and_token;
  e->mutability = c.eat_keyword("mut");
  e->expr = parse_operand(c, r);
  return e;
}

// prefix: ('!' | '-' | '*' | '&' | '&&') outer_attr* prefix | postfix
P<Expr> parse_prefix(Cursor& c, unsigned r, List<Attribute> attrs) {
  unsigned sub = r & kNoStruct;
  auto unary = [&](UnOp op) {
    DepthGuard g(c);
    auto e = make<ExprUnary>();
    e->op = op;
    e->op_token = FixedToken::at(c.next().span);
    e->expr = parse_operand(c, sub);
    return with_attrs(std::move(e), std::move(attrs));
  };
  if (c.peek_punct("!")) return unary(UnOp::Not);
  if (c.peek_punct("-")) return unary(UnOp::Neg);
  if (c.peek_punct("*")) return unary(UnOp::Deref);
  if (c.peek_punct("&&")) {
    // `&&x` is a reference to a reference, one per character.
    DepthGuard g(c);
    FixedToken both = c.expect_punct("&&");
    auto outer = make<ExprReference>();
    outer->and_token = FixedToken::at(both.spans[0]);
    outer->expr = parse_reference_rest(c, FixedToken::at(both.spans[1]), sub);
    return with_attrs(std::move(outer), std::move(attrs));
  }
  if (c.peek_punct("&")) {
    DepthGuard g(c);
    FixedToken amp = c.expect_punct("&");
    return with_attrs(parse_reference_rest(c, amp, sub), std::move(attrs));
  }
  P<Expr> e = parse_atom(c, r);
  e = parse_postfix(c, std::move(e), r);
  return with_attrs(std::move(e), std::move(attrs));
}

// --- Binary operators -----------------------------------------------------

// A `..` or `..=` with no start: `..`, `..b`, `..=b`.
P<Expr> parse_prefix_range(Cursor& c, unsigned r, List<Attribute> attrs) {
  auto e = make<ExprRange>();
  if (c.peek_punct("..=")) {
    e->limits = RangeLimits::Closed;
    e->limits_token = c.expect_punct("..=");
  } else {
    e->limits_token = c.expect_punct("..");
  }
  if (peek_range_end(c, r)) e->end = parse_assoc(c, kPrecRange + 1, r & kNoStruct);
  if (e->limits == RangeLimits::Closed && !e->end) {
    throw Error("inclusive range with no end", e->limits_token.span());
  }
  return with_attrs(std::move(e), std::move(attrs));
}

// The type after `as`. A `<` or `<<` after a plain path there starts
// generic arguments (`a as u8 < b` neither compares nor shifts); when they
// fail to parse, the error says so.
P<Type> parse_cast_type(Cursor& c) {
  size_t n = c.peek_punct("::") ? 2 : 0;
  std::string path = n ? "::" : "";
  while (c.peek_ident(n) && c.peek_punct("::", n + 1)) {
    path += c.peek(n)->text();
    path += "::";
    n += 3;
  }
  if (!c.peek_any_ident(n) || !c.peek_punct("<", n + 1)) return parse_type_no_plus(c);
  path += c.peek(n)->text();
  bool shift = c.peek_punct("<<", n + 1);
  Span at = c.peek(n + 1)->span;
  try {
    return parse_type_no_plus(c);
  } catch (const Error&) {
    throw Error(std::string(shift ? "`<<`" : "`<`") +
                    " is interpreted as a start of generic arguments for `" + path + "`, not a " +
                    (shift ? "shift" : "comparison"),
                at);
  }
}

// A postfix form cannot follow a cast without parentheses.
void check_after_cast(const Cursor& c) {
  if (peek_dot(c)) {
    if (c.peek_keyword("await", 1)) c.error("cast cannot be followed by `.await`");
    bool call = c.peek_any_ident(1) && (c.peek_group(Delim::Paren, 2) || c.peek_punct("::", 2));
    c.error(call ? "cast cannot be followed by a method call"
                 : "cast cannot be followed by a field access");
  }
  if (c.peek_punct("?")) c.error("cast cannot be followed by `?`");
  if (c.peek_group(Delim::Bracket)) c.error("cast cannot be followed by indexing");
}

// The operators after a first operand, by precedence climbing.
P<Expr> parse_assoc_rest(Cursor& c, int min_prec, unsigned r, P<Expr> lhs) {
  const unsigned sub = r & kNoStruct;
  const bool cond = r & kAllowLet;
  // In a condition: the first `let` of the `&&` chain that `lhs` is.
  std::optional<Span> let_span;
  if (cond) {
    if (const auto* let = node_as<ExprLet>(*lhs)) let_span = let->let_token.span();
  }
  ChainLinks links(c);
  for (;;) {
    std::optional<Op> op = peek_op(c);
    if (!op || op->prec < min_prec) return lhs;
    links.add(c);
    if (let_span && op->prec < kPrecAnd) {
      if (op->form == OpForm::Binary && op->bin == BinOp::Or) {
        c.error("`||` operators are not supported in let chain conditions");
      }
      throw Error("expected expression, found `let` statement", *let_span);
    }
    switch (op->form) {
      case OpForm::Cast: {
        auto e = make<ExprCast>();
        e->expr = std::move(lhs);
        e->as_token = c.expect_keyword("as");
        e->ty = parse_cast_type(c);
        check_after_cast(c);
        lhs = std::move(e);
        continue;
      }
      case OpForm::Range: {
        auto e = make<ExprRange>();
        e->start = std::move(lhs);
        e->limits = op->limits;
        e->limits_token = c.expect_punct(op->text);
        if (peek_range_end(c, r)) e->end = parse_assoc(c, kPrecRange + 1, sub);
        if (e->limits == RangeLimits::Closed && !e->end) {
          throw Error("inclusive range with no end", e->limits_token.span());
        }
        // Nothing binary may follow a range: `a..b..c` and `a..b = c` are
        // errors left to the caller.
        return e;
      }
      case OpForm::Assign: {
        auto e = make<ExprAssign>();
        e->left = std::move(lhs);
        e->eq_token = c.expect_punct("=");
        e->right = parse_assoc(c, kPrecAssign, sub);
        lhs = std::move(e);
        continue;
      }
      case OpForm::CompoundAssign:
      case OpForm::Binary: {
        if (op->form == OpForm::Binary && is_comparison(op->bin)) {
          const auto* prev = node_as<ExprBinary>(*lhs);
          if (prev && is_comparison(prev->op) && prev->attrs.empty()) {
            c.error("comparison operators cannot be chained");
          }
        }
        auto e = make<ExprBinary>();
        e->left = std::move(lhs);
        e->op = op->bin;
        e->op_token = c.expect_punct(op->text);
        bool and_in_cond = cond && op->bin == BinOp::And && op->form == OpForm::Binary;
        int rhs_prec = op->form == OpForm::CompoundAssign ? kPrecAssign : op->prec + 1;
        // The operands of a condition's `&&` chain may be `let`s.
        unsigned rhs_r = and_in_cond ? sub | (r & kAllowLet) : sub;
        e->right = parse_assoc(c, rhs_prec, rhs_r);
        if (and_in_cond) {
          if (const auto* let = node_as<ExprLet>(*e->right)) {
            if (!let_span) let_span = let->let_token.span();
          }
        }
        lhs = std::move(e);
        continue;
      }
    }
  }
}

}  // namespace

// --- Entry points -------------------------------------------------------------

P<Expr> parse_expr(Cursor& c) { return parse_assoc(c, 0, kNone); }

P<Expr> parse_expr_no_struct(Cursor& c) { return parse_assoc(c, 0, kNoStruct); }

namespace detail {

// assoc: prefix_range | prefix (binop assoc)*   (operators of at least min_prec)
P<Expr> parse_assoc(Cursor& c, int min_prec, unsigned r) {
  DepthGuard g(c);
  List<Attribute> attrs;
  parse_outer_attrs(c, attrs);
  if (peek_range_start(c)) return parse_prefix_range(c, r, std::move(attrs));
  P<Expr> lhs = parse_prefix(c, r, std::move(attrs));
  if ((r & kStmt) && expr_is_block_like(*lhs)) return lhs;
  return parse_assoc_rest(c, min_prec, r, std::move(lhs));
}

P<Expr> parse_stmt_expr(Cursor& c, List<Attribute> attrs) {
  DepthGuard g(c);
  if (peek_range_start(c)) return parse_prefix_range(c, kStmt, std::move(attrs));
  P<Expr> lhs = parse_prefix(c, kStmt, std::move(attrs));
  if (expr_is_block_like(*lhs)) return lhs;
  return parse_assoc_rest(c, 0, kStmt, std::move(lhs));
}

P<Expr> continue_stmt_expr(Cursor& c, P<Expr> lhs) {
  DepthGuard g(c);
  lhs = parse_postfix(c, std::move(lhs), kStmt);
  return parse_assoc_rest(c, 0, kStmt, std::move(lhs));
}

}  // namespace detail

}  // namespace kestrel::syntax
