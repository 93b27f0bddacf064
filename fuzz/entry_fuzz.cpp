// libFuzzer target for the entry function kestrel(args, item).
//
// The input's first line is lexed as the attribute's arguments, the rest as
// the annotated item, both into one span table. A `$` directly before a
// parenthesised group turns that group into an invisible (None-delimited)
// one, the way `$t:ty` reaches a macro from `macro_rules!`, so the fuzzer
// reaches those paths too. Inputs that do not lex are skipped.
//
// For every call, these must hold (any violation aborts with a report):
//  - no exception leaves kestrel(): an InternalError is a fault of the core;
//  - the same call made twice gives the same tokens;
//  - every span in the output is the call site or one of the input's spans;
//  - the reply the bridge would send for the output, read back against the
//    request's tokens, is the output (the delimiters of a group it rebuilds
//    at the group's span);
//  - the output is either one `::core::compile_error! { "message" }`, whose
//    message is non-empty, starts lowercase and has no trailing period, or
//    an item that parses again, prints back to the same tokens and spans,
//    and that the attribute, applied once more with the same arguments,
//    returns unchanged (nothing async is left to rewrite);
//  - without invisible groups, the printed output lexes back to the same
//    tokens.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/arena.hpp"
#include "base/error.hpp"
#include "bridge/entry.hpp"
#include "bridge/wire.hpp"
#include "bridge/wire_peer.hpp"
#include "rewrite/annotated_item.hpp"
#include "token/lexer.hpp"
#include "token/print.hpp"
#include "token/source_map.hpp"

using namespace kestrel::tok;

namespace {

struct Call {
  std::string_view input;
  const TokenStream* args;
  const TokenStream* item;
};

[[noreturn]] void violated(const Call& call, const std::string& what, const TokenStream* out) {
  std::fprintf(stderr, "invariant violated: %s\ninput:\n%.*s\n", what.c_str(),
               static_cast<int>(call.input.size()), call.input.data());
  std::fprintf(stderr, "args:   %s\nitem:   %s\n", to_string(*call.args).c_str(),
               to_string(*call.item).c_str());
  if (out) std::fprintf(stderr, "output: %s\n", to_string(*out).c_str());
  std::abort();
}

// `$` `( ... )` becomes an invisible group with the parenthesised content,
// at every depth.
TokenStream mark_invisible(const TokenStream& in, bool& any) {
  TokenStream out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const TokenTree& t = in[i];
    if (t.is_punct('$') && i + 1 < in.size() && in[i + 1].is_group(Delim::Paren)) {
      const TokenTree& g = in[i + 1];
      auto inner = make_stream(mark_invisible(*g.stream(), any));
      out.push(TokenTree::group(Delim::None, std::move(inner), g.span, g.open(), g.close()));
      any = true;
      ++i;
      continue;
    }
    if (t.is_group()) {
      TokenTree copy = t;
      copy.set_stream(make_stream(mark_invisible(*t.stream(), any)));
      out.push(std::move(copy));
      continue;
    }
    out.push(t);
  }
  return out;
}

// What two streams are compared on. Spacing counts only before another
// punctuation character, where it changes what the compiler sees.
struct Compare {
  bool spans = false;
  bool delimiter_spans = true;  // with `spans`
};

bool same(const TokenStream& a, const TokenStream& b, Compare how, std::string& diff) {
  if (a.size() != b.size()) {
    diff = "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
           " differ in `" + to_string(a) + "` and `" + to_string(b) + "`";
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    const TokenTree& x = a[i];
    const TokenTree& y = b[i];
    bool before_punct = i + 1 < a.size() && a[i + 1].is_punct();
    bool ok = x.kind == y.kind && x.text() == y.text() && x.raw == y.raw && x.ch == y.ch &&
              (!x.is_group() || x.delim == y.delim) &&
              (!x.is_punct() || !before_punct || x.spacing == y.spacing);
    if (ok && how.spans) {
      ok = x.span == y.span && (!x.is_group() || !how.delimiter_spans ||
                                (x.open() == y.open() && x.close() == y.close()));
    }
    if (!ok) {
      TokenStream one, two;
      one.push(x);
      two.push(y);
      diff = "token " + std::to_string(i) + " differs:\n" + debug_dump(one) + "versus\n" +
             debug_dump(two);
      return false;
    }
    if (x.is_group() && !same(*x.stream(), *y.stream(), how, diff)) return false;
  }
  return true;
}

bool spans_known(const TokenStream& ts, uint32_t max_id) {
  for (const TokenTree& t : ts) {
    if (t.span.id > max_id) return false;
    if (t.is_group()) {
      if (t.open().id > max_id || t.close().id > max_id || !spans_known(*t.stream(), max_id)) {
        return false;
      }
    }
  }
  return true;
}

