// An impl function written without a body is rewritten like any other, so
// the compiler's own missing-body error points at the rewritten function,
// and no error comes from the macro. Were it left as written, its
// signature would also disagree with the rewritten trait method (E0195).
use kestrel::kestrel;

#[kestrel]
pub trait Store {
    async fn get(&self, key: &str) -> u8;
}

pub struct Mem;

#[kestrel]
impl Store for Mem {
    async fn get(&self, key: &str) -> u8;
}
