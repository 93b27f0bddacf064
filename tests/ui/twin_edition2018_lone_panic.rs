// edition:2018
// Before edition 2021 a lone panic string is the message as written: with
// a `&self` receiver, used as it is, the attribute keeps that meaning and
// the compiler's warning about the placeholder.
#![allow(async_fn_in_trait)]

pub struct Named;

#[cfg_attr(kestrel, kestrel::kestrel)]
pub trait Check {
    async fn check(&self, ok: bool) {
        if !ok {
            panic!("{self} failed");
        }
    }
}

impl Check for Named {}