// The output through the bridge's reply: written against the request's
// tokens and read back.
void check_reply(const Call& call, const TokenStream& out) {
  kestrel::bridge::InputIndex inputs;
  inputs.add(*call.args);
  inputs.add(*call.item);
  std::vector<uint8_t> reply;
  std::string diff;
  try {
    kestrel::bridge::encode_reply(out, inputs, reply);
    kestrel::bridge::ReplyReader reader(reply.data(), reply.size(), inputs);
    const TokenStream back = reader.read_stream();
    if (!reader.at_end()) violated(call, "bytes left after the reply's stream", &out);
    if (!same(out, back, Compare{true, false}, diff)) {
      violated(call, "the reply reads back to other tokens: " + diff, &out);
    }
  } catch (const kestrel::InternalError& e) {
    violated(call, "internal error in the reply: " + e.message, &out);
  }
}

bool is_compile_error(const TokenStream& out) {
  return out.size() == 8 && out[0].is_punct(':') && out[1].is_punct(':') &&
         out[2].is_keyword("core") && out[3].is_punct(':') && out[4].is_punct(':') &&
         out[5].is_keyword("compile_error") && out[6].is_punct('!') &&
         out[7].is_group(Delim::Brace);
}

// The message of a compile_error literal: a plain string literal, checked
// for the wording rules. Returns an empty string when the literal is fine.
std::string message_fault(const TokenStream& body) {
  if (body.size() != 1 || !body[0].is_literal()) return "the braces hold no single literal";
  const std::string lit = body[0].text();
  if (lit.size() < 3 || lit.front() != '"' || lit.back() != '"') {
    return "not a non-empty string literal: " + lit;
  }
  char first = lit[1];
  char last = lit[lit.size() - 2];
  if (std::isupper(static_cast<unsigned char>(first)))
    return "the message starts uppercase: " + lit;
  if (last == '.') return "the message ends with a period: " + lit;
  return "";
}

TokenStream call_entry(const Call& call, const TokenStream& args, const TokenStream& item) {
  try {
    return kestrel::kestrel(args, item);
  } catch (const kestrel::InternalError& e) {
    violated(call, "internal error: " + e.message, nullptr);
  } catch (const kestrel::Error& e) {
    violated(call, "an Error escaped: " + e.message, nullptr);
  } catch (const std::exception& e) {
    violated(call, std::string("a C++ exception escaped: ") + e.what(), nullptr);
  } catch (...) {
    violated(call, "an unknown exception escaped", nullptr);
  }
}

bool lex_part(std::string_view text, SpanTable& table, TokenStream& out) {
  LexError err;
  return lex(text, table, out, err);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One arena per input, as the bridge has one per call.
  kestrel::Arena arena;
  kestrel::ArenaScope scope(arena);
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t newline = input.find('\n');
  std::string_view args_text = input.substr(0, newline);
  std::string_view item_text =
      newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

  SpanTable table;
  TokenStream lexed_args, lexed_item;
  if (!lex_part(args_text, table, lexed_args) || !lex_part(item_text, table, lexed_item)) {
    return 0;
  }
  bool invisible = false;
  const TokenStream args = mark_invisible(lexed_args, invisible);
  const TokenStream item = mark_invisible(lexed_item, invisible);
  const Call call{input, &args, &item};
  const uint32_t max_id = static_cast<uint32_t>(table.size());

  const TokenStream out = call_entry(call, args, item);
  std::string diff;
  if (!same(out, call_entry(call, args, item), Compare{true}, diff)) {
    violated(call, "a second call gives other tokens: " + diff, &out);
  }
  if (!spans_known(out, max_id)) violated(call, "an output span is not from the input", &out);
  check_reply(call, out);

  if (is_compile_error(out)) {
    std::string fault = message_fault(*out[7].stream());
    if (!fault.empty()) violated(call, fault, &out);
    return 0;
  }

  // The output is an item: it parses again and prints back unchanged.
  try {
    kestrel::AnnotatedItem parsed = kestrel::parse_annotated_item(out);
    TokenStream printed;
    kestrel::print_item(parsed, printed);
    if (!same(out, printed, Compare{true}, diff)) {
      violated(call, "the output does not print back after parsing: " + diff, &out);
    }
  } catch (const kestrel::Error& e) {
    violated(call, "the output does not parse as an item: " + e.message, &out);
  } catch (const kestrel::InternalError& e) {
    violated(call, "internal error parsing the output: " + e.message, &out);
  }

  // Nothing async is left, so a second application changes nothing.
  const TokenStream again = call_entry(call, args, out);
  if (!same(out, again, Compare{true}, diff)) {
    violated(call, "applying the attribute again changes the output: " + diff, &out);
  }

  if (!invisible) {
    SpanTable table2;
    TokenStream relexed;
    if (!lex_part(to_string(out), table2, relexed)) {
      violated(call, "the printed output does not lex", &out);
    }
    if (!same(out, relexed, Compare{false}, diff)) {
      violated(call, "the printed output lexes to other tokens: " + diff, &out);
    }
  }
  return 0;
}
