// The whole Rust syntax tree: include this header, not the area headers.
// The area headers refer to each other's nodes through P<T> and are only
// complete together.
#pragma once

#include "syntax/tokens.hpp"
#include "syntax/fwd.hpp"
#include "syntax/cursor.hpp"
#include "syntax/printer.hpp"
#include "syntax/visit.hpp"

#include "syntax/attr.hpp"
#include "syntax/path.hpp"
#include "syntax/generics.hpp"
#include "syntax/ty.hpp"
#include "syntax/pat.hpp"
#include "syntax/expr.hpp"
#include "syntax/stmt.hpp"
#include "syntax/item.hpp"
