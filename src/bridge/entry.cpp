// The entry function of the attribute, its item step and the compile-error
// form of an Error.
#include "bridge/entry.hpp"

#include <cstdio>

#include "rewrite/annotated_item.hpp"
#include "rewrite/args.hpp"
#include "rewrite/expand.hpp"
#include "syntax/tree.hpp"

namespace kestrel {

// call: args item; the argument is parsed first, so a bad argument is the
// only error reported and the item is never looked at.
tok::TokenStream kestrel(const tok::TokenStream& args, const tok::TokenStream& item,
                         const syntax::ParseLimits& limits) {
  try {
    Args parsed = parse_args(args);
    return expand_item(item, parsed.local, limits);
  } catch (const Error& err) {
    return error_to_tokens(err);
  }
}

tok::TokenStream expand_item(const tok::TokenStream& item, bool local,
                             const syntax::ParseLimits& limits) {
  AnnotatedItem parsed = parse_annotated_item(item, limits);
  expand(parsed, local);
  tok::TokenStream out;
  out.reserve(item.size());
  print_item(parsed, out);
  return out;
}

std::string string_literal(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (u < 0x20 || u == 0x7f) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", u);
          out += buf;
        } else {
          out += c;  // printable ASCII, or a byte of a UTF-8 sequence
        }
    }
  }
  out += '"';
  return out;
}

// ::core::compile_error! { "message" }, the path at the start of the error's
// range and the braced literal at its end. Both resolve at the call site,
// located at the error's tokens: a user's token carries the user's edition,
// and in a 2015 crate `::core` at that token would look for `core` in the
// crate root and report that instead of the message.
tok::TokenStream error_to_tokens(const Error& err) {
  using tok::Spacing;
  using tok::TokenTree;
  const tok::Span at = err.start.call_site_at();
  const tok::Span end = err.end.call_site_at();
  std::vector<TokenTree> trees;
  trees.reserve(8);
  trees.push_back(TokenTree::punct(':', Spacing::Joint, at));
  trees.push_back(TokenTree::punct(':', Spacing::Alone, at));
  trees.push_back(TokenTree::ident("core", at));
  trees.push_back(TokenTree::punct(':', Spacing::Joint, at));
  trees.push_back(TokenTree::punct(':', Spacing::Alone, at));
  trees.push_back(TokenTree::ident("compile_error", at));
  trees.push_back(TokenTree::punct('!', Spacing::Alone, at));
  tok::TokenStream message;
  message.push(TokenTree::literal(string_literal(err.message), end));
  trees.push_back(TokenTree::group(tok::Delim::Brace, std::move(message), end));
  return tok::TokenStream(std::move(trees));
}

}  // namespace kestrel
