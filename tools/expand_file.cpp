#include "expand_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "bridge/expand_call.hpp"
#include "base/error.hpp"
#include "token/lexer.hpp"
#include "pretty.hpp"
#include "token/print.hpp"
#include "token/source_map.hpp"

namespace kestrel::tools {
namespace {

using tok::Delim;
using tok::Span;
using tok::TokenStream;
using tok::TokenTree;

// An item whose output carries #[kestrel] again is expanded again, as the
// compiler would; this bounds that chain.
constexpr int kMaxRescans = 32;

// The arguments of an attribute's contents (the tokens inside `#[...]`)
// when it is one of ours:
//   attr: ('kestrel' | 'kestrel' '::' 'kestrel') delimited-group?
std::optional<TokenStream> kestrel_args(const TokenStream& attr) {
  if (attr.empty() || !attr[0].is_keyword("kestrel")) return std::nullopt;
  size_t i = 1;
  if (attr.size() >= 4 && attr[1].is_punct(':') && attr[1].spacing == tok::Spacing::Joint &&
      attr[2].is_punct(':') && attr[3].is_keyword("kestrel")) {
    i = 4;
  }
  if (i == attr.size()) return TokenStream();
  if (i + 1 == attr.size() && attr[i].is_group() && attr[i].delim != Delim::None) {
    return *attr[i].stream();
  }
  return std::nullopt;
}

// The names an annotated item answers to for --only: a trait's name; an
// impl's trait and the type it is for, each the last identifier of its path
// outside generic arguments (`impl<T> a::Store<T> for b::Mem<T>`: Store and
// Mem).
std::vector<std::string> item_names(const TokenStream& item) {
  std::vector<std::string> names;
  size_t i = 0;
  const size_t n = item.size();
  while (i < n && !item[i].is_keyword("trait") && !item[i].is_keyword("impl")) ++i;
  if (i + 1 < n && item[i].is_keyword("trait")) {
    if (item[i + 1].is_ident()) names.push_back(item[i + 1].text());
    return names;
  }
  // impl generics? (path 'for')? type: the last identifier of each at
  // angle depth zero; `>` after `-` is an arrow, not a closing angle.
  int depth = 0;
  const TokenTree* last = nullptr;
  for (++i; i < n; ++i) {
    const TokenTree& t = item[i];
    if (t.is_punct('<')) {
      ++depth;
    } else if (t.is_punct('>') && !(i > 0 && item[i - 1].is_punct('-'))) {
      --depth;
    } else if (depth == 0 && t.is_keyword("for")) {
      if (last) names.push_back(last->text());
      last = nullptr;
    } else if (depth == 0 && (t.is_keyword("where") || t.is_group(Delim::Brace))) {
      break;
    } else if (depth == 0 && t.is_ident() && !t.is_keyword("dyn") && !t.is_keyword("mut")) {
      last = &t;
    }
  }
  if (last) names.push_back(last->text());
  return names;
}

class Expander {
 public:
  // With `only`, the expansions of the user's items named so are also
  // appended to `selected`.
  Expander(const tok::SpanTable& table, std::vector<Diagnostic>& errors,
           const std::string* only = nullptr, TokenStream* selected = nullptr)
      : table_(table), errors_(errors), only_(only), selected_(selected) {}

  // items: (outer-attribute* item | 'mod' IDENT '{' items '}' | token)*
  TokenStream stream(const TokenStream& ts, int rescans) {
    TokenStream out;
    out.reserve(ts.size());
    size_t i = 0;
    const size_t n = ts.size();
    while (i < n) {
      if (is_outer_attr(ts, i)) {
        size_t attrs_end = i;
        std::optional<size_t> ours;
        std::optional<TokenStream> args;
        while (is_outer_attr(ts, attrs_end)) {
          if (!ours) {
            args = kestrel_args(*ts[attrs_end + 1].stream());
            if (args) ours = attrs_end;
          }
          attrs_end += 2;
        }
        if (!ours) {
          for (; i < attrs_end; ++i) out.push(ts[i]);
          continue;
        }
        size_t item_end = find_item_end(ts, attrs_end);
        TokenStream item;
        item.reserve(item_end - i);
        for (size_t k = i; k < item_end; ++k) {
          if (k == *ours || k == *ours + 1) continue;
          item.push(ts[k]);
        }
        expand_one(*args, item, ts[*ours].span, rescans, out);
        i = item_end;
        continue;
      }
      if (ts[i].is_keyword("mod") && i + 2 < n && ts[i + 1].is_ident() &&
          ts[i + 2].is_group(Delim::Brace)) {
        const TokenTree& body = ts[i + 2];
        out.push(ts[i]);
        out.push(ts[i + 1]);
        auto inner = make_stream(stream(*body.stream(), rescans));
        out.push(
            TokenTree::group(Delim::Brace, std::move(inner), body.span, body.open(), body.close()));
        i += 3;
        continue;
      }
      out.push(ts[i]);
      ++i;
    }
    return out;
  }

 private:
  static bool is_outer_attr(const TokenStream& ts, size_t i) {
    return i + 1 < ts.size() && ts[i].is_punct('#') && ts[i + 1].is_group(Delim::Bracket);
  }

  // The item runs to its first top-level `;` or brace group, inclusive.
  static size_t find_item_end(const TokenStream& ts, size_t from) {
    for (size_t i = from; i < ts.size(); ++i) {
      if (ts[i].is_punct(';') || ts[i].is_group(Delim::Brace)) return i + 1;
    }
    return ts.size();
  }

