// An impl method with fewer type parameters than the trait's is reported
// at the impl's function, with the trait's parameters marked: natively at
// the impl's `(` and the trait's `T`; here at the impl's name (where the
// generated `'kestrel` is declared) and the first generated lifetime, and
// at the trait's name, `T` and first lifetime. Never at the attributes
// alone.
use kestrel::kestrel;

#[kestrel]
pub trait Store {
    async fn get<T>(&self, t: T) -> u8;
}

pub struct Mem;

#[kestrel]
impl Store for Mem {
    async fn get(&self, t: u8) -> u8 {
        t
    }
}
