// Impl lifetimes that differ from the trait's are reported at the impl's
// signature, not at the attribute.
//
// `Store`: the impl ties `self` to the result where the trait ties `key`.
// Without the attribute rustc reports E0308 "lifetime mismatch" at the
// return type `&'a str` and then that `key` does not live for `'a`; with it
// the lifetimes bound the future, so it is E0623 over the signature with
// the two argument types marked, and the same borrow error at `&'a str`.
//
// `Pair`: the impl has a lifetime parameter the trait lacks. Natively only
// the borrow error in the body is reported (the lifetimes are late-bound);
// here their `'kestrel` bounds make them early-bound, so rustc also reports
// E0195 at the two generic lists, its remarks on the bounds and the where
// clause at the end of each signature.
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

#[kestrel]
pub trait Pair {
    async fn first<'a>(&'a self, key: &'a str) -> &'a str;
}

#[kestrel]
impl Pair for Mem {
    async fn first<'a, 'b>(&'a self, key: &'b str) -> &'a str {
        key
    }
}
