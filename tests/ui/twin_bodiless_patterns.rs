// A trait method without a body takes no patterns but plain names and `_`:
// rustc refuses the others (E0642, and the lint `patterns_in_fns_without_body`
// for `mut x` and `mut self`). The attribute leaves them as written, so the
// same errors come at the same patterns.
#![allow(dead_code)]

pub struct Wrap(u8);

#[cfg_attr(kestrel, kestrel::kestrel)]
trait Patterns {
    async fn tuple(&self, (a, b): (u8, u8));
    async fn by_ref(&self, ref k: u8);
    async fn by_mut(&self, mut k: u8);
    async fn by_ref_mut(&self, ref mut k: String);
    async fn binding(&self, k @ 1..=2: u8);
    async fn deref(&self, &k: &u8);
    async fn tuple_struct(&self, Wrap(w): Wrap);
    async fn mut_self(mut self);
    async fn mut_typed_self(mut self: Box<Self>);
    async fn allowed(&self, _: u8, plain: u8, r#raw: u8);
}
