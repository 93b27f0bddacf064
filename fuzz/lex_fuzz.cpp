// libFuzzer target for the lexer and the token printer.
//
// For any input that lexes: every span is in the table with a start before
// its end, the printed text lexes again to the same tokens with the same
// spacing, printing that gives the same text, and lexing the input as a
// template gives the same tokens. Any violation aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/arena.hpp"
#include "base/error.hpp"
#include "token/lexer.hpp"
#include "token/print.hpp"

using namespace kestrel::tok;

namespace {

[[noreturn]] void violated(const char* what, std::string_view input, const std::string& printed) {
  std::fprintf(stderr, "invariant violated: %s\ninput:   %.*s\nprinted: %s\n", what,
               static_cast<int>(input.size()), input.data(), printed.c_str());
  std::abort();
}

bool before_or_same(SourceLoc a, SourceLoc b) {
  return a.line < b.line || (a.line == b.line && a.column <= b.column);
}

bool spans_valid(const TokenStream& ts, const SpanTable& table) {
  auto ok = [&](Span s) {
    if (s.id == 0 || s.id > table.size()) return false;
    SourceRange r = table.range(s);
    return r.start.line >= 1 && before_or_same(r.start, r.end);
  };
  for (const TokenTree& tt : ts) {
    if (!ok(tt.span)) return false;
    if (tt.is_group()) {
      if (!ok(tt.open()) || !ok(tt.close()) || !spans_valid(*tt.stream(), table)) return false;
    }
  }
  return true;
}

bool same(const TokenStream& a, const TokenStream& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const TokenTree& x = a[i];
    const TokenTree& y = b[i];
    if (x.kind != y.kind || x.delim != y.delim || x.text() != y.text() || x.raw != y.raw ||
        x.ch != y.ch || x.spacing != y.spacing) {
      return false;
    }
    if (x.is_group() && !same(*x.stream(), *y.stream())) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One arena per input, as the bridge has one per call.
  kestrel::Arena arena;
  kestrel::ArenaScope scope(arena);
  std::string_view input(reinterpret_cast<const char*>(data), size);
  SpanTable table;
  TokenStream tokens;
  LexError err;
  if (!lex(input, table, tokens, err)) {
    if (err.message.empty() || err.loc.line == 0 || err.loc.column == 0) {
      violated("error without message or position", input, "");
    }
    return 0;
  }
  std::string printed = to_string(tokens);
  if (!spans_valid(tokens, table)) violated("span outside the table", input, printed);

  SpanTable table2;
  TokenStream again;
  if (!lex(printed, table2, again, err)) violated("printed text does not lex", input, printed);
  if (!same(tokens, again)) violated("printed text lexes to other tokens", input, printed);
  if (to_string(again) != printed) violated("printing is not stable", input, printed);

  // Without a byte order mark or a shebang, template lexing sees the same
  // text and must agree.
  bool file_prefix = input.substr(0, 2) == "#!" || input.substr(0, 3) == "\xEF\xBB\xBF";
  if (!file_prefix) {
    try {
      if (!same(lex_at(input), tokens)) violated("template lexing differs", input, printed);
    } catch (const kestrel::InternalError&) {
      violated("template lexing fails", input, printed);
    }
  }
  return 0;
}