  void expand_one(const TokenStream& args, const TokenStream& item, Span hash, int rescans,
                  TokenStream& out) {
    try {
      TokenStream result = expand_call(args, item);
      if (rescans >= kMaxRescans) {
        errors_.push_back({position(hash, hash), "#[kestrel] expands to itself too many times"});
        return;
      }
      TokenStream expanded = stream(result, rescans + 1);
      if (only_ && rescans == 0) {
        std::vector<std::string> names = item_names(item);
        if (std::find(names.begin(), names.end(), *only_) != names.end()) {
          selected_->append(expanded);
        }
      }
      out.append(std::move(expanded));
    } catch (const Error& e) {
      errors_.push_back({position(e.start, hash), e.message});
    }
  }

  // Where a span starts; the call site, which has no position of its own,
  // is the `#` of the attribute.
  tok::SourceLoc position(Span span, Span call_site) const {
    tok::SourceLoc loc = table_.range(span).start;
    if (loc.line == 0) loc = table_.range(call_site).start;
    return loc;
  }

  const tok::SpanTable& table_;
  std::vector<Diagnostic>& errors_;
  const std::string* only_;
  TokenStream* selected_;
};

}  // namespace

bool read_source(const std::string& path, std::string& text, std::string& error) {
  const bool use_stdin = path == "-";
  std::FILE* f = use_stdin ? stdin : std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    error = "kestrel-expand: cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  text.clear();
  char buf[65536];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
  const bool failed = std::ferror(f) != 0;
  const int saved = errno;
  if (!use_stdin) std::fclose(f);
  if (failed) {
    error = "kestrel-expand: cannot read " + (use_stdin ? std::string("standard input") : path) +
            ": " + std::strerror(saved);
    return false;
  }
  return true;
}

Expansion expand_source(std::string_view src, const std::string* only) {
  Expansion result;
  tok::SpanTable table;
  TokenStream tokens;
  tok::LexError err;
  if (!tok::lex(src, table, tokens, err)) {
    result.errors.push_back({err.loc, err.message});
    return result;
  }
  TokenStream selected;
  Expander expander(table, result.errors, only, &selected);
  TokenStream expanded = expander.stream(tokens, 0);
  if (!result.errors.empty()) return result;
  result.found = !only || !selected.empty();
  result.output = pretty(only ? selected : expanded);
  return result;
}

namespace {

// Whether `s` is exactly one UTF-8 encoded code point.
bool one_code_point(std::string_view s) {
  const auto b = static_cast<unsigned char>(s[0]);
  const size_t n = b < 0x80           ? 1
                   : (b >> 5) == 0x6  ? 2
                   : (b >> 4) == 0xE  ? 3
                   : (b >> 3) == 0x1E ? 4
                                      : 0;
  return n == s.size();
}

}  // namespace

std::string format_diagnostic(const std::string& name, std::string_view src, const Diagnostic& d) {
  std::string out = name + ":" + std::to_string(d.at.line) + ":" + std::to_string(d.at.column) +
                    ": " + d.message + "\n";
  if (d.at.line == 0) return out;
  // The line, as the lexer counts lines: ended by a line feed.
  size_t start = 0;
  for (uint32_t line = 1; line < d.at.line; ++line) {
    start = src.find('\n', start);
    if (start == std::string_view::npos) return out;
    ++start;
  }
  size_t end = src.find('\n', start);
  std::string_view text = src.substr(start, end == std::string_view::npos ? end : end - start);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  // Both lines are indented alike, and the caret line copies the tabs in
  // front of the column, so that the caret lines up wherever tabs stop. A
  // column is what the lexer counts as one: a byte that does not continue
  // a UTF-8 sequence, with the bytes that do; one that is not a whole code
  // point shows as U+FFFD.
  std::string shown = "  ", caret = "  ";
  uint32_t column = 1;
  while (!text.empty()) {
    size_t n = 1;
    while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) ++n;
    const std::string_view unit = text.substr(0, n);
    if (column < d.at.column) caret += unit[0] == '\t' ? '\t' : ' ';
    if (!one_code_point(unit)) {
      shown += "\xEF\xBF\xBD";
    } else if (static_cast<unsigned char>(unit[0]) < 0x20 && unit[0] != '\t') {
      shown += ' ';  // other control characters would move the cursor
    } else {
      shown += unit;
    }
    text.remove_prefix(n);
    ++column;
  }
  return out + shown + "\n" + caret + "^\n";
}

namespace {

int expand_file(const std::string& path, const std::string* only) {
  std::string text, error;
  if (!read_source(path, text, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  Expansion result;
  try {
    result = expand_source(text, only);
  } catch (const InternalError& e) {
    std::fprintf(stderr, "kestrel-expand: internal error: %s\n", e.message.c_str());
    return 1;
  }
  if (!result.errors.empty()) {
    const std::string name = path == "-" ? "<stdin>" : path;
    for (const Diagnostic& d : result.errors) {
      std::fputs(format_diagnostic(name, text, d).c_str(), stderr);
    }
    return 1;
  }
  if (!result.found) {
    std::fprintf(stderr, "kestrel-expand: %s has no #[kestrel] item named %s\n",
                 path == "-" ? "standard input" : path.c_str(), only->c_str());
    return 1;
  }
  std::fwrite(result.output.data(), 1, result.output.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int run_expand(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr,
                 "kestrel-expand: expected one FILE (or - for standard input); see --help\n");
    return 2;
  }
  return expand_file(args[0], nullptr);
}

int run_only(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "kestrel-expand: expected --only NAME FILE; see --help\n");
    return 2;
  }
  return expand_file(args[1], &args[0]);
}

}  // namespace kestrel::tools
