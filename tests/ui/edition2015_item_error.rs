// edition:2015
// In a 2015 crate the item parser's error reads as itself, at the token
// where parsing stopped. A path at a user's token resolves in the user's
// edition, where `::core` means a `core` in the crate root, so the error's
// path resolves at the call site instead.
extern crate kestrel;
use kestrel::kestrel;

#[kestrel]
pub struct Store;
