// Forward declarations of every node kind, stamped from the node list, and
// the pointer used for child nodes.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "base/arena.hpp"
#include "base/list.hpp"
#include "syntax/kinds.hpp"

namespace kestrel::syntax {

using kestrel::List;

// A child node: a pointer into the current arena. It copies like a plain
// pointer, and the node goes with the arena, never freed on its own; two
// copies point at one node, so a subtree placed twice is cloned first
// (syntax/clone.hpp). Sum types (Type, Expr, Pat, ...) are base structs
// with a kind tag, held as P<Base>.
template <class T>
class P {
 public:
  using element_type = T;

  P() = default;
  P(std::nullptr_t) {}
  explicit P(T* p) : p_(p) {}
  template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
  P(const P<U>& other) : p_(other.get()) {}
  P& operator=(std::nullptr_t) {
    p_ = nullptr;
    return *this;
  }

  T* get() const { return p_; }
  T& operator*() const { return *p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset(T* p = nullptr) { p_ = p; }

  friend bool operator==(const P& a, std::nullptr_t) { return a.p_ == nullptr; }
  friend bool operator!=(const P& a, std::nullptr_t) { return a.p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// A new node in the current arena.
template <class T, class... A>
P<T> make_node(A&&... args) {
  return P<T>(Arena::current().make<T>(std::forward<A>(args)...));
}

#define KESTREL_NODE(Type, name) struct Type;
#define KESTREL_SUM(Type, name) struct Type;
#include "syntax/nodes.def"

}  // namespace kestrel::syntax
