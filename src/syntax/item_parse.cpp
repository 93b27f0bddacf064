// Items, signatures and members: parsing.
#include "syntax/tree.hpp"

namespace kestrel::syntax {

Receiver* Signature::receiver() {
  if (inputs.empty()) return nullptr;
  return node_as<Receiver>(*inputs[0]);
}
const Receiver* Signature::receiver() const {
  if (inputs.empty()) return nullptr;
  return node_as<Receiver>(*inputs[0]);
}

File parse_file(Cursor&) { throw InternalError{"not implemented: parse_file"}; }
P<Item> parse_item(Cursor&) { throw InternalError{"not implemented: parse_item"}; }
P<Item> parse_item_with_attrs(Cursor&, std::vector<Attribute>) {
  throw InternalError{"not implemented: parse_item_with_attrs"};
}
P<ItemTrait> parse_item_trait(Cursor&) { throw InternalError{"not implemented: parse_item_trait"}; }
P<ItemImpl> parse_item_impl(Cursor&) { throw InternalError{"not implemented: parse_item_impl"}; }
P<TraitItem> parse_trait_item(Cursor&) { throw InternalError{"not implemented: parse_trait_item"}; }
P<ImplItem> parse_impl_item(Cursor&) { throw InternalError{"not implemented: parse_impl_item"}; }
P<ForeignItem> parse_foreign_item(Cursor&) {
  throw InternalError{"not implemented: parse_foreign_item"};
}
Signature parse_signature(Cursor&) { throw InternalError{"not implemented: parse_signature"}; }
P<UseTree> parse_use_tree(Cursor&) { throw InternalError{"not implemented: parse_use_tree"}; }

}  // namespace kestrel::syntax
