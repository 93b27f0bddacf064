// The one error type of kestrel: a message and a span range.
//
// Parsers throw it; the entry function catches it and turns it into a
// `::core::compile_error!` invocation. It never crosses the C boundary.
#pragma once

#include <string>
#include <utility>

#include "base/span.hpp"

namespace kestrel {

struct Error {
  std::string message;
  Span start;  // where the error begins
  Span end;    // where it ends; equal to `start` for a single token

  Error(std::string msg, Span at) : message(std::move(msg)), start(at), end(at) {}
  Error(std::string msg, Span from, Span to) : message(std::move(msg)), start(from), end(to) {}
};

// A state that valid input cannot reach. Thrown inside the core and reported
// to the compiler as a panic of the macro, never as a compile error.
struct InternalError {
  std::string message;
};

}  // namespace kestrel
