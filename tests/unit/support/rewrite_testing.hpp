// Shorthands for the expected texts of rewrite tests, so a table row shows
// what differs between cases instead of repeating the same long types:
//
//   BOX(T)    ::core::pin::Pin<Box<dyn ::core::future::Future<Output = T>
//             + ::core::marker::Send + 'kestrel>>
//   LBOX(T)   the same without `+ ::core::marker::Send` (`?Send`)
//   LINTS10   the lint attribute of a rewritten method with a body
//   LINTS3    the lint attribute of a trait method without a body
#pragma once

#include <string>

namespace kestrel {

std::string expand_shorthands(std::string text);

}  // namespace kestrel
