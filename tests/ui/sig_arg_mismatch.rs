// An argument type that differs from the trait's is reported at the
// argument, with the trait's type noted, exactly as without the attribute
// (E0053 at `u16`, the same note and the same suggestion).
use kestrel::kestrel;

#[kestrel]
pub trait Store {
    async fn put(&self, key: &str, value: u8);
}

pub struct Mem;

#[kestrel]
impl Store for Mem {
    async fn put(&self, key: &str, value: u16) {
        let _ = (key, value);
    }
}
