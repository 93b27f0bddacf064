// Generic methods, `impl Trait` arguments, const generics and generic impl
// blocks on the multi-thread runtime. A generic method keeps the trait off
// trait objects, so `Sink` is driven through a generic function whose task
// is spawned; `Source<T>` is generic itself and goes through `dyn`.
#![deny(warnings)]

use std::fmt::Display;
use std::sync::Arc;
use std::time::Duration;

use kestrel::kestrel;
use tokio::sync::{mpsc, Mutex};

#[kestrel]
trait Sink {
    async fn put<V: Display + Send>(&self, value: V) -> usize;
    async fn lines(&self) -> Vec<String>;

    async fn put_all<I>(&self, items: I) -> usize
    where
        I: IntoIterator + Send,
        I::IntoIter: Send,
        I::Item: Display + Send,
    {
        let mut count = 0;
        for item in items {
            count = self.put(item).await;
        }
        count
    }

    async fn put_with(&self, make: impl FnOnce(usize) -> String + Send) -> usize {
        let before = self.lines().await.len();
        self.put(make(before)).await
    }

    async fn put_array<const N: usize>(&self, values: [u16; N]) -> usize {
        self.put_all(values).await
    }

    async fn put_later<'a, T>(&self, label: &'a str, value: T, delay: Duration) -> &'a str
    where
        T: Display + Send + 'a,
    {
        tokio::time::sleep(delay).await;
        self.put(format!("{label}={value}")).await;
        label
    }
}

#[derive(Default)]
struct Log {
    lines: Mutex<Vec<String>>,
}

#[kestrel]
impl Sink for Log {
    async fn put<V: Display + Send>(&self, value: V) -> usize {
        let mut lines = self.lines.lock().await;
        lines.push(value.to_string());
        lines.len()
    }

    async fn lines(&self) -> Vec<String> {
        self.lines.lock().await.clone()
    }
}

// A generic impl block: every line goes to the inner sink behind a tag.
struct Tagged<S, T> {
    inner: S,
    tag: T,
}

#[kestrel]
impl<S, T> Sink for Tagged<S, T>
where
    S: Sink + Send + Sync,
    T: Display + Send + Sync,
{
    async fn put<V: Display + Send>(&self, value: V) -> usize {
        tokio::task::yield_now().await;
        let line = format!("[{}] {}", self.tag, value);
        self.inner.put(line).await
    }

    async fn lines(&self) -> Vec<String> {
        self.inner.lines().await
    }

    // Overrides a generic default with a generic method of its own.
    async fn put_all<I>(&self, items: I) -> usize
    where
        I: IntoIterator + Send,
        I::IntoIter: Send,
        I::Item: Display + Send,
    {
        let joined: Vec<String> = items.into_iter().map(|item| item.to_string()).collect();
        self.put(joined.join(",")).await
    }
}

async fn fill<S: Sink + Send + Sync + 'static>(sink: Arc<S>, task: u16) -> (usize, String) {
    sink.put(task).await;
    sink.put_all(vec![format!("{task}a"), format!("{task}b")]).await;
    sink.put_with(move |seen| format!("{task}: after {seen}")).await;
    sink.put_array([task; 2]).await;
    let label = format!("late{task}");
    let back = sink.put_later(&label, u32::from(task) * 10, Duration::from_millis(1)).await.to_owned();
    (sink.lines().await.len(), back)
}

#[tokio::test(flavor = "multi_thread", worker_threads = 4)]
async fn generic_methods_from_spawned_tasks() {
    let log = Arc::new(Log::default());
    let handles: Vec<_> = (0..4).map(|task| tokio::spawn(fill(Arc::clone(&log), task))).collect();
    for (task, handle) in handles.into_iter().enumerate() {
        let (_, back) = handle.await.unwrap();
        assert_eq!(back, format!("late{task}"));
    }

    let lines = log.lines().await;
    assert_eq!(lines.len(), 4 * 7);
    for task in 0..4 {
        // Each task's lines appear in its own order, whatever the others do.
        let mine: Vec<&str> = lines
            .iter()
            .map(String::as_str)
            .filter(|line| line.starts_with(&task.to_string()) || line.starts_with(&format!("late{task}")))
            .collect();
        let head = [format!("{task}"), format!("{task}a"), format!("{task}b")];
        assert_eq!(mine[..3], head, "task {task}: {mine:?}");
        assert!(mine[3].starts_with(&format!("{task}: after ")), "task {task}: {mine:?}");
        assert_eq!(mine[4..], [format!("{task}"), format!("{task}"), format!("late{task}={}", task * 10)]);
    }
}

#[tokio::test(flavor = "multi_thread", worker_threads = 2)]
async fn a_generic_impl_block_and_its_override() {
    let tagged = Arc::new(Tagged { inner: Log::default(), tag: 'x' });
    let (count, back) = tokio::spawn(fill(Arc::clone(&tagged), 7)).await.unwrap();
    assert_eq!((count, back.as_str()), (5, "late7"));
    // `put_all` is overridden; `put_array` and `put_later` are the trait's
    // defaults, and `put_array` reaches the override through `self`.
    assert_eq!(
        tagged.lines().await,
        ["[x] 7", "[x] 7a,7b", "[x] 7: after 2", "[x] 7,7", "[x] late7=70"]
    );
}

// A generic trait used through `dyn`, with a generic impl block.
#[kestrel]
trait Source<T: Send> {
    async fn next(&self) -> Option<T>;

    async fn take_up_to(&self, n: usize) -> Vec<T> {
        let mut out = Vec::new();
        while out.len() < n {
            match self.next().await {
                Some(item) => out.push(item),
                None => break,
            }
        }
        out
    }
}

struct Channel<T> {
    receiver: Mutex<mpsc::Receiver<T>>,
}

#[kestrel]
impl<T: Send + 'static> Source<T> for Channel<T> {
    async fn next(&self) -> Option<T> {
        self.receiver.lock().await.recv().await
    }
}

#[tokio::test(flavor = "multi_thread", worker_threads = 2)]
async fn a_generic_trait_object_fed_by_a_channel() {
    let (sender, receiver) = mpsc::channel::<(u32, &'static str)>(2);
    let source: Arc<dyn Source<(u32, &'static str)> + Send + Sync> =
        Arc::new(Channel { receiver: Mutex::new(receiver) });

    let producer = tokio::spawn(async move {
        for item in [(1, "one"), (2, "two"), (3, "three"), (4, "four"), (5, "five")] {
            sender.send(item).await.unwrap();
        }
    });
    let consumer = tokio::spawn({
        let source = Arc::clone(&source);
        async move { (source.take_up_to(3).await, source.take_up_to(10).await) }
    });
    producer.await.unwrap();
    let (first, rest) = consumer.await.unwrap();
    assert_eq!(first, [(1, "one"), (2, "two"), (3, "three")]);
    // The producer is gone: the channel closes and the default stops early.
    assert_eq!(rest, [(4, "four"), (5, "five")]);
    assert_eq!(source.next().await, None);
}
