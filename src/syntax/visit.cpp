// The read-only walks, built on the mutable ones.
#include <utility>

#include "syntax/tree.hpp"

namespace kestrel::syntax {

namespace {

// A VisitMut that hands every node it reaches to a Visit as const. The
// mutable walks only call hooks and never change the node they walk, and
// these hooks change nothing either, so running a walk through this adapter
// on a const node is safe; it is the one place that casts constness away.
class ConstWalkAdapter : public VisitMut {
 public:
  explicit ConstWalkAdapter(Visit& v) : v_(v) {}

#define KESTREL_NODE(Type, name) \
  void visit_##name(Type& node) override { v_.visit_##name(node); }
#define KESTREL_SUM(Type, name) \
  void visit_##name(P<Type>& slot) override { v_.visit_##name(std::as_const(*slot)); }
#include "syntax/nodes.def"

 private:
  Visit& v_;
};

// The mutable sum walks dispatch on the node in an owning slot; a const
// walk has the node only. This slot holds it for the walk and gives it
// back, unfreed, on every way out; the walk never replaces it.
template <class T>
struct BorrowedSlot {
  explicit BorrowedSlot(const T& node) : slot(const_cast<T*>(&node)) {}
  BorrowedSlot(const BorrowedSlot&) = delete;
  BorrowedSlot& operator=(const BorrowedSlot&) = delete;
  ~BorrowedSlot() { (void)slot.release(); }
  P<T> slot;
};

}  // namespace

#define KESTREL_NODE(Type, name)                 \
  void walk_##name(Visit& v, const Type& node) { \
    ConstWalkAdapter a(v);                       \
    walk_##name(a, const_cast<Type&>(node));     \
  }
#define KESTREL_SUM(Type, name)                  \
  void walk_##name(Visit& v, const Type& node) { \
    ConstWalkAdapter a(v);                       \
    BorrowedSlot<Type> borrowed(node);           \
    walk_##name(a, borrowed.slot);               \
  }
#include "syntax/nodes.def"

}  // namespace kestrel::syntax
