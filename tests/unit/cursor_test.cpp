// The keyword test the parser asks of every identifier.
#include <gtest/gtest.h>

#include "syntax/cursor.hpp"

namespace kestrel::syntax {
namespace {

TEST(Keywords, EveryStrictAndReservedKeywordAndNothingElse) {
  const char* keywords[] = {
      "Self",  "abstract", "as",     "async",  "await",  "become",  "box",      "break",
      "const", "continue", "crate",  "do",     "dyn",    "else",    "enum",     "extern",
      "false", "final",    "fn",     "for",    "if",     "impl",    "in",       "let",
      "loop",  "macro",    "match",  "mod",    "move",   "mut",     "override", "priv",
      "pub",   "ref",      "return", "self",   "static", "struct",  "super",    "trait",
      "true",  "try",      "type",   "typeof", "unsafe", "unsized", "use",      "virtual",
      "where", "while",    "yield",
  };
  for (const char* kw : keywords) EXPECT_TRUE(is_keyword(kw)) << kw;
  // Weak keywords, `gen` (reserved from 2024 on), near misses of every
  // length around the keywords', prefixes, other cases, non-ASCII.
  const char* others[] = {
      "gen",
      "union",
      "auto",
      "default",
      "macro_rules",
      "raw",
      "safe",
      "",
      "a",
      "S",
      "selfish",
      "Sel",
      "se",
      "yiel",
      "abstracts",
      "continuez",
      "FN",
      "Fn",
      "self_",
      "_self",
      "mutable",
      "typeofx",
      "\xc3\xa9t\xc3\xa9",
  };
  for (const char* id : others) EXPECT_FALSE(is_keyword(id)) << id;
}

}  // namespace
}  // namespace kestrel::syntax
