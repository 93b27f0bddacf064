// edition:2018
// Before edition 2021 a lone panic string is the message as written, and
// names no argument. With the receiver moved into the future the attribute
// cannot keep that reading and says so at the string; a string with
// arguments, and `todo!`, which formats in every edition, are rewritten.
use kestrel::kestrel;

#[kestrel]
pub trait Check: Sized + std::fmt::Display {
    async fn check(mut self, ok: bool) {
        if !ok {
            panic!("{self} failed");
        }
        if ok {
            panic!("{self} failed {}", 1);
        }
        todo!("{self}")
    }
}
