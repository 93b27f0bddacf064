use kestrel::kestrel;

#[kestrel(send = false)]
pub trait Store {
    fn get(&self) -> u8;
}
