// The one error type of kestrel: a message and a span range.
//
// Parsers throw it; the entry function catches it and turns it into a
// `::core::compile_error!` invocation. It never crosses the C boundary.
#pragma once

#include <string>
#include <utility>

#include "token/token.hpp"

namespace kestrel {

struct Error {
  std::string message;
  tok::Span start;  // where the error begins
  tok::Span end;    // where it ends; equal to `start` for a single token

  Error(std::string msg, tok::Span at) : message(std::move(msg)), start(at), end(at) {}
  Error(std::string msg, tok::Span from, tok::Span to)
      : message(std::move(msg)), start(from), end(to) {}
};

// A state that valid input cannot reach. Thrown inside the core and reported
// to the compiler as a panic of the macro, never as a compile error.
struct InternalError {
  std::string message;
};

}  // namespace kestrel
