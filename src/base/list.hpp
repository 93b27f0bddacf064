// A growable array in the current arena, for the lists inside syntax nodes.
//
// It offers the part of std::vector's interface the syntax tree uses. Its
// elements are never destroyed, so they must be trivially destructible;
// moving a list hands its array over, copying one copies the elements into
// a new array. Growing moves the elements into a larger array and leaves
// the old one to the arena.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "base/arena.hpp"

namespace kestrel {

template <class T>
class List {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  List() = default;
  List(std::initializer_list<T> items) {
    reserve(items.size());
    for (const T& t : items) push_back(t);
  }
  List(const List& other) { append(other.data_, other.size_); }
  List(List&& other) noexcept : data_(other.data_), size_(other.size_), cap_(other.cap_) {
    other.data_ = nullptr;
    other.size_ = other.cap_ = 0;
  }
  List& operator=(const List& other) {
    if (this != &other) {
      List copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  List& operator=(List&& other) noexcept {
    data_ = other.data_;
    size_ = other.size_;
    cap_ = other.cap_;
    other.data_ = nullptr;
    other.size_ = other.cap_ = 0;
    return *this;
  }

  void push_back(const T& t) {
    if (size_ == cap_) {
      T copy(t);  // `t` may be an element of this list
      grow(size_ + 1);
      new (data_ + size_) T(std::move(copy));
    } else {
      new (data_ + size_) T(t);
    }
    ++size_;
  }
  void push_back(T&& t) {
    if (size_ == cap_) {
      T moved(std::move(t));
      grow(size_ + 1);
      new (data_ + size_) T(std::move(moved));
    } else {
      new (data_ + size_) T(std::move(t));
    }
    ++size_;
  }
  // Appends copies of `n` elements; `items` may point into this list.
  void append(const T* items, size_t n) {
    if (n == 0) return;
    if (size_ + n > cap_) grow(size_ + n);  // the old array stays in the arena
    if (std::is_trivially_copyable<T>::value) {
      std::memcpy(static_cast<void*>(data_ + size_), items, n * sizeof(T));
    } else {
      for (size_t i = 0; i < n; ++i) new (data_ + size_ + i) T(items[i]);
    }
    size_ += static_cast<uint32_t>(n);
  }
  void pop_back() { --size_; }

  // Inserts before `pos`, moving the later elements one place up.
  iterator insert(const_iterator pos, T t) {
    const size_t at = static_cast<size_t>(pos - data_);
    if (size_ == cap_) grow(size_ + 1);
    if (at == size_) {
      new (data_ + size_) T(std::move(t));
    } else {
      new (data_ + size_) T(std::move(data_[size_ - 1]));
      for (size_t i = size_ - 1; i > at; --i) data_[i] = std::move(data_[i - 1]);
      data_[at] = std::move(t);
    }
    ++size_;
    return data_ + at;
  }
  // Inserts the elements of [first, last) before `pos`.
  template <class It>
  iterator insert(const_iterator pos, It first, It last) {
    size_t at = static_cast<size_t>(pos - data_);
    const size_t start = at;
    for (; first != last; ++first) insert(data_ + at++, T(*first));
    return data_ + start;
  }
  iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
  iterator erase(const_iterator first, const_iterator last) {
    const size_t from = static_cast<size_t>(first - data_);
    const size_t to = static_cast<size_t>(last - data_);
    const size_t n = to - from;
    for (size_t i = from; i + n < size_; ++i) data_[i] = std::move(data_[i + n]);
    size_ -= static_cast<uint32_t>(n);
    return data_ + from;
  }
  void clear() { size_ = 0; }
  void reserve(size_t n) {
    if (n > cap_) grow(n);
  }

  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  T& front() { return data_[0]; }
  const T& front() const { return data_[0]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }
  T* data() { return data_; }
  const T* data() const { return data_; }

  iterator begin() { return data_; }
  iterator end() { return data_ + size_; }
  const_iterator begin() const { return data_; }
  const_iterator end() const { return data_ + size_; }

 private:
  void grow(size_t need) {
    static_assert(std::is_trivially_destructible<T>::value,
                  "list elements live in the arena and are never destroyed");
    size_t cap = cap_ ? size_t(cap_) * 2 : 2;
    if (cap < need) cap = need;
    if (cap > UINT32_MAX) throw std::bad_alloc();
    Arena& arena = Arena::current();
    // The list built last usually ends where the arena's free room starts.
    if (data_ && arena.extend(data_, cap_ * sizeof(T), cap * sizeof(T))) {
      cap_ = static_cast<uint32_t>(cap);
      return;
    }
    T* data = arena.allocate_array<T>(cap);
    if (std::is_trivially_copyable<T>::value) {
      if (size_) std::memcpy(static_cast<void*>(data), data_, size_ * sizeof(T));
    } else {
      for (size_t i = 0; i < size_; ++i) new (data + i) T(std::move(data_[i]));
    }
    data_ = data;
    cap_ = static_cast<uint32_t>(cap);
  }

  T* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t cap_ = 0;
};

}  // namespace kestrel
