// `deny` and `forbid` on arguments: the errors of native async fn, once
// each, at the argument.
#![allow(dead_code)]

pub struct S;

#[cfg_attr(kestrel, kestrel::kestrel)]
trait Denied {
    async fn unused(&self, #[deny(unused_variables)] reason: String) {}
    async fn snake(&self, #[deny(non_snake_case)] Reason: String) -> usize {
        Reason.len()
    }
    async fn pattern(&self, x: (u8, u8));
    async fn bound(&self, x: (String, u8)) -> usize;
}

#[cfg_attr(kestrel, kestrel::kestrel)]
impl Denied for S {
    async fn pattern(&self, #[forbid(unused_variables)] (a, b): (u8, u8)) {
        let _ = a;
    }

    async fn bound(&self, #[forbid(non_snake_case)] Reason @ (_, n): (String, u8)) -> usize {
        Reason.0.len() + n as usize
    }
}
