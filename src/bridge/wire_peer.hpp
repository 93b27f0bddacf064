// The Rust half of the wire format (bridge/wire.hpp) in C++: the request's
// writer and the reply's reader, as src/lib.rs has them. The macro never
// calls these; the unit tests, the benchmarks and the fuzzers do, to talk
// to the core the way the bridge does and to check what it sends back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bridge/wire.hpp"
#include "token/token.hpp"

namespace kestrel::bridge {

// Appends `ts` to `out` as a request's stream: every token a record of its
// own, groups with all three spans.
void encode_request(const tok::TokenStream& ts, std::vector<uint8_t>& out);

// Reads the stream of a reply to a request whose tokens `inputs` indexes:
// an input record as a copy of the token it names, a repeat as a copy of
// the group it names, an ident-again record as a copy of the identifier it
// names at its own span. Checks every read as RequestReader does; the text of
// the tokens read refers to the buffer, which must outlive them.
class ReplyReader {
 public:
  ReplyReader(const uint8_t* data, size_t len, const InputIndex& inputs)
      : data_(data), len_(len), pos_(0), inputs_(inputs) {}

  tok::TokenStream read_stream();
  bool at_end() const { return pos_ == len_; }

 private:
  const uint8_t* data_;
  size_t len_;
  size_t pos_;
  const InputIndex& inputs_;
};

}  // namespace kestrel::bridge
