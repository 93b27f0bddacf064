// The tree dump tells apart trees that print alike, and writes one node per
// line with its leaf text.
#include <gtest/gtest.h>

#include <string>

#include "support/syntax_dump.hpp"
#include "support/syntax_testing.hpp"

namespace kestrel::syntax {
namespace {

P<Expr> dump_expr_of(Cursor& c) { return parse_expr(c); }
P<Type> dump_type_of(Cursor& c) { return parse_type(c); }
P<Item> dump_item_of(Cursor& c) { return parse_item(c); }

// The printed text (invisible groups left out, as the compiler reads them)
// and the dump of `outer` parsed with `parse`, every `$` in it
// replaced by an invisible group holding `inner` (none when `inner` is null).
struct Parsed {
  std::string text;
  std::string dump;
};

template <class F>
Parsed parse_fragment(const char* outer, const char* inner, F&& parse) {
  TokenStream ts = inner ? testing::fragment_in(outer, inner) : tok::lex_at(outer, Span{3});
  auto node = parse_all(ts, Span::call_site(), parse);
  std::string text = testing::without_spaces(testing::text_with_groups(to_tokens(node)));
  for (const char* mark : {"«", "»"}) {
    for (size_t at; (at = text.find(mark)) != std::string::npos;)
      text.erase(at, std::string(mark).size());
  }
  return {text, dump(node)};
}

TEST(Dump, TellsApartTreesThatPrintAlike) {
  enum class Area { Expr, Type };
  struct Case {
    Area area;
    const char* outer;
    const char* inner;            // the invisible group's content, or null
    const char* plain;            // the same text without a group
    const char* only_in_grouped;  // a dump line the grouped tree has and the plain one lacks
  };
  const Case cases[] = {
      // `$e * c` with $e = `a + b` multiplies the sum: the group prints in
      // parentheses at its spans, like a written `(a + b) * c`.
      {Area::Expr, "$ * c", "a + b", "(a + b) * c", "expr_group"},
      {Area::Expr, "$ . len()", "a + b", "(a + b) . len()", "expr_group"},
      // A group that needs no parentheses prints as its tokens alone.
      {Area::Expr, "$ + c", "a * b", "a * b + c", "expr_group"},
      // `&$t` with $t = `dyn A + B` prints in parentheses at the group's
      // spans, like a written `&(dyn A + B)`, but holds a group, not a paren.
      {Area::Type, "&$", "dyn A + B", "&(dyn A + B)", "type_group"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.outer) + " / " + c.inner);
    Parsed grouped, plain;
    if (c.area == Area::Expr) {
      grouped = parse_fragment(c.outer, c.inner, dump_expr_of);
      plain = parse_fragment(c.plain, nullptr, dump_expr_of);
    } else {
      grouped = parse_fragment(c.outer, c.inner, dump_type_of);
      plain = parse_fragment(c.plain, nullptr, dump_type_of);
    }
    EXPECT_EQ(grouped.text, plain.text);
    EXPECT_NE(grouped.dump, plain.dump);
    EXPECT_NE(grouped.dump.find(c.only_in_grouped), std::string::npos) << grouped.dump;
    EXPECT_EQ(plain.dump.find(c.only_in_grouped), std::string::npos) << plain.dump;
  }
}

TEST(Dump, WritesOneNodePerLineIndentedByDepth) {
  Parsed item =
      parse_fragment("pub fn f<'a>(x: &'a u8) -> i32 { -(*x as i32) + 1 }", nullptr, dump_item_of);
  EXPECT_EQ(item.dump, R"(item_fn
  visibility
  signature
    ident f
    generics
      lifetime_param
        lifetime
          ident a
    fn_arg_typed
      pat_ident
        ident x
      type_reference &
        lifetime
          ident a
        type_path
          path
            path_segment
              ident u8
              path_arguments
    return_type
      type_path
        path
          path_segment
            ident i32
            path_arguments
  block
    stmt_expr
      expr_binary +
        expr_unary -
          expr_paren
            expr_cast as
              expr_unary *
                expr_path
                  path
                    path_segment
                      ident x
                      path_arguments
              type_path
                path
                  path_segment
                    ident i32
                    path_arguments
        expr_lit
          lit 1
)");
}

}  // namespace
}  // namespace kestrel::syntax
