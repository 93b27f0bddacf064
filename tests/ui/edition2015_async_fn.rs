// edition:2015
// A 2015 crate has no `async fn`: rustc rejects each one itself (E0670)
// before the attribute runs. The attribute still rewrites them, and the
// `async move` blocks it generates carry the span of the user's body, whose
// edition is 2015, so each body adds "`async move` blocks are only allowed
// in Rust 2018 or later". Natively only the E0670 errors appear; the extra
// ones would go if the generated `async` resolved at the call site, which
// would also add the macro-expansion note to every error reported at the
// future (such as one that is not `Send`) in 2018 and later crates.
extern crate kestrel;
use kestrel::kestrel;

#[kestrel]
pub trait Store {
    async fn get(&self) -> u8;
    async fn or_one(&self) -> u8 {
        1
    }
}
