// A `return` of the wrong type is reported at its value, and the note on
// where the return type comes from points at the declared `-> u8`. Native
// async fn in traits labels the same `u8` "expected `u8` because of return
// type".
use kestrel::kestrel;

#[kestrel]
pub trait Store {
    async fn get(&self, key: &str) -> u8 {
        if key.is_empty() {
            return "none";
        }
        1
    }
}
