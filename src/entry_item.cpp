// The item step of the entry: item parsing and expansion go here.
//
// Until the item parser lands, the item is handed back as it came in, so the
// crate and the tool already work end to end on any item.
#include "entry.hpp"

namespace kestrel {

tok::TokenStream expand_item(const tok::TokenStream& item, bool local) {
  (void)local;
  return item;
}

}  // namespace kestrel
