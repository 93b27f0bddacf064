// Impl lifetimes that differ from the trait's are reported at the impl's
// signature, with the two argument types marked, not at the attribute.
// Without the attribute rustc reports E0308 "lifetime mismatch" at the
// return type `&'a str` and then that `key` does not live for `'a`; with it
// the lifetimes are bounds of the future, so it is E0623 over the signature
// and the same borrow error at the return type.
use kestrel::kestrel;

#[kestrel]
pub trait Store {
    async fn get<'a>(&self, key: &'a str) -> &'a str;
}

pub struct Mem;

#[kestrel]
impl Store for Mem {
    async fn get<'a>(&'a self, key: &str) -> &'a str {
        key
    }
}
