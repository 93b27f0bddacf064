// The tree dump: a read-only walk that writes a line per node.
#include "support/syntax_dump.hpp"

#include "syntax/tree.hpp"

namespace kestrel::syntax {

namespace {

// The text a dump line shows after the kind's name: nothing for most
// kinds, the text of a leaf, or the operator of an operator node.
template <class T>
std::string dump_leaf_text(const T&) {
  return {};
}

std::string dump_leaf_text(const Ident& node) {
  return node.raw ? "r#" + node.text : node.text.str();
}

std::string dump_leaf_text(const Lit& node) { return node.text.str(); }

std::string dump_leaf_text(const ExprBinary& node) { return binop_text(node.op); }

std::string dump_leaf_text(const ExprUnary& node) {
  switch (node.op) {
    case UnOp::Deref: return "*";
    case UnOp::Not: return "!";
    case UnOp::Neg: return "-";
  }
  return {};
}

std::string dump_range_limits(RangeLimits limits) {
  switch (limits) {
    case RangeLimits::HalfOpen: return "..";
    case RangeLimits::Closed: return "..=";
    case RangeLimits::ClosedDots: return "...";
  }
  return {};
}

std::string dump_leaf_text(const ExprRange& node) { return dump_range_limits(node.limits); }

std::string dump_leaf_text(const PatRange& node) { return dump_range_limits(node.limits); }

class TreeDumper : public Visit {
 public:
  std::string take() { return std::move(out_); }

  // Sum hooks keep their default, which hands the node to its variant.

#define KESTREL_NODE(Type, name)                 \
  void visit_##name(const Type& node) override { \
    line(#name, dump_leaf_text(node));           \
    ++depth_;                                    \
    walk_##name(*this, node);                    \
    --depth_;                                    \
  }
#include "syntax/nodes.def"

 private:
  void line(const char* name, const std::string& text) {
    out_.append(2 * depth_, ' ');
    out_ += name;
    if (!text.empty()) {
      out_ += ' ';
      out_ += text;
    }
    out_ += '\n';
  }

  std::string out_;
  size_t depth_ = 0;
};

}  // namespace

#define KESTREL_NODE(Type, name)       \
  std::string dump(const Type& node) { \
    TreeDumper d;                      \
    d.visit_##name(node);              \
    return d.take();                   \
  }
#define KESTREL_SUM(Type, name) KESTREL_NODE(Type, name)
#include "syntax/nodes.def"

}  // namespace kestrel::syntax
