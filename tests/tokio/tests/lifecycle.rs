// When a rewritten method's body runs and what its future holds. Calling
// the method only builds the future; the body runs when it is first polled.
// An argument passed by value belongs to the future until the future
// completes or is dropped, as with any `async fn`, whatever pattern names
// it. A semaphore permit passed in shows who holds it at each point: the
// semaphore has one permit, so `available_permits()` is 0 while the permit
// is held and 1 once it has been dropped.
#![deny(warnings)]

use std::future::Future;
use std::pin::Pin;
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::Arc;
use std::time::Duration;

use kestrel::kestrel;
use tokio::sync::{mpsc, Notify, OwnedSemaphorePermit, Semaphore};

#[kestrel]
trait Worker: Send + Sync {
    async fn named(&self, permit: OwnedSemaphorePermit, gate: Arc<Notify>) -> usize;
    async fn unused(&self, permit: OwnedSemaphorePermit, gate: Arc<Notify>) -> usize;
    async fn wildcard(&self, permit: OwnedSemaphorePermit, gate: Arc<Notify>) -> usize;
    async fn in_tuple(&self, pair: (OwnedSemaphorePermit, Arc<Notify>)) -> usize;

    async fn by_default(&self, _: OwnedSemaphorePermit, gate: Arc<Notify>) -> usize {
        self.enter().await;
        gate.notified().await;
        4
    }

    // Counts the call and tells the test that the body has started.
    async fn enter(&self);

    async fn collect(&self, items: &mut mpsc::Receiver<u32>, n: usize) -> Vec<u32> {
        let mut out = Vec::new();
        while out.len() < n {
            out.push(items.recv().await.expect("the sender outlives the call"));
        }
        out
    }
}

#[derive(Default)]
struct Pool {
    entered: AtomicUsize,
    started: Notify,
}

#[kestrel]
impl Worker for Pool {
    async fn named(&self, permit: OwnedSemaphorePermit, gate: Arc<Notify>) -> usize {
        self.enter().await;
        gate.notified().await;
        drop(permit);
        0
    }

    async fn unused(&self, _permit: OwnedSemaphorePermit, gate: Arc<Notify>) -> usize {
        self.enter().await;
        gate.notified().await;
        1
    }

    async fn wildcard(&self, _: OwnedSemaphorePermit, gate: Arc<Notify>) -> usize {
        self.enter().await;
        gate.notified().await;
        2
    }

    async fn in_tuple(&self, (_, gate): (OwnedSemaphorePermit, Arc<Notify>)) -> usize {
        self.enter().await;
        gate.notified().await;
        3
    }

    async fn enter(&self) {
        self.entered.fetch_add(1, Ordering::SeqCst);
        self.started.notify_one();
    }
}

type Call = for<'a> fn(&'a dyn Worker, OwnedSemaphorePermit, Arc<Notify>) -> Pin<Box<dyn Future<Output = usize> + Send + 'a>>;

struct Case {
    name: &'static str,
    call: Call,
    result: usize,
}

const CASES: &[Case] = &[
    Case { name: "named and used", call: |w, p, g| w.named(p, g), result: 0 },
    Case { name: "named, unused", call: |w, p, g| w.unused(p, g), result: 1 },
    Case { name: "wildcard", call: |w, p, g| w.wildcard(p, g), result: 2 },
    Case { name: "wildcard, default body", call: |w, p, g| w.by_default(p, g), result: 4 },
    // The `_` part of a destructured argument lives as long as the future,
    // as a plain wildcard does.
    Case { name: "wildcard in a tuple", call: |w, p, g| w.in_tuple((p, g)), result: 3 },
];

async fn permit(semaphore: &Arc<Semaphore>) -> OwnedSemaphorePermit {
    Arc::clone(semaphore).acquire_owned().await.unwrap()
}

#[tokio::test(flavor = "multi_thread", worker_threads = 2)]
async fn arguments_live_as_long_as_the_future() {
    for case in CASES {
        let pool = Arc::new(Pool::default());
        let semaphore = Arc::new(Semaphore::new(1));
        let gate = Arc::new(Notify::new());

        // Built but never polled: the body has not run, the future holds
        // the permit, and dropping it gives the permit back.
        let idle = (case.call)(&*pool, permit(&semaphore).await, Arc::clone(&gate));
        assert_eq!(pool.entered.load(Ordering::SeqCst), 0, "{}: ran before polling", case.name);
        assert_eq!(semaphore.available_permits(), 0, "{}: not held before polling", case.name);
        drop(idle);
        assert_eq!(semaphore.available_permits(), 1, "{}: kept after an unpolled drop", case.name);

        // Running on a worker thread and waiting at the gate.
        let running = tokio::spawn({
            let (pool, permit, gate) = (Arc::clone(&pool), permit(&semaphore).await, Arc::clone(&gate));
            async move { (case.call)(&*pool, permit, gate).await }
        });
        pool.started.notified().await;
        assert_eq!(pool.entered.load(Ordering::SeqCst), 1, "{}", case.name);
        assert_eq!(semaphore.available_permits(), 0, "{}: not held while suspended", case.name);
        gate.notify_one();
        assert_eq!(running.await.unwrap(), case.result, "{}", case.name);
        assert_eq!(semaphore.available_permits(), 1, "{}: kept after completion", case.name);
    }
}

#[tokio::test(flavor = "multi_thread", worker_threads = 2)]
async fn cancelled_futures_drop_their_arguments() {
    for case in CASES {
        let pool = Arc::new(Pool::default());
        let semaphore = Arc::new(Semaphore::new(1));
        let gate = Arc::new(Notify::new());

        // Aborted while suspended in the body.
        let running = tokio::spawn({
            let (pool, permit, gate) = (Arc::clone(&pool), permit(&semaphore).await, Arc::clone(&gate));
            async move { (case.call)(&*pool, permit, gate).await }
        });
        pool.started.notified().await;
        running.abort();
        assert!(running.await.unwrap_err().is_cancelled(), "{}", case.name);
        assert_eq!(semaphore.available_permits(), 1, "{}: kept after abort", case.name);

        // Timed out: the gate never opens.
        let call = (case.call)(&*pool, permit(&semaphore).await, Arc::clone(&gate));
        let outcome = tokio::time::timeout(Duration::from_millis(2), call).await;
        assert!(outcome.is_err(), "{}: finished without the gate", case.name);
        assert_eq!(semaphore.available_permits(), 1, "{}: kept after a timeout", case.name);
        assert_eq!(pool.entered.load(Ordering::SeqCst), 2, "{}", case.name);
    }
}

#[tokio::test]
async fn a_future_polled_by_reference_resumes_where_it_stopped() {
    let pool = Pool::default();
    let worker: &dyn Worker = &pool;
    let (sender, mut items) = mpsc::channel(1);

    // The boxed future is `Unpin`, so `select!` can poll it through `&mut`
    // on every turn of the loop; what it has collected survives the turns
    // in which the other branch wins.
    let mut collecting = worker.collect(&mut items, 4);
    let mut next = 0;
    let mut turns = 0;
    let collected = loop {
        tokio::select! {
            out = &mut collecting => break out,
            () = tokio::task::yield_now() => {
                sender.send(next * 10).await.unwrap();
                next += 1;
                turns += 1;
            }
        }
    };
    assert_eq!(collected, [0, 10, 20, 30]);
    assert!(turns >= 4, "{turns} sends for four items");
    drop(collecting);
    // The receiver was only borrowed by the future and is usable again.
    sender.send(99).await.unwrap();
    assert_eq!(items.recv().await, Some(99));
}
