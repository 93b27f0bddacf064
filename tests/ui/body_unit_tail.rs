// A function without a return type whose body ends in a value is reported
// at that value, "expected `()`, found `Result<(), _>`", as without the
// attribute. Natively there is no further help; here rustc also offers to
// turn the tail into a `return`, inside the user's body.
use kestrel::kestrel;

#[kestrel]
pub trait Store {
    async fn e(&self) {
        Ok(())
    }
}
