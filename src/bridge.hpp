// The C interface between the Rust bridge (src/lib.rs) and the C++ core.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// A reply buffer owned by the C++ side; mirrors `Reply` in src/lib.rs.
struct KestrelReply {
  const uint8_t* data;
  size_t len;
  void* owner;  // what kestrel_bridge_free releases; null for a static message
};

enum : int32_t { kKestrelOk = 0, kKestrelFailed = 1 };

// Runs one attribute call. `request` holds the argument stream and the item
// stream in the format of token/wire.hpp. Returns kKestrelOk with the output
// stream in `reply`, or kKestrelFailed with a UTF-8 message there (an
// internal error, a C++ exception, a malformed request). Never throws.
int32_t kestrel_bridge_expand(const uint8_t* request, size_t len, KestrelReply* reply);

// Releases a reply's memory; null is allowed.
void kestrel_bridge_free(void* owner);

}  // extern "C"
