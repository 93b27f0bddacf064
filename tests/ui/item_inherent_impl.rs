// An impl block without a trait is rejected at the attribute.
use kestrel::kestrel;

pub struct Store;

#[kestrel]
impl Store {
    async fn get(&self) -> u8 {
        1
    }
}
