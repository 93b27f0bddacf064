// Parsing of the block-like expressions and closures: conditions (with
// `let` chains), `if`, `match`, loops and labelled blocks, closures. The
// operators and atoms around them are in expr_parse.cpp.
#include <optional>
#include <utility>

#include "syntax/expr_detail.hpp"
#include "syntax/precedence.hpp"
#include "syntax/tree.hpp"

namespace kestrel::syntax {

namespace {

using detail::kAllowLet;
using detail::kNoStruct;
using detail::kStmt;
using detail::parse_assoc;
using detail::parse_cond;

}  // namespace

namespace {

// match_arm: outer_attr* pat ('if' cond)? '=>' expr ','?
// The comma may be left out after a block-like body and after the last arm.
Arm parse_arm(Cursor& c) {
  Arm arm;
  parse_outer_attrs(c, arm.attrs);
  arm.pat = parse_pat(c);
  if ((arm.if_token = c.eat_keyword("if"))) arm.guard = parse_cond(c, false);
  arm.fat_arrow_token = c.expect_punct("=>");
  arm.body = parse_assoc(c, 0, kStmt);
  arm.comma = c.eat_punct(",");
  if (!arm.comma && !c.eof() && !expr_is_block_like(*arm.body)) {
    c.error("expected `,` following `match` arm");
  }
  return arm;
}

// closure_param: outer_attr* pat_no_top_alt (':' type)?
P<Pat> parse_closure_param(Cursor& c) {
  List<Attribute> attrs;
  parse_outer_attrs(c, attrs);
  P<Pat> pat = parse_pat_no_top_alt(c);
  if (c.peek_punct(":") && !c.peek_punct("::")) {
    auto typed = make_node<PatType>();
    typed->pat = std::move(pat);
    typed->colon = c.expect_punct(":");
    typed->ty = parse_type(c);
    pat = std::move(typed);
  }
  if (!attrs.empty()) {
    for (Attribute& a : pat->attrs) attrs.push_back(std::move(a));
    pat->attrs = std::move(attrs);
  }
  return pat;
}

}  // namespace

namespace detail {

// --- Conditions -------------------------------------------------------------

// cond: expr with `let` allowed at the top of an `&&` chain
// `if`, `while` and match guards may chain `let`s with `&&`. Edition 2024
// accepts such chains and earlier editions reject them; the edition is not
// known here, so the chain is kept and the compiler, which reads the edition
// from the tokens' spans, decides.
P<Expr> parse_cond(Cursor& c, bool no_struct) {
  unsigned r = kAllowLet | (no_struct ? kNoStruct : 0u);
  return parse_assoc(c, 0, r);
}

// --- Blocks and block-like expressions -----------------------------------

// Parses the body block of an expression, with a clear error when it is
// missing.
Block parse_body(Cursor& c) {
  if (!peek_block(c)) c.error("expected curly braces");
  return parse_block(c);
}

// if_expr: 'if' cond block ('else' (if_expr | block))?
// An `else if` chain is parsed in a loop.
P<Expr> parse_if(Cursor& c) {
  auto head = make_node<ExprIf>();
  ExprIf* link = head.get();
  ChainLinks links(c);
  for (;;) {
    link->if_token = c.expect_keyword("if");
    link->cond = parse_cond(c, true);
    link->then_branch = parse_body(c);
    std::optional<FixedToken> else_token = c.eat_keyword("else");
    if (!else_token) break;
    link->else_token = else_token;
    if (c.peek_keyword("if")) {
      links.add(c);
      auto next = make_node<ExprIf>();
      ExprIf* raw = next.get();
      link->else_branch = std::move(next);
      link = raw;
      continue;
    }
    if (!peek_block(c)) {
      Lookahead1 la(c);
      la.keyword("if");
      la.group(Delim::Brace);
      la.error();
    }
    auto block = make_node<ExprBlock>();
    block->block = parse_block(c);
    link->else_branch = std::move(block);
    break;
  }
  return head;
}

// match_expr: 'match' expr '{' inner_attr* match_arm* '}'
P<Expr> parse_match(Cursor& c) {
  auto e = make_node<ExprMatch>();
  e->match_token = c.expect_keyword("match");
  e->expr = parse_assoc(c, 0, kNoStruct);
  if (!c.peek_group(Delim::Brace)) c.error("expected curly braces");
  Cursor body = c.expect_group(Delim::Brace, &e->brace);
  parse_inner_attrs(body, e->inner_attrs);
  while (!body.eof()) e->arms.push_back(parse_arm(body));
  return e;
}

// labelled: label? (loop_expr | while_expr | for_expr | block)
P<Expr> parse_labelled(Cursor& c, std::optional<Label> label) {
  if (auto t = c.eat_keyword("loop")) {
    auto e = make_node<ExprLoop>();
    e->label = std::move(label);
    e->loop_token = *t;
    e->body = parse_body(c);
    return e;
  }
  if (auto t = c.eat_keyword("while")) {
    auto e = make_node<ExprWhile>();
    e->label = std::move(label);
    e->while_token = *t;
    e->cond = parse_cond(c, true);
    e->body = parse_body(c);
    return e;
  }
  if (auto t = c.eat_keyword("for")) {
    auto e = make_node<ExprForLoop>();
    e->label = std::move(label);
    e->for_token = *t;
    e->pat = parse_pat(c);
    e->in_token = c.expect_keyword("in");
    e->expr = parse_assoc(c, 0, kNoStruct);
    e->body = parse_body(c);
    return e;
  }
  if (peek_block(c)) {
    auto e = make_node<ExprBlock>();
    e->label = std::move(label);
    e->block = parse_block(c);
    return e;
  }
  Lookahead1 la(c);
  la.keyword("loop");
  la.keyword("while");
  la.keyword("for");
  la.group(Delim::Brace);
  la.error();
}

// --- Closures -------------------------------------------------------------

// closure: 'async'? 'move'? ('||' | '|' closure_param,* '|') ('->' type block | expr)
P<Expr> parse_closure(Cursor& c, unsigned r) {
  auto e = make_node<ExprClosure>();
  e->asyncness = c.eat_keyword("async");
  e->capture = c.eat_keyword("move");
  if (c.peek_punct("||")) {
    FixedToken bars = c.expect_punct("||");
    e->or1_token = FixedToken::at(bars.spans[0]);
    e->or2_token = FixedToken::at(bars.spans[1]);
  } else {
    e->or1_token = c.expect_punct("|");
    while (!c.peek_punct("|")) {
      P<Pat> param = parse_closure_param(c);
      if (c.peek_punct("|")) {
        e->inputs.push(std::move(param));
        break;
      }
      if (!c.peek_punct(",")) {
        Lookahead1 la(c);
        la.punct(",");
        la.punct("|");
        la.error();
      }
      e->inputs.push_with_sep(std::move(param), c.expect_punct(","));
    }
    e->or2_token = c.expect_punct("|");
  }
  e->output = parse_return_type(c);
  if (!e->output.is_default()) {
    // A return type requires a block body.
    auto body = make_node<ExprBlock>();
    body->block = parse_body(c);
    e->body = std::move(body);
  } else {
    e->body = parse_assoc(c, 0, r & kNoStruct);
  }
  return e;
}

}  // namespace detail

}  // namespace kestrel::syntax
