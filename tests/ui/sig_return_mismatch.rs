// An impl whose return type differs from the trait's is reported at the
// impl's return type, or at the closing parenthesis of its inputs when it
// declares none, and the trait's type is noted at its own text: never at
// the attributes. Without the attribute (native async fn in traits) rustc
// reports E0271 at the same places, "expected `Option<String>`, found
// `String`" and "expected `usize`, found `()`". Here the signatures
// themselves differ, so it is E0053, and rustc's suggestion spells out the
// future type in place of the user's return type (or parenthesis): an edit
// of the user's text that does not fix it, where natively there is none.
use kestrel::kestrel;

#[kestrel]
pub trait Store {
    async fn get(&self, key: &str) -> Option<String>;
    async fn len(&self) -> usize;
}

pub struct Mem;

#[kestrel]
impl Store for Mem {
    async fn get(&self, key: &str) -> String {
        key.to_string()
    }

    async fn len(&self) {}
}
