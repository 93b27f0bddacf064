use kestrel::kestrel;

#[kestrel(?Sync)]
pub trait Store {
    fn get(&self) -> u8;
}
