/*
 * Expands shorthands in an expected text by plain substitution on one string: the boxed futures
 * first, then the two lint attributes. Text without a shorthand comes back unchanged.
 */
#include "support/rewrite_testing.hpp"

namespace kestrel {
namespace {

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
}

// Replaces every `name(inner)` by the future type around `inner`.
void expand_future(std::string& text, const std::string& name, bool local) {
  // The search starts over at the beginning after each replacement, so in `BOX(BOX(u8))` the outer
  // call goes first and the copied inner one is found next. The loop ends because the replacement
  // spells `Box<`, not `BOX(`.
  for (size_t at; (at = text.find(name + "(")) != std::string::npos;) {
    const size_t open = at + name.size() + 1;
    size_t close = open;
    // Depth counts the parenthesis already passed, so the tuple's own `)` in `BOX((A, B))` does
    // not end the search.
    for (int depth = 1; close < text.size(); ++close) {
      if (text[close] == '(') ++depth;
      if (text[close] == ')' && --depth == 0) break;
    }
    const std::string inner = text.substr(open, close - open);
    const std::string fut = "::core::pin::Pin<Box<dyn ::core::future::Future<Output = " + inner +
                            ">" + (local ? "" : " + ::core::marker::Send") + " + 'kestrel>>";
    text.replace(at, close + 1 - at, fut);
  }
}

}  // namespace

std::string expand_shorthands(std::string text) {
  // LBOX must go first: `LBOX(u8)` contains `BOX(`, and the other order would leave a stray `L`
  // before a Send future.
  expand_future(text, "LBOX", true);
  expand_future(text, "BOX", false);
  replace_all(text, "LINTS10",
              "#[allow(elided_named_lifetimes, clippy::async_yields_async, "
              "clippy::diverging_sub_expression, clippy::let_unit_value, "
              "clippy::needless_arbitrary_self_type, clippy::no_effect_underscore_binding, "
              "clippy::shadow_same, clippy::type_complexity, clippy::type_repetition_in_bounds, "
              "clippy::used_underscore_binding)]");
  replace_all(text, "LINTS3",
              "#[allow(elided_named_lifetimes, clippy::type_complexity, "
              "clippy::type_repetition_in_bounds)]");
  return text;
}

}  // namespace kestrel
