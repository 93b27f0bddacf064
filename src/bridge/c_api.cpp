// The C function the Rust bridge calls once per attribute invocation. The
// reply is allocated here and released by kestrel_bridge_free. No C++
// exception leaves this file.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bridge/c_api.hpp"
#include "base/arena.hpp"
#include "base/error.hpp"
#include "bridge/entry.hpp"
#include "bridge/stack_policy.hpp"
#include "bridge/wire.hpp"

namespace {

using kestrel::bridge::InputIndex;
using kestrel::bridge::RequestReader;
using kestrel::tok::TokenStream;

std::vector<uint8_t>* run(const uint8_t* request, size_t len, int32_t stack) {
  // Every token and node of the call lives in this arena, and the decoded
  // tokens refer to the request's bytes; the reply is copied out of both.
  kestrel::Arena arena;
  kestrel::ArenaScope scope(arena);
  RequestReader reader(request, len);
  TokenStream args = reader.read_stream();
  TokenStream item = reader.read_stream();
  if (!reader.at_end())
    throw kestrel::InternalError{"malformed token buffer: bytes after the item"};
  TokenStream out =
      kestrel::kestrel(args, item,
                       stack == kKestrelDeepStack ? kestrel::bridge::kDeepLimits
                                                  : kestrel::bridge::kCallerStackLimits);
  // The reply sends the tokens that come through unchanged back by their
  // span id, and the bridge clones the compiler's own tokens for them.
  InputIndex inputs;
  inputs.add(args);
  inputs.add(item);
  auto bytes = std::make_unique<std::vector<uint8_t>>();
  kestrel::bridge::encode_reply(out, inputs, *bytes);
  return bytes.release();
}

// Builds the failure reply `prefix` + `detail`. Never throws: when even the
// message cannot be allocated, the reply is a static text.
int32_t fail(KestrelReply* reply, const char* prefix, const char* detail) {
  static const char kNoMemory[] = "kestrel: out of memory";
  try {
    std::string message = std::string(prefix) + detail;
    auto* bytes = new std::vector<uint8_t>(message.begin(), message.end());
    reply->data = bytes->data();
    reply->len = bytes->size();
    reply->owner = bytes;
  } catch (...) {
    reply->data = reinterpret_cast<const uint8_t*>(kNoMemory);
    reply->len = sizeof kNoMemory - 1;
    reply->owner = nullptr;
  }
  return kKestrelFailed;
}

}  // namespace

int32_t kestrel_bridge_expand(const uint8_t* request, size_t len, int32_t stack,
                              KestrelReply* reply) {
  reply->data = nullptr;
  reply->len = 0;
  reply->owner = nullptr;
  if (stack != kKestrelCallerStack && stack != kKestrelDeepStack) {
    return fail(reply, "kestrel: internal error: unknown stack kind", "");
  }
  try {
    std::vector<uint8_t>* bytes = run(request, len, stack);
    reply->data = bytes->data();
    reply->len = bytes->size();
    reply->owner = bytes;
    return kKestrelOk;
  } catch (const kestrel::syntax::NeedsLargerStack&) {
    return kKestrelNeedsStack;
  } catch (const kestrel::InternalError& e) {
    return fail(reply, "kestrel: internal error: ", e.message.c_str());
  } catch (const kestrel::Error& e) {
    // kestrel() turns every Error into tokens; one escaping is a fault.
    return fail(reply, "kestrel: internal error: uncaught error: ", e.message.c_str());
  } catch (const std::bad_alloc&) {
    return fail(reply, "kestrel: out of memory", "");
  } catch (const std::exception& e) {
    return fail(reply, "kestrel: internal error: ", e.what());
  } catch (...) {
    return fail(reply, "kestrel: internal error: unknown exception", "");
  }
}

void kestrel_bridge_free(void* owner) { delete static_cast<std::vector<uint8_t>*>(owner); }
