// edition:2015
// Must compile: in a 2015 crate a trait and an impl without `async fn`
// (which 2015 does not have) come through the attribute as written, default
// bodies, generics and `Self` included.
extern crate kestrel;
use kestrel::kestrel;

#[kestrel]
pub trait Store {
    fn get(&self, key: &str) -> Option<u8>;
    fn get_or(&self, key: &str, or: u8) -> u8 {
        self.get(key).unwrap_or(or)
    }
    fn pair<T: Clone>(&self, t: T) -> (T, T) where Self: Sized {
        (t.clone(), t)
    }
}

pub struct Mem;

#[kestrel]
impl Store for Mem {
    fn get(&self, key: &str) -> Option<u8> {
        if key == "a" { Some(1) } else { None }
    }
}

pub fn use_it(s: &dyn Store) -> u8 {
    s.get_or("b", 7)
}
