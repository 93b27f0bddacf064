// An impl block whose associated type is an `impl Trait` type: a return
// type naming it cannot be written out, so the statements give the future
// its output directly, without prelude or `__ret`.
#![feature(impl_trait_in_assoc_type)]
use std::fmt::Display;

#[kestrel]
pub trait Source {
    type Out: Display;
    type Boxed: Display;
    async fn o(&self) -> Self::Out;
    async fn p() -> Self::Out;
    async fn q(x: &u8) -> Self::Out;
    async fn b(&self) -> Self::Boxed;
}

pub struct Num(pub u8);

#[kestrel]
impl Source for Num {
    type Out = impl Display;
    // Not itself an `impl Trait` type: nameable as written.
    type Boxed = Box<u8>;

    async fn o(&self) -> Self::Out {
        self.0
    }

    async fn p() -> Self::Out {
        let v = 1u8;
        v
    }

    async fn q(x: &u8) -> Self::Out {
        *x
    }

    async fn b(&self) -> Self::Boxed {
        Box::new(self.0)
    }
}
