// The tree dump: a read-only walk that writes a line per node.
#include "support/syntax_dump.hpp"

#include <string_view>
#include <vector>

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

std::string dump_leaf_text(const ExprAssign&) { return "="; }

std::string dump_leaf_text(const ExprCast&) { return "as"; }

std::string dump_leaf_text(const ExprReference& node) { return node.mutability ? "&mut" : "&"; }

std::string dump_leaf_text(const TypeReference& node) { return node.mutability ? "&mut" : "&"; }

std::string dump_leaf_text(const TypeRawPtr& node) { return node.mutability ? "*mut" : "*const"; }

std::string dump_leaf_text(const ExprRawAddr& node) {
  return node.is_mut ? "&raw mut" : "&raw const";
}

class TreeDumper : public Visit {
 public:
  std::string take() { return std::move(out_); }

  // Sum hooks keep their default, which hands the node to its variant.

#define KESTREL_NODE(Type, name)                       \
  void visit_##name(const Type& node) override {       \
    line(#name, dump_leaf_text(node));                 \
    ++depth_;                                          \
    children(node, [&] { walk_##name(*this, node); }); \
    --depth_;                                          \
  }
#include "syntax/nodes.def"

 private:
  template <class T, class Walk>
  void children(const T&, Walk&& walk) {
    walk();
  }

  // Either bound of a range may be missing: a `nil` line stands in its
  // place, so that `a..` and `..a` dump apart.
  template <class Walk>
  void children(const ExprRange& node, Walk&& walk) {
    if (!node.start) line("nil", {});
    walk();
    if (!node.end) line("nil", {});
  }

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

namespace {

struct DumpLine {
  size_t depth;
  std::string_view name;
  std::string_view text;
};

std::vector<DumpLine> dump_lines(std::string_view dump) {
  std::vector<DumpLine> lines;
  while (!dump.empty()) {
    size_t end = dump.find('\n');
    std::string_view line = dump.substr(0, end);
    dump = end == std::string_view::npos ? std::string_view() : dump.substr(end + 1);
    size_t indent = line.find_first_not_of(' ');
    line.remove_prefix(indent);
    size_t space = line.find(' ');
    std::string_view name = line.substr(0, space);
    std::string_view text =
        space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    lines.push_back({indent / 2, name, text});
  }
  return lines;
}

// The lines from `at` that lie below the line `at` (one past its subtree).
size_t subtree_end(const std::vector<DumpLine>& lines, size_t at) {
  size_t end = at + 1;
  while (end < lines.size() && lines[end].depth > lines[at].depth) ++end;
  return end;
}

// An expression's line, or the `nil` line of a missing one.
bool is_expr(const DumpLine& line) {
  return line.name.substr(0, 5) == "expr_" || line.name == "nil";
}

std::string_view kind_of(const DumpLine& line) {
  return line.name.substr(0, 5) == "expr_" ? line.name.substr(5) : line.name;
}

std::string shape_at(const std::vector<DumpLine>& lines, size_t at) {
  const size_t end = subtree_end(lines, at);
  bool holds_expr = false;
  for (size_t i = at + 1; i < end; ++i) holds_expr = holds_expr || is_expr(lines[i]);
  std::string out;
  auto add = [&out](std::string_view word) {
    if (word.empty()) return;
    if (!out.empty()) out += ' ';
    out += word;
  };
  if (!holds_expr) {
    // An operand without operators. A path or a literal is its leaf
    // texts; another expression (`continue 'a`, `()`) is its kind with
    // its leaves; a node of another sum is its leaf texts (`Vec u8`).
    for (size_t i = at; i < end; ++i) add(lines[i].text);
    const bool operand = lines[at].name == "expr_path" || lines[at].name == "expr_lit";
    if (!is_expr(lines[at]) || operand) return out;
    if (out.empty()) return std::string(kind_of(lines[at]));
    return "(" + std::string(kind_of(lines[at])) + " " + out + ")";
  }
  if (is_expr(lines[at])) add(lines[at].text.empty() ? kind_of(lines[at]) : lines[at].text);
  for (size_t child = at + 1; child < end; child = subtree_end(lines, child))
    add(shape_at(lines, child));
  return is_expr(lines[at]) ? "(" + out + ")" : out;
}

}  // namespace

std::string shape_of_dump(std::string_view dump) {
  std::vector<DumpLine> lines = dump_lines(dump);
  return lines.empty() ? std::string() : shape_at(lines, 0);
}

}  // namespace kestrel::syntax
