// The location of a token. The error type carries spans, so they sit in
// the lowest layer, below the tokens.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace kestrel {

// A span is an index into a table of locations kept by whoever produced the
// tokens: the Rust bridge keeps compiler spans there, the command-line tool
// keeps file positions. Id 0 is always the call site. The C++ core never
// invents locations; it reuses input spans, the call site, and two variants
// of an input span: "mixed-site resolution located at this span" and
// "call-site resolution located at this span".
//
// The call-site variant exists for generated tokens placed at a user's
// token. A path resolves in the edition of its span, and the user's own
// tokens carry the user's edition: `::core::...` at a user's token in a 2015
// crate looks for `core` in the crate root and fails. The call site carries
// the macro's edition (2021), so a path at the call-site variant resolves,
// while a diagnostic still points at the user's token.
struct Span {
  uint32_t id : 30;
  uint32_t mixed : 1;  // resolve with mixed-site hygiene, located at `id`
  uint32_t call : 1;   // resolve at the call site, located at `id`

  constexpr Span() : id(0), mixed(0), call(0) {}
  // Ids have 30 bits, as on the wire; a larger one is refused rather than
  // cut short into another token's location.
  constexpr Span(uint32_t i, bool m = false, bool c = false)
      : id(i <= kMaxId ? i : throw std::out_of_range("span id does not fit in 30 bits")),
        mixed(m),
        call(c) {}
  static constexpr uint32_t kMaxId = (uint32_t(1) << 30) - 1;

  static constexpr Span call_site() { return Span{}; }
  // The same location, resolved at the macro's mixed site.
  constexpr Span mixed_site_at() const { return Span{id, true, false}; }
  // The same location, resolved at the call site (the call site itself for
  // the call site).
  constexpr Span call_site_at() const { return id == 0 ? Span{} : Span{id, false, true}; }
  constexpr bool is_call_site() const { return id == 0 && !mixed; }

  friend constexpr bool operator==(Span a, Span b) {
    return a.id == b.id && a.mixed == b.mixed && a.call == b.call;
  }
  friend constexpr bool operator!=(Span a, Span b) { return !(a == b); }
};
static_assert(sizeof(Span) == 4, "Span is a small value");

}  // namespace kestrel
