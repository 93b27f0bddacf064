// Default methods of traits that have no `Send` or `Sync` supertrait. The
// attribute bounds `Self` by what each receiver's future needs to be
// `Send`, and no more: `&self` needs `Sync`, `&mut self`, `Box<Self>` and
// `self` need `Send`, `Arc<Self>` needs both. The tally below is `Send` but
// not `Sync` (it counts in a `Cell`), so it can only call the `Send`-bound
// defaults on a worker thread if none of them asks for `Sync` by mistake.
#![deny(warnings)]

use std::cell::Cell;
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::Arc;

use kestrel::kestrel;
use tokio::sync::watch;

#[kestrel]
trait Tally {
    async fn add(&mut self, n: u32);
    async fn take(self: Box<Self>) -> u32;

    async fn add_all(&mut self, ns: Vec<u32>) -> usize {
        let count = ns.len();
        for n in ns {
            self.add(n).await;
            tokio::task::yield_now().await;
        }
        count
    }

    async fn finish(mut self: Box<Self>, last: u32) -> u32 {
        self.add(last).await;
        self.take().await
    }

    async fn into_total(self, extra: u32) -> u32
    where
        Self: Sized + 'static,
    {
        let boxed: Box<Self> = Box::new(self);
        boxed.finish(extra).await
    }

    // No receiver, but `Self` in the return type.
    async fn starting_at(n: u32) -> Self
    where
        Self: Sized + Default,
    {
        let mut fresh = Self::default();
        fresh.add(n).await;
        fresh
    }
}

#[derive(Default)]
struct CellTally {
    sum: Cell<u32>,
    adds: u32,
}

#[kestrel]
impl Tally for CellTally {
    async fn add(&mut self, n: u32) {
        tokio::task::yield_now().await;
        self.sum.set(self.sum.get() + n);
        self.adds += 1;
    }

    async fn take(self: Box<Self>) -> u32 {
        self.sum.get() * 1000 + self.adds
    }
}

#[tokio::test(flavor = "multi_thread", worker_threads = 2)]
async fn send_only_defaults_on_a_type_that_is_not_sync() {
    // Through the object, moved into a task: only `Send` is known of it.
    let by_object = tokio::spawn(async {
        let mut tally: Box<dyn Tally + Send> = Box::<CellTally>::default();
        let added = tally.add_all(vec![1, 2, 3]).await;
        (added, tally.finish(4).await)
    });
    assert_eq!(by_object.await.unwrap(), (3, 10_004));

    // The `Sized` defaults, on the concrete type.
    let by_value = tokio::spawn(async {
        let mut tally = CellTally::starting_at(5).await;
        tally.add_all(vec![10]).await;
        tally.into_total(20).await
    });
    assert_eq!(by_value.await.unwrap(), 35_003);
}

#[kestrel]
trait Gauge {
    async fn read(&self) -> u64;
    async fn set(&self, value: u64);
    // Waits until the value is above `floor` and returns it.
    async fn above(&self, floor: u64) -> u64;

    async fn bump(&self, by: u64) -> u64 {
        let next = self.read().await + by;
        self.set(next).await;
        next
    }

    // Follows the value until it reaches `target`; returns how many
    // distinct values it saw on the way.
    async fn follow(self: Arc<Self>, target: u64) -> usize {
        let mut seen = 0;
        let mut last = self.read().await;
        while last < target {
            last = self.above(last).await;
            seen += 1;
        }
        seen
    }
}

struct WatchGauge {
    value: watch::Sender<u64>,
    reads: AtomicUsize,
}

impl WatchGauge {
    fn new() -> Self {
        Self { value: watch::channel(0).0, reads: AtomicUsize::new(0) }
    }
}

#[kestrel]
impl Gauge for WatchGauge {
    async fn read(&self) -> u64 {
        self.reads.fetch_add(1, Ordering::SeqCst);
        *self.value.borrow()
    }

    async fn set(&self, value: u64) {
        self.value.send_replace(value);
    }

    async fn above(&self, floor: u64) -> u64 {
        let mut changes = self.value.subscribe();
        loop {
            let now = *changes.borrow();
            if now > floor {
                return now;
            }
            changes.changed().await.expect("the gauge owns the sender");
        }
    }
}

#[tokio::test(flavor = "multi_thread", worker_threads = 2)]
async fn sync_and_arc_defaults_across_tasks() {
    let concrete = Arc::new(WatchGauge::new());
    let gauge: Arc<dyn Gauge + Send + Sync> = concrete.clone();

    // `follow` takes the `Arc` by value: its future is spawned as it is,
    // and it waits on the watch channel while another task bumps.
    let follower = tokio::spawn(Arc::clone(&gauge).follow(30));
    let bumper = tokio::spawn({
        let gauge = Arc::clone(&gauge);
        async move {
            // Start once the follower has read the first value.
            while concrete.reads.load(Ordering::SeqCst) == 0 {
                tokio::task::yield_now().await;
            }
            let mut values = Vec::new();
            for _ in 0..3 {
                values.push(gauge.bump(10).await);
                tokio::time::sleep(std::time::Duration::from_millis(1)).await;
            }
            values
        }
    });
    assert_eq!(bumper.await.unwrap(), [10, 20, 30]);
    let seen = follower.await.unwrap();
    assert!((1..=3).contains(&seen), "saw {seen} values on the way to 30");
    assert_eq!(gauge.read().await, 30);
}

#[tokio::test]
async fn default_bodies_call_the_implementation() {
    let gauge = WatchGauge::new();
    // `bump` reads once and sets once, through the impl's own bodies.
    assert_eq!(gauge.bump(7).await, 7);
    assert_eq!(gauge.bump(7).await, 14);
    assert_eq!(gauge.reads.load(Ordering::SeqCst), 2);
    assert_eq!(*gauge.value.borrow(), 14);
}
