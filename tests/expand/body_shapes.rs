// The shapes of the future's block: with a declared return type the
// statements are evaluated into `__ret` of that type behind a prelude that
// fixes the future's output; without one they are bound to `()`.
use std::fmt::Display;

#[kestrel]
pub trait Shapes {
    fn run(&self) -> u8;

    // Receiver and a moved argument.
    async fn f(&self, x: u8) -> u8 {
        x
    }

    // No receiver: nothing is renamed.
    async fn g(x: u8) -> u8 {
        x
    }

    // No return type: the statements must evaluate to `()`.
    async fn n(&self) {
        self.run();
    }

    // A `mut` binding is moved in as `mut`; the signature drops the `mut`.
    async fn h(&self, mut x: u8) {
        x += self.run();
        let _ = x;
    }

    // A reference argument is not rebound.
    async fn r(&self, s: &str) -> usize {
        s.len() + self.run() as usize
    }

    // `impl Trait` in the return type is inferred inside the future.
    async fn d(&self) -> impl Display {
        self.run()
    }

    // No inputs, no return type.
    async fn empty() {}

    // `-> ()` written out is a declared return type.
    async fn unit() -> () {}
}

pub struct Counter(pub u8);

#[kestrel]
impl Shapes for Counter {
    fn run(&self) -> u8 {
        self.0
    }

    async fn f(&self, x: u8) -> u8 {
        self.0 + x
    }
}
