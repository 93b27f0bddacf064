// Leaf pieces that syntax nodes keep: keyword and punctuation tokens,
// identifiers, lifetimes, literals, delimiter spans and separated lists.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/list.hpp"
#include "token/token.hpp"

namespace kestrel::syntax {

using kestrel::List;
using tok::Delim;
using tok::Span;
using tok::Text;
using tok::TokenStream;
using tok::TokenTree;

// A keyword or punctuation token that a node keeps. Punctuation of several
// characters (`::`, `->`, `..=`) keeps the span of each character; a keyword
// uses spans[0]. Which text it stands for is known from the field it sits in.
struct FixedToken {
  std::array<Span, 3> spans{};

  Span span() const { return spans[0]; }
  static FixedToken at(Span s) { return FixedToken{{s, s, s}}; }
};

struct Ident {
  Text text;  // without the r# of a raw identifier
  Span span;
  bool raw = false;

  Ident() = default;
  Ident(Text t, Span s, bool r = false) : text(t), span(s), raw(r) {}
  // Copies `t` into the current arena.
  Ident(std::string_view t, Span s, bool r = false) : text(Text::copy(t)), span(s), raw(r) {}
  Ident(const char* t, Span s, bool r = false) : Ident(std::string_view(t), s, r) {}
  Ident(const std::string& t, Span s, bool r = false) : Ident(std::string_view(t), s, r) {}
  // Exactly the non-raw identifier `s`; a literal is compared without
  // measuring it first.
  bool is(std::string_view s) const { return !raw && text == s; }
  template <size_t N>
  bool is(const char (&s)[N]) const {
    return !raw && text.size() == N - 1 && std::memcmp(text.data(), s, N - 1) == 0;
  }
};

// `'name`: an apostrophe joined to an identifier.
struct Lifetime {
  Span apostrophe;
  Ident ident;

  Lifetime() = default;
  Lifetime(Span apos, Ident id) : apostrophe(apos), ident(std::move(id)) {}
  // A lifetime whose apostrophe and name both carry `span`.
  static Lifetime at(std::string name, Span span) {
    return Lifetime(span, Ident(std::move(name), span));
  }
  Span span() const { return apostrophe; }
};

struct Lit {
  Text text;  // source text, suffix included
  Span span;
};

// The spans of a delimited group kept by a node: whole, open and close.
struct Delimited {
  Span span, open, close;
  static Delimited at(Span s) { return Delimited{s, s, s}; }
};

// A sequence of T separated by punctuation (`,` or `+`), with an optional
// trailing separator. seps[i] follows items[i]; seps.size() is items.size()
// with a trailing separator and items.size() - 1 (or 0) without.
template <class T>
struct Punctuated {
  List<T> items;
  List<FixedToken> seps;

  bool empty() const { return items.empty(); }
  size_t size() const { return items.size(); }
  bool trailing() const { return !items.empty() && seps.size() == items.size(); }

  // Appends an item; when the list does not end in a separator, a new one
  // at `sep_span` goes between the old last item and the new one.
  void push(T item, Span sep_span = Span::call_site()) {
    if (!items.empty() && seps.size() < items.size()) seps.push_back(FixedToken::at(sep_span));
    items.push_back(std::move(item));
  }
  // Room for `n` items and the separators between them, so that building a
  // list of known length grows neither array: the two alternate, so neither
  // is ever the arena's last block, which a growing array could extend.
  void reserve(size_t n) {
    items.reserve(n);
    if (n > 1) seps.reserve(n - 1);
  }
  // Appends an item followed by an explicit separator.
  void push_with_sep(T item, FixedToken sep) {
    push(std::move(item), sep.span());
    seps.push_back(sep);
  }
  // Inserts an item at the front, followed by a separator `sep`.
  void push_front(T item, FixedToken sep) {
    if (items.empty()) {
      items.push_back(std::move(item));
      return;
    }
    items.insert(items.begin(), std::move(item));
    seps.insert(seps.begin(), sep);
  }

  auto begin() { return items.begin(); }
  auto end() { return items.end(); }
  auto begin() const { return items.begin(); }
  auto end() const { return items.end(); }
  T& operator[](size_t i) { return items[i]; }
  const T& operator[](size_t i) const { return items[i]; }
};

// The variant `T` of a sum node (Type, Expr, Pat, ...) when `b` is one, else
// nullptr. Every variant declares `static constexpr Kind KIND`.
template <class T, class B>
T* node_as(B& b) {
  return b.kind == T::KIND ? static_cast<T*>(&b) : nullptr;
}
template <class T, class B>
const T* node_as(const B& b) {
  return b.kind == T::KIND ? static_cast<const T*>(&b) : nullptr;
}

}  // namespace kestrel::syntax
