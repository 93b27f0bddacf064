use kestrel::kestrel;

#[kestrel(Send)]
pub trait Store {
    fn get(&self) -> u8;
}
