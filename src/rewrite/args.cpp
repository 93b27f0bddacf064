#include "rewrite/args.hpp"

#include <string>

namespace kestrel {
namespace {

// A position in the argument stream and the span to blame at it.
struct ArgCursor {
  const tok::TokenStream& ts;
  size_t pos = 0;

  bool at_end() const { return pos == ts.size(); }
  const tok::TokenTree* peek() const { return at_end() ? nullptr : &ts[pos]; }
  tok::Span span() const { return at_end() ? tok::Span::call_site() : ts[pos].span; }
};

// send_keyword: IDENT "Send" (not raw)
void parse_send_keyword(ArgCursor& c) {
  const tok::TokenTree* t = c.peek();
  if (t == nullptr || !t->is_keyword("Send")) throw Error("expected `Send`", c.span());
  ++c.pos;
}

// try_parse: ('?' send_keyword)?
Args try_parse(ArgCursor& c) {
  const tok::TokenTree* t = c.peek();
  if (t != nullptr && t->is_punct('?')) {
    ++c.pos;
    parse_send_keyword(c);
    return Args{true};
  }
  return Args{false};
}

}  // namespace

Error args_error() {
  return Error("expected #[kestrel] or #[kestrel(?Send)]", tok::Span::call_site());
}

// args: try_parse EOF
Args parse_args(const tok::TokenStream& args) {
  ArgCursor c{args};
  Args parsed;
  try {
    parsed = try_parse(c);
  } catch (const Error&) {
    // The keyword's own message is never shown: every bad list reads the same.
    throw args_error();
  }
  if (!c.at_end()) throw args_error();
  return parsed;
}

}  // namespace kestrel
