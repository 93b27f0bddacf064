// Must compile: every accepted form of the attribute on a trait and an impl.
// If the harness cannot load the macro, this case fails.
use kestrel::kestrel;

#[kestrel]
pub trait Store {
    fn get(&self, key: &str) -> Option<u8>;
}

#[kestrel(?Send)]
pub trait Local {}

pub struct Mem;

#[kestrel]
impl Store for Mem {
    fn get(&self, _key: &str) -> Option<u8> {
        None
    }
}

#[kestrel::kestrel(?Send)]
impl Local for Mem {}
