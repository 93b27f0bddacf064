// An inherent impl block is not a trait impl: the attribute rejects it and
// nothing is expanded.
pub struct Mem;

#[kestrel]
impl Mem {
    async fn get(&self) -> u8 {
        self.0
    }
}
