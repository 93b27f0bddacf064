// Impl blocks whose associated types are `impl Trait` types: a method
// returning such a type has a future whose output cannot be written out,
// so its statements give the output directly. Its future still runs
// through a trait object and defines the hidden type.
#![feature(impl_trait_in_assoc_type)]
#![deny(warnings)]

use std::fmt::Display;
use std::future::Future;
use std::sync::Arc;
use std::task::{Context, Poll, Wake, Waker};

use kestrel::kestrel;

// Polls to completion; the futures here never wait on anything external.
fn block_on<F: Future>(fut: F) -> F::Output {
    struct Noop;
    impl Wake for Noop {
        fn wake(self: Arc<Self>) {}
    }
    let waker = Waker::from(Arc::new(Noop));
    let mut cx = Context::from_waker(&waker);
    let mut fut = Box::pin(fut);
    loop {
        if let Poll::Ready(out) = fut.as_mut().poll(&mut cx) {
            return out;
        }
    }
}

#[kestrel]
pub trait Source {
    type Out: Display;
    type Items: IntoIterator<Item = u8>;

    async fn value(&self) -> Self::Out;
    async fn fixed() -> Self::Out
    where
        Self: Sized;
    async fn scaled(factor: &u8) -> Self::Out
    where
        Self: Sized;
    async fn items(&self, extra: u8) -> Self::Items;
    async fn wrapped(&self) -> Option<Self::Out>;
}

pub struct Num(pub u8);

#[kestrel]
impl Source for Num {
    type Out = impl Display;
    type Items = impl IntoIterator<Item = u8>;

    async fn value(&self) -> Self::Out {
        self.0
    }

    async fn fixed() -> Self::Out {
        let v = 7u8;
        v
    }

    async fn scaled(factor: &u8) -> Self::Out {
        *factor * 3
    }

    async fn items(&self, extra: u8) -> Self::Items {
        vec![self.0, extra]
    }

    async fn wrapped(&self) -> Option<Self::Out> {
        if self.0 == 0 {
            return None;
        }
        Some(self.0 + 1)
    }
}

#[test]
fn outputs_of_impl_trait_associated_types() {
    let n = Num(4);
    assert_eq!(block_on(n.value()).to_string(), "4");
    assert_eq!(block_on(Num::fixed()).to_string(), "7");
    assert_eq!(block_on(Num::scaled(&2)).to_string(), "6");
    assert_eq!(block_on(n.items(9)).into_iter().collect::<Vec<_>>(), [4, 9]);
    assert_eq!(block_on(n.wrapped()).map(|v| v.to_string()), Some(String::from("5")));
    assert!(block_on(Num(0).wrapped()).is_none());
}

#[test]
fn through_a_trait_object() {
    type Object = dyn Source<Out = <Num as Source>::Out, Items = <Num as Source>::Items>;
    let boxed: Box<Object> = Box::new(Num(2));
    assert_eq!(block_on(boxed.value()).to_string(), "2");
}
