// When the arguments of a rewritten method are dropped, compared with the
// same methods written as native `async fn` in a trait. Each argument owns
// guards that log their drop; the parts of a pattern that bind nothing
// (`_`, `..`) and the values that `ref` bindings borrow from must live as
// long as the future, and everything must drop in the same order as with
// the native method: when the body completes, when the future is dropped
// while suspended, and when it is dropped before its first poll.
#![deny(warnings)]
// Clippy flags the `ref` arguments of the native methods, not the rewritten
// ones.
#![allow(clippy::toplevel_ref_arg)]

mod common;

use common::yield_once;
use kestrel::kestrel;
use std::future::Future;
use std::pin::Pin;
use std::sync::{Arc, Mutex};
use std::task::{Context, Wake, Waker};

#[derive(Clone, Default)]
pub struct Log(Arc<Mutex<Vec<String>>>);

impl Log {
    fn push(&self, entry: impl Into<String>) {
        self.0.lock().unwrap().push(entry.into());
    }

    fn guard(&self, name: &'static str) -> Guard {
        Guard(name, self.clone())
    }

    fn take(&self) -> Vec<String> {
        std::mem::take(&mut *self.0.lock().unwrap())
    }
}

pub struct Guard(&'static str, Log);

impl Guard {
    fn touch(&self) {}
}

impl Drop for Guard {
    fn drop(&mut self) {
        self.1.push(format!("drop {}", self.0));
    }
}

pub struct Lease {
    pub conn: Guard,
    pub permit: Guard,
}

pub struct Probe {
    log: Log,
    _own: Option<Guard>,
}

impl Probe {
    // Logs that the body started and which bindings it sees, then
    // suspends once with a local alive.
    async fn enter(&self, seen: &[&Guard]) -> Guard {
        let names: Vec<&str> = seen.iter().map(|g| g.0).collect();
        self.log.push(format!("body sees {}", names.join(" ")));
        let local = self.log.guard("local");
        yield_once().await;
        local
    }
}

// The same methods twice, from the same tokens: rewritten by `#[kestrel]`
// into `Boxed`, and as native `async fn` in `Native`. `defaults` are trait
// default bodies, `impls` the bodies of methods declared in `required`.
macro_rules! twins {
    (defaults { $($default:tt)* } required { $($required:tt)* } impls { $($body:tt)* }) => {
        #[kestrel]
        trait Boxed: Sync {
            $($default)*
            $($required)*
        }

        #[kestrel]
        impl Boxed for Probe {
            $($body)*
        }

        trait Native: Sync {
            $($default)*
            $($required)*
        }

        impl Native for Probe {
            $($body)*
        }
    };
}

twins! {
    defaults {
        async fn tuple(&self, (first, _): (Guard, Guard), last: Guard) {
            let _local = self.probe().enter(&[&first, &last]).await;
            self.probe().log.push("body ends");
        }

        async fn nested(&self, (a, (_, [_, b])): (Guard, (Guard, [Guard; 2])), _: Guard) {
            let _local = self.probe().enter(&[&a, &b]).await;
        }

        async fn moved_out(&self, (first, _): (Guard, Guard), mut other: Guard) {
            let _local = self.probe().enter(&[&first]).await;
            // Dropped here, not at the end: only the rest waits for the end.
            drop(first);
            other.0 = "other (renamed)";
        }

        async fn owned(self: Box<Self>, (kept, _): (Guard, Guard)) {
            let _local = self.probe().enter(&[&kept]).await;
        }

        // A temporary of the body's tail expression outlives the body's
        // locals (edition 2021), and a match scrutinee's lives through the
        // arms, also across an await in them.
        async fn tail_temporary(&self, arg: Guard) {
            let _local = self.probe().enter(&[&arg]).await;
            self.probe().log.guard("temporary").touch()
        }

        async fn scrutinee(&self, arg: Guard) {
            let _outer = self.probe().log.guard("outer");
            match self.probe().log.guard("scrutinee").touch() {
                () => {
                    let _inner = self.probe().enter(&[&arg]).await;
                }
            }
        }
    }
    required {
        fn probe(&self) -> &Probe;
        async fn lease(&self, lease: Lease, extra: Guard);
        async fn by_ref(&self, r: Guard, m: Guard, whole: Lease);
        async fn wildcards(&self, a: Guard, b: (Guard, Guard), c: Guard);
    }
    impls {
        fn probe(&self) -> &Probe {
            self
        }

        async fn lease(&self, Lease { conn, .. }: Lease, extra: Guard) {
            let _local = self.enter(&[&conn, &extra]).await;
        }

        async fn by_ref(&self, ref r: Guard, ref mut m: Guard, ref whole @ Lease { ref conn, .. }: Lease) {
            let _local = self.enter(&[r, m, conn, &whole.permit]).await;
            // Renames the argument's own value, which drops under the new name.
            m.0 = "m (renamed)";
        }

        async fn wildcards(&self, _: Guard, (_, _): (Guard, Guard), _unused: Guard) {
            let _local = self.enter(&[]).await;
        }
    }
}

type Call = for<'a> fn(&'a Probe, &Log, Via) -> Pin<Box<dyn Future<Output = ()> + Send + 'a>>;

