// A text dump of a syntax tree, for tests that must tell apart two trees
// that print alike (an invisible group against no group, a parenthesized
// type against one a rewrite put in place).
//
// One node per line, indented two spaces per level of nesting: the node
// kind's name as the node list spells it (`expr_binary`) and, for a leaf or
// an operator, its text (an identifier, a literal, `+`, `..=`). Sum types
// add no line of their own; their variant does. The source's punctuation
// and keywords are left out. Every line ends in a newline.
#pragma once

#include <string>

#include "syntax/fwd.hpp"

namespace kestrel::syntax {

#define KESTREL_NODE(Type, name) std::string dump(const Type& node);
#define KESTREL_SUM(Type, name) std::string dump(const Type& node);
#include "syntax/nodes.def"

template <class T>
std::string dump(const P<T>& node) {
  return dump(*node);
}

}  // namespace kestrel::syntax
