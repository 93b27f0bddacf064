// The expansion driver: rewrites every `async fn` member of the annotated
// trait or trait impl block and attaches the attributes they need.
#pragma once

#include <string>
#include <vector>

#include "syntax/fwd.hpp"

namespace kestrel {

struct AnnotatedItem;

// Rewrites `item` in place; `local` is true for `#[kestrel(?Send)]`.
// Members other than `async fn`s are left as parsed. Reports no errors.
void expand(AnnotatedItem& item, bool local);

// The names of the impl block's associated types whose type is, at its top
// level, an `impl Trait` type (`type Fut = impl Future<Output = u8>;`).
std::vector<std::string> impl_trait_assoc_types(const syntax::ItemImpl& impl);

}  // namespace kestrel
