// Structural clones: the copy prints and dumps as the original, shares no
// node with it, and a rewrite of the copy leaves the original as it was.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/syntax_dump.hpp"
#include "support/syntax_testing.hpp"

namespace kestrel::syntax {
namespace {

// The address of every node a read-only walk reaches.
class NodeAddresses : public Visit {
 public:
  std::set<const void*> seen;

#define KESTREL_NODE(Type, name)                 \
  void visit_##name(const Type& node) override { \
    seen.insert(&node);                          \
    walk_##name(*this, node);                    \
  }
#include "syntax/nodes.def"
};

std::set<const void*> addresses(const Item& item) {
  NodeAddresses a;
  a.visit_item(item);
  return a.seen;
}

// Replaces every type in the tree by `_`.
class EveryTypeInferred : public VisitMut {
 public:
  void visit_type(P<Type>& slot) override { slot = make_node<TypeInfer>(); }
};

// Each case holds child pointers of every kind that is not a sum (a
// function's block, a trait method's default body, `let ... else`'s block,
// a method call's turbofish, a path's generic arguments, parenthesized
// arguments, an associated type's generics, a const pattern's block, a
// struct pattern's rest), besides sums at every level.
const char* const kItems[] = {
    "impl<T: Clone> Tr for S<T> where T: Send {"
    "  async fn f(&self, (a, b): (u8, u16), x: impl Fn(u8) -> u8) -> Vec<T> {"
    "    let Some(v) = a.checked_add(1) else { return vec![]; };"
    "    let w = x.iter().map::<u8, _>(|y| y + 1).collect::<Vec<_>>();"
    "    match v { S { a, .. } => a, const { 1 } => 2, _ => { loop { break 3; } } }"
    "  }"
    "}",
    "trait Tr { type A<'a>: Iterator<Item = &'a u8> where Self: 'a;"
    "  fn g<F: FnOnce(u8) -> u8>(f: F) -> <Self as Tr>::A<'static> { async move { f(1) }; todo!() }"
    "}",
    "fn h(x: [u8; 4]) -> Box<dyn Fn(&u8) -> bool + Send> { if let [a, ..] = x { Box::new(move |b| "
    "*b == a) } else { unimplemented!() } }",
};

TEST(Clone, CopiesEveryNodeAndPrintsAlike) {
  for (const char* text : kItems) {
    SCOPED_TRACE(text);
    const TokenStream ts = tok::lex_at(text, Span{3});
    const P<Item> original =
        parse_all(ts, Span::call_site(), [](Cursor& c) { return parse_item(c); });
    const std::string printed = testing::text(to_tokens(*original));
    const std::string dumped = dump(original);

    const P<Item> copy = clone(original);
    EXPECT_EQ(testing::text(to_tokens(*copy)), printed);
    EXPECT_EQ(dump(copy), dumped);

    const std::set<const void*> mine = addresses(*original);
    for (const void* node : addresses(*copy)) EXPECT_EQ(mine.count(node), 0u) << "a shared node";

    P<Item> rewritten = copy;
    EveryTypeInferred().visit_item(rewritten);
    EXPECT_NE(testing::text(to_tokens(*rewritten)), printed);
    EXPECT_EQ(testing::text(to_tokens(*original)), printed);
    EXPECT_EQ(dump(original), dumped);
  }
}

TEST(Clone, OfNullIsNull) { EXPECT_EQ(clone(P<Type>()), nullptr); }

}  // namespace
}  // namespace kestrel::syntax
