// On which stack the bridge runs a call, and how deep the call may then
// nest. The parser only knows limits (syntax::ParseLimits); which limits
// go with which stack is the bridge's policy, mirrored by `src/lib.rs`
// (DEEP_STACK_BYTES, the nesting that sends an item to the deep stack).
#pragma once

#include <cstddef>

#include "syntax/cursor.hpp"

namespace kestrel::bridge {

// The limits on the compiler's own thread: the parser's and the walkers'
// recursion at these limits takes well under a megabyte. An item nesting
// deeper throws syntax::NeedsLargerStack and is run again on a deep stack
// rather than refused.
constexpr syntax::ParseLimits kCallerStackLimits{syntax::kMaxDepth, 4096, true};

// The deep stack, and the limits for it: above every depth of nesting that
// rustc itself accepts (CONTRIBUTING.md, the `depth` step, has the
// figures), so the attribute never refuses what the compiler takes.
constexpr size_t kDeepStackBytes = size_t(256) << 20;
constexpr syntax::ParseLimits kDeepLimits{12000, 100000, false};

}  // namespace kestrel::bridge
