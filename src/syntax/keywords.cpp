#include "syntax/keywords.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kestrel::syntax {

namespace {

// Up to eight bytes of an identifier in one integer, the first byte lowest.
constexpr uint64_t packed(std::string_view s) {
  uint64_t v = 0;
  for (size_t i = 0; i < s.size() && i < 8; ++i) v |= uint64_t(uint8_t(s[i])) << (8 * i);
  return v;
}

template <class T>
T load_le(const char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = sizeof v == 4 ? T(__builtin_bswap32(uint32_t(v))) : T(__builtin_bswap16(uint16_t(v)));
#endif
  return v;
}

// `packed(s)` for two to eight bytes without a loop: two loads that between
// them cover every byte, the second shifted to where its bytes belong; the
// bytes they share are the same in both, so or-ing them changes nothing.
uint64_t packed_2_to_8(std::string_view s) {
  const char* p = s.data();
  const size_t n = s.size();
  if (n >= 4) {
    return uint64_t(load_le<uint32_t>(p)) | uint64_t(load_le<uint32_t>(p + n - 4)) << (8 * (n - 4));
  }
  return uint64_t(load_le<uint16_t>(p)) | uint64_t(load_le<uint16_t>(p + n - 2)) << (8 * (n - 2));
}

// A word in Text's layout (its length, then its bytes) in static storage.
template <size_t N>
struct StaticText {
  alignas(4) uint8_t bytes[N + 3] = {};
  constexpr explicit StaticText(const char (&word)[N]) {
    bytes[0] = uint8_t(N - 1);
    for (size_t i = 0; i + 1 < N; ++i) bytes[4 + i] = uint8_t(word[i]);
  }
};

}  // namespace

bool is_keyword(std::string_view text) {
  // Every keyword has two to eight letters, so an identifier is one when its
  // letters, packed into one integer, are one of theirs.
  if (text.size() < 2 || text.size() > 8) return false;
  switch (packed_2_to_8(text)) {
#define KESTREL_KEYWORD(word) case packed(word):
#include "syntax/keywords.def"
    return true;
    default: return false;
  }
}

tok::Text keyword_text(std::string_view word) {
#define KESTREL_STATIC_WORD(w)                      \
  case packed(w): {                                 \
    static constexpr StaticText<sizeof(w)> text(w); \
    return tok::Text::borrow(text.bytes);           \
  }
  if (word.size() >= 2 && word.size() <= 8) {
    switch (packed_2_to_8(word)) {
#define KESTREL_KEYWORD(w) KESTREL_STATIC_WORD(w)
#include "syntax/keywords.def"
      KESTREL_STATIC_WORD("union")
      KESTREL_STATIC_WORD("default")
      default: break;
    }
  } else if (word == "_") {
    static constexpr StaticText<2> underscore("_");
    return tok::Text::borrow(underscore.bytes);
  }
#undef KESTREL_STATIC_WORD
  return tok::Text::copy(word);
}

}  // namespace kestrel::syntax
