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

enum : int32_t { kKestrelOk = 0, kKestrelFailed = 1, kKestrelNeedsStack = 2 };

// The stack a call runs on, for `kestrel_bridge_expand`.
enum : int32_t {
  // The caller's own stack, of unknown size: the syntax may nest as deep as
  // a few megabytes allow, and a deeper item gets kKestrelNeedsStack.
  kKestrelCallerStack = 0,
  // A stack of at least 256 MiB (kestrel::bridge::kDeepStackBytes in bridge/stack_policy.hpp): the
  // syntax may nest past every depth that rustc accepts; deeper is the
  // compile error "nesting is too deep".
  kKestrelDeepStack = 1,
};

// Runs one attribute call. `request` holds the argument stream and the item
// stream in the format of bridge/wire.hpp; `stack` says which stack the call
// runs on. Returns kKestrelOk with the output stream in `reply`,
// kKestrelFailed with a UTF-8 message there (an internal error, a C++
// exception, a malformed request), or, on the caller's stack only,
// kKestrelNeedsStack with an empty reply: the same call on a deep stack
// will get further. Token streams may nest to any depth on either stack.
// Never throws.
int32_t kestrel_bridge_expand(const uint8_t* request, size_t len, int32_t stack,
                              KestrelReply* reply);

// Releases a reply's memory; null is allowed.
void kestrel_bridge_free(void* owner);

}  // extern "C"
