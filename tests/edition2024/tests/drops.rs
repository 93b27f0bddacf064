// Edition 2024 changed when temporaries are dropped: those of a block's
// tail expression now go before the block's locals, and those of an `if
// let` scrutinee before its `else` branch. The rewritten bodies must follow
// the rules of the crate they are in, so each method here is written once
// as a native `async fn` in a trait and once under `#[kestrel]`, from the
// same tokens, and both must log the same drops: run to the end, and
// dropped while suspended.
#![deny(warnings)]

// The executor helpers of the crate's own tests.
#[path = "../../common/mod.rs"]
mod common;
mod log;

use common::yield_once;
use kestrel::kestrel;
use log::{log, take_log};
use std::future::Future;
use std::pin::Pin;
use std::sync::Arc;
use std::task::{Context, Wake, Waker};

pub struct Guard(&'static str);

impl Guard {
    fn get(&self) -> Option<u8> {
        (self.0 != "none").then_some(1)
    }
}

impl Drop for Guard {
    fn drop(&mut self) {
        log(format!("drop {}", self.0));
    }
}

macro_rules! twins {
    ($($method:item)*) => {
        #[kestrel]
        pub trait Boxed: Sync {
            $($method)*
        }

        #[allow(async_fn_in_trait)]
        pub trait Native: Sync {
            $($method)*
        }
    };
}

twins! {
    async fn tail_temporary(&self, _arg: Guard) -> Option<u8> {
        let _local = Guard("local");
        yield_once().await;
        Guard("temporary").get()
    }

    async fn unit_tail(&self, _arg: Guard) {
        let _local = Guard("local");
        yield_once().await;
        Guard("temporary").get();
    }

    async fn if_let_else(&self, _arg: Guard) -> u8 {
        let _local = Guard("local");
        if let Some(v) = Guard("none").get() {
            v
        } else {
            log("else");
            yield_once().await;
            0
        }
    }

    async fn match_tail(&self, _arg: Guard) -> u8 {
        let _local = Guard("local");
        match Guard("scrutinee").get() {
            Some(v) => {
                let _inner = Guard("inner");
                yield_once().await;
                v
            }
            None => 0,
        }
    }
}

struct Probe;

impl Boxed for Probe {}
impl Native for Probe {}

struct NoWake;

impl Wake for NoWake {
    fn wake(self: Arc<Self>) {}
}

type Fut<'a> = Pin<Box<dyn Future<Output = ()> + Send + 'a>>;
type Call = fn(&Probe, bool) -> Fut<'_>;

// One method, called through the rewritten trait (`true`) or the native one.
macro_rules! call {
    ($method:ident) => {
        |p: &Probe, boxed: bool| -> Fut<'_> {
            if boxed {
                let f = Boxed::$method(p, Guard("arg"));
                Box::pin(async move {
                    log(format!("returned {:?}", f.await));
                })
            } else {
                let f = Native::$method(p, Guard("arg"));
                Box::pin(async move {
                    log(format!("returned {:?}", f.await));
                })
            }
        }
    };
}

const CASES: &[(&str, Call)] = &[
    ("a temporary in the tail", call!(tail_temporary)),
    ("a temporary in a unit body's last statement", call!(unit_tail)),
    ("an `if let` scrutinee and its `else`", call!(if_let_else)),
    ("a match scrutinee in the tail", call!(match_tail)),
];

// Runs the call to the end, or drops it after its first poll.
fn run(call: Call, boxed: bool, complete: bool) -> Vec<String> {
    let waker = Waker::from(Arc::new(NoWake));
    let mut cx = Context::from_waker(&waker);
    let mut fut = call(&Probe, boxed);
    if complete {
        while fut.as_mut().poll(&mut cx).is_pending() {}
    } else {
        assert!(fut.as_mut().poll(&mut cx).is_pending());
    }
    drop(fut);
    take_log()
}

#[test]
fn temporaries_drop_as_in_a_native_async_fn() {
    for &(name, call) in CASES {
        for complete in [true, false] {
            let native = run(call, false, complete);
            assert_eq!(run(call, true, complete), native, "{name}, run to the end: {complete}");
        }
    }
}

#[test]
fn the_tail_temporary_goes_before_the_locals() {
    // The 2024 order spelled out once, so that a test that compares two
    // wrong orders cannot pass unseen.
    let (_, tail) = CASES[0];
    assert_eq!(
        run(tail, true, true),
        ["drop temporary", "drop local", "drop arg", "returned Some(1)"]
    );
}
