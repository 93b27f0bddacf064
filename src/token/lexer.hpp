// The Rust lexer: source text to token trees.
//
// It produces tokens the way the compiler hands them to a procedural macro:
// multi-character operators as single-character punctuation with joint
// spacing, lifetimes as a joint `'` followed by an identifier, literals with
// their exact source text (suffix included), doc comments as `#[doc = "..."]`
// attributes, and delimited groups. Comments and whitespace are dropped.
#pragma once

#include <string>
#include <string_view>

#include "token/source_map.hpp"
#include "token/token.hpp"

namespace kestrel::tok {

struct LexError {
  std::string message;  // lowercase, no trailing period
  SourceLoc loc;        // where the offending token or character starts
};

// Lexes a source file or fragment. A leading byte order mark and a leading
// `#!` line that does not start an inner attribute are skipped. Every token
// gets a span recorded in `table` (a group records its open delimiter, its
// close delimiter and then the whole group). On success `out` holds the
// tokens; on failure `err` describes the first error and `out` is empty.
bool lex(std::string_view src, SpanTable& table, TokenStream& out, LexError& err);

// Lexes template text written by kestrel itself, giving every token (and
// both delimiters of every group) the span `span`. Throws
// kestrel::InternalError on a lexing error.
TokenStream lex_at(std::string_view src, Span span = Span::call_site());

}  // namespace kestrel::tok