#[derive(Clone, Copy, Debug)]
enum Via {
    Kestrel,
    Native,
}

// One method called both ways with fresh guards, each call boxed so that
// both are driven alike.
macro_rules! call {
    (|$probe:ident, $log:ident| $method:ident($($arg:expr),* $(,)?)) => {
        |$probe: &Probe, $log: &Log, via: Via| match via {
            Via::Kestrel => Boxed::$method($($arg),*),
            Via::Native => Box::pin(Native::$method($($arg),*)),
        }
    };
}

const CASES: &[(&str, Call)] = &[
    ("tuple with `_`", call!(|p, l| tuple(p, (l.guard("first"), l.guard("second")), l.guard("last")))),
    (
        "nested `_`",
        call!(|p, l| nested(p, (l.guard("a"), (l.guard("x"), [l.guard("y"), l.guard("b")])), l.guard("wild"))),
    ),
    ("part moved out", call!(|p, l| moved_out(p, (l.guard("first"), l.guard("second")), l.guard("other")))),
    (
        "struct with `..`",
        call!(|p, l| lease(p, Lease { conn: l.guard("conn"), permit: l.guard("permit") }, l.guard("extra"))),
    ),
    (
        "`ref`, `ref mut` and `ref x @ ..`",
        call!(|p, l| by_ref(
            p,
            l.guard("r"),
            l.guard("m"),
            Lease { conn: l.guard("conn"), permit: l.guard("permit") }
        )),
    ),
    ("a temporary in the tail", call!(|p, l| tail_temporary(p, l.guard("arg")))),
    ("a match scrutinee in the tail", call!(|p, l| scrutinee(p, l.guard("arg")))),
    (
        "wildcards and `_name`",
        call!(|p, l| wildcards(p, l.guard("w0"), (l.guard("w1"), l.guard("w2")), l.guard("unused"))),
    ),
];

struct NoWake;

impl Wake for NoWake {
    fn wake(self: Arc<Self>) {}
}

#[derive(Clone, Copy, Debug)]
enum Stop {
    // Dropped before its first poll.
    Unpolled,
    // Dropped while suspended in the body.
    Suspended,
    // Polled until it completes.
    Completed,
}

const STOPS: [Stop; 3] = [Stop::Unpolled, Stop::Suspended, Stop::Completed];

// Drives `fut` to `stop` and drops it; logs the end of each phase.
fn drive(log: &Log, mut fut: Pin<Box<dyn Future<Output = ()> + Send + '_>>, stop: Stop) {
    let waker = Waker::from(Arc::new(NoWake));
    let mut cx = Context::from_waker(&waker);
    log.push("built");
    match stop {
        Stop::Unpolled => {}
        Stop::Suspended => assert!(fut.as_mut().poll(&mut cx).is_pending()),
        Stop::Completed => while fut.as_mut().poll(&mut cx).is_pending() {},
    }
    log.push("dropping");
    drop(fut);
    log.push("dropped");
}

fn run(call: Call, via: Via, stop: Stop) -> Vec<String> {
    let log = Log::default();
    let probe = Probe { log: log.clone(), _own: None };
    drive(&log, call(&probe, &log, via), stop);
    log.take()
}

#[test]
fn arguments_drop_as_in_a_native_async_fn() {
    for &(name, call) in CASES {
        for stop in STOPS {
            let native = run(call, Via::Native, stop);
            assert_eq!(run(call, Via::Kestrel, stop), native, "{name}, {stop:?}");
        }
    }
}

#[test]
fn unbound_parts_live_until_the_end() {
    // One case spelled out, so that a change in the native order shows.
    let (_, tuple) = CASES[0];
    assert_eq!(
        run(tuple, Via::Kestrel, Stop::Completed),
        [
            "built",
            "body sees first last",
            "body ends",
            "drop local",
            "drop last",
            "drop first",
            "drop second",
            "dropping",
            "dropped",
        ]
    );
    assert_eq!(
        run(tuple, Via::Kestrel, Stop::Unpolled),
        ["built", "dropping", "drop first", "drop second", "drop last", "dropped"]
    );
}

#[test]
fn a_receiver_taken_by_value_drops_last() {
    for stop in STOPS {
        let mut logs = Vec::new();
        for via in [Via::Native, Via::Kestrel] {
            let log = Log::default();
            let probe = Box::new(Probe { log: log.clone(), _own: Some(log.guard("self")) });
            let pair = (log.guard("kept"), log.guard("unbound"));
            let fut = match via {
                Via::Kestrel => Boxed::owned(probe, pair),
                Via::Native => Box::pin(Native::owned(probe, pair)),
            };
            drive(&log, fut, stop);
            logs.push(log.take());
        }
        assert_eq!(logs[1], logs[0], "{stop:?}");
    }
}
