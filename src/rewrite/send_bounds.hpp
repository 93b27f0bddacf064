// The bounds `Send` and `Sync` that a rewritten trait method may require of
// `Self`, how they print, and whether a supertrait list already states one.
#pragma once

#include "syntax/fwd.hpp"
#include "syntax/tokens.hpp"
#include "token/token.hpp"

namespace kestrel {

enum class InferredBound { Send, Sync };

// "Send" or "Sync".
const char* as_str(InferredBound b);

// True when the identifier is spelled like the bound (a raw identifier never
// is).
bool operator==(const syntax::Ident& id, InferredBound b);
inline bool operator==(InferredBound b, const syntax::Ident& id) { return id == b; }

// Appends `::core::marker::Send` (or `Sync`), every token at the call site.
void print_bound(tok::TokenStream& out, InferredBound b);

// True when some trait bound of the list names `b`, either as the bare
// identifier or as `std::marker::X` / `core::marker::X` (with or without a
// leading `::`). Lifetimes and other bound kinds never match.
bool has_bound(const syntax::Punctuated<syntax::P<syntax::TypeParamBound>>& supertraits,
               InferredBound b);

}  // namespace kestrel
