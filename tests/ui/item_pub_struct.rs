// An item that begins with a visibility goes to the trait parser, which
// wants `trait` where `struct` stands.
use kestrel::kestrel;

#[kestrel]
pub struct Store;
