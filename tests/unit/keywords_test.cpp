// The keyword test the parser asks of every identifier, and the keyword
// texts the printers use.
#include <gtest/gtest.h>

#include <string>

#include "base/arena.hpp"
#include "syntax/keywords.hpp"

namespace kestrel::syntax {
namespace {

// Every word of the list is a keyword, whose text is the word; near misses,
// weak keywords and other words are not.
TEST(Keywords, EveryStrictAndReservedKeywordAndNothingElse) {
  const char* keywords[] = {
#define KESTREL_KEYWORD(word) word,
#include "syntax/keywords.def"
  };
  for (const char* kw : keywords) {
    EXPECT_TRUE(is_keyword(kw)) << kw;
    EXPECT_EQ(std::string(keyword_text(kw).view()), kw);
  }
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

// Keywords, and the weak ones the printers spell, come from static storage;
// any other word is copied into the arena. Either way the text is the word.
TEST(Keywords, PrintedKeywordsAreStaticOtherWordsAreCopied) {
  Arena arena;
  ArenaScope scope(arena);
  for (const char* word : {"fn", "continue", "Self", "union", "default", "_"}) {
    tok::Text text = keyword_text(word);
    EXPECT_EQ(std::string(text.view()), word);
    EXPECT_EQ(arena.bytes_used(), 0u) << word;
  }
  for (const char* word : {"macro_rules", "unions", "x", "", "gen"}) {
    const size_t before = arena.bytes_used();
    EXPECT_EQ(std::string(keyword_text(word).view()), word);
    EXPECT_GT(arena.bytes_used(), before) << word;
  }
}

}  // namespace
}  // namespace kestrel::syntax
