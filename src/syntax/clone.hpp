// Structural copies of syntax trees. A copy shares no node with the
// original: every node the walks reach is copied into the current arena,
// so a rewrite of the copy leaves the original as it was. What the walks
// do not enter is immutable and shared: token streams (macro bodies,
// raw-token members) and texts.
#pragma once

#include "syntax/fwd.hpp"

namespace kestrel::syntax {

#define KESTREL_SUM(Type, name) P<Type> clone(const P<Type>& node);
#include "syntax/nodes.def"

}  // namespace kestrel::syntax
