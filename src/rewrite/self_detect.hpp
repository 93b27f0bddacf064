// Read-only questions about a method: does it refer to the implementing type
// (`Self`, or a receiver), does a raw token stream mention `Self` or `fn`,
// and which `mut` binding does an argument pattern hold.
#pragma once

#include <optional>

#include "syntax/fwd.hpp"
#include "syntax/tokens.hpp"
#include "token/token.hpp"

namespace kestrel {

// True when the signature has a receiver or names `Self` anywhere (generics,
// where clause, argument patterns and types, return type, or the tokens of a
// macro invocation in type position that contain no `fn`).
bool has_self_in_sig(const syntax::Signature& sig);

// True when a method body names `Self` through a path or inside the tokens
// of a macro invocation that contain no `fn`. The value keyword `self`, the
// paths of struct literals and struct patterns, and nested items do not
// count.
bool has_self_in_block(const syntax::Block& block);

// True when some identifier of the stream, inside groups too, is `Self`.
bool has_self_in_token_stream(const tok::TokenStream& tokens);

// True when some identifier of the stream, inside groups too, is `fn`.
bool contains_fn(const tok::TokenStream& tokens);

// The `mut` of the last `mut` binding of the pattern in source order (not
// counting bindings inside the subpattern of a `mut` binding), as a fresh
// token at that `mut`'s span; empty when the pattern binds nothing as `mut`.
std::optional<syntax::FixedToken> mut_pat(const syntax::Pat& pat);

}  // namespace kestrel
