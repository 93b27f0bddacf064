// The text of a token or a name, in one pointer.
//
// A Text points at a 32-bit little-endian length followed by that many
// bytes: the layout in which the request buffer from the compiler carries
// every identifier and literal, so a decoded token refers to the request's
// own bytes instead of copying them. Text made anywhere else is copied into
// the current arena in the same layout. Either way the bytes outlive the
// tokens and nodes of the call that refer to them, and a Text is copied as
// a pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/arena.hpp"

namespace kestrel::tok {

class Text {
 public:
  constexpr Text() = default;
  // Copies into the current arena.
  Text(const std::string& s) : Text(copy(s)) {}
  Text(const char* s) : Text(copy(s)) {}
  Text(std::string_view s) : Text(copy(s)) {}

  // A copy of `s` in the current arena.
  static Text copy(std::string_view s) {
    auto* p = static_cast<uint8_t*>(Arena::current().allocate(4 + s.size(), 4));
    const uint32_t n = static_cast<uint32_t>(s.size());
    p[0] = static_cast<uint8_t>(n);
    p[1] = static_cast<uint8_t>(n >> 8);
    p[2] = static_cast<uint8_t>(n >> 16);
    p[3] = static_cast<uint8_t>(n >> 24);
    if (n) std::memcpy(p + 4, s.data(), n);
    return Text(p);
  }
  // The text whose length starts at `prefixed`; the bytes must outlive
  // every use of the Text.
  static Text borrow(const uint8_t* prefixed) { return Text(prefixed); }

  size_t size() const {
    if (!p_) return 0;
    return uint32_t(p_[0]) | uint32_t(p_[1]) << 8 | uint32_t(p_[2]) << 16 | uint32_t(p_[3]) << 24;
  }
  bool empty() const { return size() == 0; }
  const char* data() const { return p_ ? reinterpret_cast<const char*>(p_ + 4) : ""; }
  std::string_view view() const { return std::string_view(data(), size()); }
  operator std::string_view() const { return view(); }
  operator std::string() const { return str(); }
  std::string str() const { return std::string(view()); }

  char operator[](size_t i) const { return data()[i]; }
  const char* begin() const { return data(); }
  const char* end() const { return data() + size(); }

  friend bool operator==(Text a, Text b) { return a.p_ == b.p_ || a.view() == b.view(); }
  friend bool operator==(Text a, std::string_view b) { return a.view() == b; }
  friend bool operator==(std::string_view a, Text b) { return a == b.view(); }
  friend bool operator==(Text a, const char* b) { return a.view() == std::string_view(b); }
  friend bool operator==(const char* a, Text b) { return std::string_view(a) == b.view(); }
  friend bool operator==(Text a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const std::string& a, Text b) { return a == b.view(); }
  template <class T>
  friend bool operator!=(Text a, const T& b) {
    return !(a == b);
  }
  friend bool operator!=(std::string_view a, Text b) { return !(a == b); }
  friend bool operator!=(const char* a, Text b) { return !(a == b); }
  friend bool operator<(Text a, Text b) { return a.view() < b.view(); }

  friend std::string operator+(const std::string& a, Text b) { return a + std::string(b.view()); }
  friend std::string operator+(Text a, const std::string& b) { return std::string(a.view()) + b; }
  friend std::string operator+(const char* a, Text b) { return a + std::string(b.view()); }
  friend std::string operator+(Text a, const char* b) { return std::string(a.view()) + b; }
  friend std::string& operator+=(std::string& a, Text b) { return a.append(b.data(), b.size()); }

 private:
  explicit constexpr Text(const uint8_t* p) : p_(p) {}
  const uint8_t* p_ = nullptr;
};
static_assert(sizeof(Text) == sizeof(void*), "Text is one pointer");

}  // namespace kestrel::tok
