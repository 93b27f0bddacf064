// The pat grammar area: node types, parsing, printing.
// Included through syntax/tree.hpp; include other area headers here only
// for nodes held by value.
#pragma once

#include "syntax/cursor.hpp"
#include "syntax/fwd.hpp"
#include "syntax/printer.hpp"
#include "syntax/tokens.hpp"
