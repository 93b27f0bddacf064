// Operator precedence, one table for the parser and the printer: the
// parser climbs it, and the printer asks it whether an operand needs its
// invisible group printed as parentheses.
//
// From loosest to tightest: what takes all that follows (closures,
// `return`, `break`, `continue`, `let`), assignment (`=`, `+=`, ...),
// ranges, `||`, `&&`, comparisons, `|`, `^`, `&`, shifts, `+ -`, `* / %`,
// `as`, prefix operators, then postfix forms and everything delimited or
// atomic.
#pragma once

#include <cstdint>

namespace kestrel::syntax {

enum Precedence : int {
  kPrecJump,
  kPrecAssign,
  kPrecRange,
  kPrecOr,
  kPrecAnd,
  kPrecCompare,
  kPrecBitOr,
  kPrecBitXor,
  kPrecBitAnd,
  kPrecShift,
  kPrecSum,
  kPrecProduct,
  kPrecCast,
  kPrecPrefix,   // `-x`, `!x`, `*x`, `&x`, `&raw const x`
  kPrecPostfix,  // postfix forms and everything that is delimited or atomic
};

// Binary operators, compound assignments included, in the order of
// kBinOps below.
enum class BinOp : uint8_t {
  Add,
  Sub,
  Mul,
  Div,
  Rem,
  And,
  Or,  // `&&`, `||`
  BitXor,
  BitAnd,
  BitOr,
  Shl,
  Shr,
  Eq,
  Lt,
  Le,
  Ne,
  Ge,
  Gt,
  AddAssign,
  SubAssign,
  MulAssign,
  DivAssign,
  RemAssign,
  BitXorAssign,
  BitAndAssign,
  BitOrAssign,
  ShlAssign,
  ShrAssign,
};

struct BinOpInfo {
  BinOp op;
  const char* text;
  Precedence prec;  // a compound assignment binds as `=`
};

// Indexed by BinOp.
inline constexpr BinOpInfo kBinOps[] = {
    {BinOp::Add, "+", kPrecSum},
    {BinOp::Sub, "-", kPrecSum},
    {BinOp::Mul, "*", kPrecProduct},
    {BinOp::Div, "/", kPrecProduct},
    {BinOp::Rem, "%", kPrecProduct},
    {BinOp::And, "&&", kPrecAnd},
    {BinOp::Or, "||", kPrecOr},
    {BinOp::BitXor, "^", kPrecBitXor},
    {BinOp::BitAnd, "&", kPrecBitAnd},
    {BinOp::BitOr, "|", kPrecBitOr},
    {BinOp::Shl, "<<", kPrecShift},
    {BinOp::Shr, ">>", kPrecShift},
    {BinOp::Eq, "==", kPrecCompare},
    {BinOp::Lt, "<", kPrecCompare},
    {BinOp::Le, "<=", kPrecCompare},
    {BinOp::Ne, "!=", kPrecCompare},
    {BinOp::Ge, ">=", kPrecCompare},
    {BinOp::Gt, ">", kPrecCompare},
    {BinOp::AddAssign, "+=", kPrecAssign},
    {BinOp::SubAssign, "-=", kPrecAssign},
    {BinOp::MulAssign, "*=", kPrecAssign},
    {BinOp::DivAssign, "/=", kPrecAssign},
    {BinOp::RemAssign, "%=", kPrecAssign},
    {BinOp::BitXorAssign, "^=", kPrecAssign},
    {BinOp::BitAndAssign, "&=", kPrecAssign},
    {BinOp::BitOrAssign, "|=", kPrecAssign},
    {BinOp::ShlAssign, "<<=", kPrecAssign},
    {BinOp::ShrAssign, ">>=", kPrecAssign},
};

constexpr bool binop_table_in_order() {
  for (unsigned i = 0; i < sizeof kBinOps / sizeof kBinOps[0]; ++i) {
    if (static_cast<unsigned>(kBinOps[i].op) != i) return false;
  }
  return sizeof kBinOps / sizeof kBinOps[0] == static_cast<unsigned>(BinOp::ShrAssign) + 1;
}
static_assert(binop_table_in_order(), "kBinOps: one row per BinOp, in its order");

constexpr const BinOpInfo& binop_info(BinOp op) { return kBinOps[static_cast<unsigned>(op)]; }

// The operator's text: "+", "&&", "<<=", ...
constexpr const char* binop_text(BinOp op) { return binop_info(op).text; }

constexpr Precedence binop_precedence(BinOp op) { return binop_info(op).prec; }

// `+=`, `<<=`, ...: the operators that bind as `=`.
constexpr bool is_compound_assign(BinOp op) { return binop_precedence(op) == kPrecAssign; }

// Comparisons do not chain: `a < b < c` is an error.
constexpr bool is_comparison(BinOp op) { return binop_precedence(op) == kPrecCompare; }

}  // namespace kestrel::syntax
