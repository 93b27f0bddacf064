// A text dump of a syntax tree, for tests that must tell apart two trees
// that print alike (an invisible group against no group, a parenthesized
// type against one a rewrite put in place).
//
// One node per line, indented two spaces per level of nesting: the node
// kind's name as the node list spells it (`expr_binary`) and, for a leaf or
// an operator, its text (an identifier, a literal, `+`, `..=`, `as`, `&mut`,
// `*const`). Sum types add no line of their own; their variant does. A
// range's missing bound is a `nil` line in its place. The source's other
// punctuation and keywords are left out. Every line ends in a newline.
#pragma once

#include <string>
#include <string_view>

#include "syntax/fwd.hpp"

namespace kestrel::syntax {

#define KESTREL_NODE(Type, name) std::string dump(const Type& node);
#define KESTREL_SUM(Type, name) std::string dump(const Type& node);
#include "syntax/nodes.def"

template <class T>
std::string dump(const P<T>& node) {
  return dump(*node);
}

// The operator structure of a dump as an s-expression, for tables of
// precedence and grouping: an expression node that holds expressions is
// `(label child ...)`, its label the node's text (`+`, `&mut`, `..=`) or
// its kind without `expr_` (`call`, `method_call`, `paren`); a subtree
// without expressions is its leaf texts (`a`, `Vec u8`, `Some x`); a node
// of another sum that holds expressions (a block, a statement, an arm)
// adds no parentheses of its own.
std::string shape_of_dump(std::string_view dump);

template <class T>
std::string shape(const T& node) {
  return shape_of_dump(dump(node));
}

}  // namespace kestrel::syntax
