// A body without a tail under a non-unit return type is reported at the
// user's braces, as without the attribute: an empty body, and a body that
// ends in a statement (with rustc's hint to remove the semicolon). Native
// async fn in traits reports the same two errors at the same braces.
use kestrel::kestrel;

#[kestrel]
pub trait Store {
    async fn pair(&self) -> (u8, u8) {}

    async fn count(&self) -> usize {
        let n = 1;
        n;
    }
}
