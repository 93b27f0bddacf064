// A trait object of a kestrel trait, called once: if the macro was built
// and loads, this compiles and prints its line.

use std::future::Future;
use std::pin::Pin;
use std::task::{Context, Poll, RawWaker, RawWakerVTable, Waker};

use kestrel::kestrel;

#[kestrel]
trait Greeter: Send + Sync {
    async fn greet(&self, name: &str) -> String;
}

struct English;

#[kestrel]
impl Greeter for English {
    async fn greet(&self, name: &str) -> String {
        format!("hello, {}", name)
    }
}

// The future never waits, so one poll with a waker that does nothing ends
// it.
fn run<F: Future>(future: F) -> F::Output {
    fn noop(_: *const ()) {}
    fn clone(p: *const ()) -> RawWaker {
        RawWaker::new(p, &VTABLE)
    }
    static VTABLE: RawWakerVTable = RawWakerVTable::new(clone, noop, noop, noop);
    let waker = unsafe { Waker::from_raw(RawWaker::new(std::ptr::null(), &VTABLE)) };
    let mut future = Box::pin(future);
    match Pin::as_mut(&mut future).poll(&mut Context::from_waker(&waker)) {
        Poll::Ready(output) => output,
        Poll::Pending => panic!("the future waited"),
    }
}

fn main() {
    let greeter: Box<dyn Greeter> = Box::new(English);
    println!("{}", run(greeter.greet("build-env")));
}
