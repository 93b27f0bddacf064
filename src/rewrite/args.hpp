// The attribute's argument: empty (`#[kestrel]`) or `?Send`.
#pragma once

#include "base/error.hpp"
#include "token/token.hpp"

namespace kestrel {

struct Args {
  bool local = false;  // `?Send`: the futures need not be Send
};

// The one error a bad argument list gives, at the call site.
Error args_error();

// Parses the whole argument stream. Accepts exactly the empty stream and the
// two tokens `?` `Send`; anything else throws args_error().
Args parse_args(const tok::TokenStream& args);

}  // namespace kestrel
