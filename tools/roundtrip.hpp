// kestrel-expand's round-trip mode: parse whole Rust source files with the
// syntax layer and print them back, to check the parser and printer on real
// code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "token/source_map.hpp"
#include "token/token.hpp"

namespace kestrel::tools {

// The first place where `printed` differs from `input`, compared token by
// token: kind, identifier or literal text (and raw flag), punctuation
// character, delimiter, and every span (a group's open and close spans
// too). Spacing is not compared. Returns false when they are equal;
// otherwise sets `message` and `at` (the span of the input token where the
// difference shows, or of the last input token when the printed stream is
// longer).
bool first_difference(const tok::TokenStream& input, const tok::TokenStream& printed,
                      std::string& message, tok::Span& at);

struct RoundTrip {
  bool ok = false;
  std::string error;         // "NAME:LINE:COL: message" when !ok
  tok::TokenStream printed;  // the printed file, when it parsed
  size_t tokens = 0;         // token trees of the input, groups included
};

struct RoundTripOptions {
  bool check = false;  // compare the printed tokens with the input
  // The edition the file is written for. In 2015, `async`, `await` and
  // `try` are plain identifiers (`try!(...)`, `mod try;`).
  int edition = 2021;
};

// Lexes `src`, parses it as a source file and prints it back; with `check`
// the printed tokens must equal the lexed ones. A file that is not a
// sequence of items but a single expression (one written for `include!` in
// expression position) round-trips as that expression. Parse and lexing
// errors and differences are reported as "NAME:LINE:COL: message"; an
// internal error of the core as "NAME: internal error: message".
RoundTrip round_trip_source(std::string_view src, const std::string& name,
                            const RoundTripOptions& options);

// `kestrel-expand --roundtrip [--check] [--time] [--edition=YEAR] FILE...`;
// returns the exit status.
int run_roundtrip(const std::vector<std::string>& args);

}  // namespace kestrel::tools
