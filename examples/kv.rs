//! A small key-value store behind an async trait, used through trait
//! objects.
//!
//!     cargo run --offline --example kv
//!
//! `#[kestrel]` turns every `async fn` of the trait and of its impls into a
//! method returning a boxed future, so `dyn Store` works: one store is used
//! through `Box<dyn Store>`, another is shared by several threads through
//! `Arc<dyn Store>`. The futures are driven by the tiny executor at the end
//! of the file; no runtime crate is needed.

use std::collections::{BTreeMap, HashMap};
use std::future::Future;
use std::pin::Pin;
use std::sync::{Arc, Mutex};
use std::task::{Context, Poll, Wake, Waker};
use std::thread::{self, Thread};

use kestrel::kestrel;

/// A store of text values. `Send + Sync`: it can be shared between threads,
/// and its futures (which borrow it) can be sent between them.
#[kestrel]
pub trait Store: Send + Sync {
    async fn get(&self, key: &str) -> Option<String>;

    /// Stores `value` and returns the value it replaced.
    async fn put(&self, key: &str, value: String) -> Option<String>;

    async fn remove(&self, key: &str) -> Option<String>;

    /// Adds `by` to the number stored at `key` (0 when absent). A default
    /// method: every store gets it, built from `get` and `put`.
    async fn increment(&self, key: &str, by: i64) -> Result<i64, String> {
        let current = match self.get(key).await {
            Some(text) => text.parse::<i64>().map_err(|e| format!("{}: {}", key, e))?,
            None => 0,
        };
        let next = current + by;
        self.put(key, next.to_string()).await;
        Ok(next)
    }
}

/// A hash map behind a mutex; answers at once.
#[derive(Default)]
pub struct MemStore {
    map: Mutex<HashMap<String, String>>,
}

#[kestrel]
impl Store for MemStore {
    async fn get(&self, key: &str) -> Option<String> {
        self.map.lock().unwrap().get(key).cloned()
    }

    async fn put(&self, key: &str, value: String) -> Option<String> {
        self.map.lock().unwrap().insert(key.to_string(), value)
    }

    async fn remove(&self, key: &str) -> Option<String> {
        self.map.lock().unwrap().remove(key)
    }
}

/// An ordered map that gives way once before every operation, the way a
/// store behind a network would be pending for a while. Its `increment`
/// overrides the default one: it reads and writes under one lock, so
/// concurrent increments are not lost.
#[derive(Default)]
pub struct OrderedStore {
    map: Mutex<BTreeMap<String, String>>,
}

impl OrderedStore {
    fn keys(&self) -> Vec<String> {
        self.map.lock().unwrap().keys().cloned().collect()
    }
}

#[kestrel]
impl Store for OrderedStore {
    async fn get(&self, key: &str) -> Option<String> {
        YieldOnce::default().await;
        self.map.lock().unwrap().get(key).cloned()
    }

    async fn put(&self, key: &str, value: String) -> Option<String> {
        YieldOnce::default().await;
        self.map.lock().unwrap().insert(key.to_string(), value)
    }

    async fn remove(&self, key: &str) -> Option<String> {
        YieldOnce::default().await;
        self.map.lock().unwrap().remove(key)
    }

    async fn increment(&self, key: &str, by: i64) -> Result<i64, String> {
        YieldOnce::default().await;
        let mut map = self.map.lock().unwrap();
        let slot = map.entry(key.to_string()).or_insert_with(|| String::from("0"));
        let next = slot.parse::<i64>().map_err(|e| format!("{}: {}", key, e))? + by;
        *slot = next.to_string();
        Ok(next)
    }
}

/// One short session against any store.
async fn session(name: &str, store: &dyn Store) {
    println!("[{}]", name);
    store.put("language", String::from("Rust")).await;
    let old = store.put("language", String::from("C++ and Rust")).await;
    println!("  replaced {:?}", old);
    println!("  language = {:?}", store.get("language").await);
    for by in [5, 10, -3] {
        println!("  counter += {:>2} -> {:?}", by, store.increment("counter", by).await);
    }
    println!("  bad increment -> {:?}", store.increment("language", 1).await);
    println!("  removed {:?}", store.remove("language").await);
    println!("  language = {:?}", store.get("language").await);
}

fn main() {
    let boxed: Box<dyn Store> = Box::new(MemStore::default());
    block_on(session("MemStore through Box<dyn Store>", boxed.as_ref()));

    let ordered = Arc::new(OrderedStore::default());
    let shared: Arc<dyn Store> = ordered.clone();
    block_on(session("OrderedStore through Arc<dyn Store>", shared.as_ref()));

    // Four threads increment the same counters through one shared store.
    let workers: Vec<_> = (1..=4)
        .map(|n| {
            let store = Arc::clone(&shared);
            thread::spawn(move || {
                for _ in 0..25 {
                    block_on(store.increment("hits", 1)).unwrap();
                }
                block_on(store.increment(&format!("worker{}", n), n)).unwrap()
            })
        })
        .collect();
    let results: Vec<i64> = workers.into_iter().map(|w| w.join().unwrap()).collect();
    println!("[four threads sharing the OrderedStore]");
    println!("  workers returned {:?}", results);
    println!("  hits = {:?}", block_on(shared.get("hits")));
    println!("  keys = {:?}", ordered.keys());
}

// --- A tiny executor ---------------------------------------------------------

/// Wakes the thread that runs `block_on`.
struct ThreadWaker(Thread);

impl Wake for ThreadWaker {
    fn wake(self: Arc<Self>) {
        self.0.unpark();
    }
}

/// Runs `fut` to completion on the current thread, parking the thread
/// while the future is pending.
fn block_on<F: Future>(fut: F) -> F::Output {
    let mut fut = Box::pin(fut);
    let waker = Waker::from(Arc::new(ThreadWaker(thread::current())));
    let mut cx = Context::from_waker(&waker);
    loop {
        if let Poll::Ready(out) = fut.as_mut().poll(&mut cx) {
            return out;
        }
        thread::park();
    }
}

/// Pending once (asking to be polled again), then ready.
#[derive(Default)]
struct YieldOnce(bool);

impl Future for YieldOnce {
    type Output = ();

    fn poll(mut self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<()> {
        if self.0 {
            return Poll::Ready(());
        }
        self.0 = true;
        cx.waker().wake_by_ref();
        Poll::Pending
    }
}
