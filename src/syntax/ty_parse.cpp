// Types: parsing.
#include "syntax/tree.hpp"

namespace kestrel::syntax {

P<Type> parse_type(Cursor&) { throw InternalError{"not implemented: parse_type"}; }

P<Type> parse_type_no_plus(Cursor&) { throw InternalError{"not implemented: parse_type_no_plus"}; }

Abi parse_abi(Cursor&) { throw InternalError{"not implemented: parse_abi"}; }

bool peek_type_start(const Cursor&) { throw InternalError{"not implemented: peek_type_start"}; }

}  // namespace kestrel::syntax
