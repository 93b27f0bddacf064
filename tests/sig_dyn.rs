// Traits whose async methods have no default body, implemented by hand with
// `Box::pin(async move { .. })` bodies. A hand-written impl only compiles
// when its signature matches the rewritten trait method, so each impl here
// pins down the exact signature the attribute produces: its generic
// parameters, where clause, receiver form and future type.
#![deny(warnings)]

mod common;

use common::{assert_send, block_on, yield_once};
use kestrel::kestrel;
use std::future::Future;
use std::pin::Pin;
use std::sync::Arc;

type BoxFut<'k, T> = Pin<Box<dyn Future<Output = T> + Send + 'k>>;

// Every receiver form, elided and named lifetimes, a wildcard argument and
// a fn-pointer argument. (Other patterns and `mut` are refused by rustc in
// a declaration without a body, with or without the attribute.)
#[kestrel]
trait Tally {
    async fn get(&self) -> u32;
    async fn add(&mut self, n: u32);
    async fn total(self: Box<Self>) -> u32;
    async fn shared(self: Arc<Self>) -> u32;
    async fn pinned(self: Pin<&mut Self>, by: &u32) -> u32;
    async fn consume(self) -> u32
    where
        Self: Sized;
    async fn longest<'a>(&self, a: &'a str, b: &'a str) -> &'a str;
    async fn label(&self, prefix: &str, suffix: &str) -> String;
    async fn sum(&self, pair: (u32, u32), _: u32, c: u32) -> u32;
    async fn apply(&self, f: fn(&u8) -> &u8) -> u8;
}

#[derive(Default)]
struct Count(u32);

impl Tally for Count {
    fn get<'life0, 'kestrel>(&'life0 self) -> BoxFut<'kestrel, u32>
    where
        'life0: 'kestrel,
        Self: 'kestrel,
    {
        Box::pin(async move {
            yield_once().await;
            self.0
        })
    }

    fn add<'life0, 'kestrel>(&'life0 mut self, n: u32) -> BoxFut<'kestrel, ()>
    where
        'life0: 'kestrel,
        Self: 'kestrel,
    {
        Box::pin(async move {
            yield_once().await;
            self.0 += n;
        })
    }

    fn total<'kestrel>(self: Box<Self>) -> BoxFut<'kestrel, u32>
    where
        Self: 'kestrel,
    {
        Box::pin(async move { self.0 })
    }

    fn shared<'kestrel>(self: Arc<Self>) -> BoxFut<'kestrel, u32>
    where
        Self: 'kestrel,
    {
        Box::pin(async move { self.0 * 10 })
    }

    fn pinned<'life0, 'life1, 'kestrel>(
        self: Pin<&'life0 mut Self>,
        by: &'life1 u32,
    ) -> BoxFut<'kestrel, u32>
    where
        'life0: 'kestrel,
        'life1: 'kestrel,
        Self: 'kestrel,
    {
        Box::pin(async move {
            let this = self.get_mut();
            this.0 += *by;
            this.0
        })
    }

    fn consume<'kestrel>(self) -> BoxFut<'kestrel, u32>
    where
        Self: Sized,
        Self: 'kestrel,
    {
        Box::pin(async move { self.0 + 1 })
    }

    fn longest<'a, 'life0, 'kestrel>(&'life0 self, a: &'a str, b: &'a str) -> BoxFut<'kestrel, &'a str>
    where
        'a: 'kestrel,
        'life0: 'kestrel,
        Self: 'kestrel,
    {
        Box::pin(async move {
            if a.len() >= b.len() {
                a
            } else {
                b
            }
        })
    }

    fn label<'life0, 'life1, 'life2, 'kestrel>(
        &'life0 self,
        prefix: &'life1 str,
        suffix: &'life2 str,
    ) -> BoxFut<'kestrel, String>
    where
        'life0: 'kestrel,
        'life1: 'kestrel,
        'life2: 'kestrel,
        Self: 'kestrel,
    {
        Box::pin(async move { format!("{}{}{}", prefix, self.0, suffix) })
    }

    fn sum<'life0, 'kestrel>(&'life0 self, pair: (u32, u32), extra: u32, c: u32) -> BoxFut<'kestrel, u32>
    where
        'life0: 'kestrel,
        Self: 'kestrel,
    {
        Box::pin(async move { pair.0 + pair.1 + extra + c + self.0 })
    }

    // The fn pointer keeps its own higher-ranked lifetimes, so the body may
    // call it with a borrow of a local.
    fn apply<'life0, 'kestrel>(&'life0 self, f: fn(&u8) -> &u8) -> BoxFut<'kestrel, u8>
    where
        'life0: 'kestrel,
        Self: 'kestrel,
    {
        Box::pin(async move {
            let local = 7u8;
            *f(&local)
        })
    }
}

fn identity(x: &u8) -> &u8 {
    x
}

#[test]
fn boxed_trait_object_runs_every_method() {
    let mut t: Box<dyn Tally> = Box::new(Count(1));
    assert_eq!(block_on(t.get()), 1);
    block_on(t.add(4));
    assert_eq!(block_on(t.get()), 5);
    let owned = String::from("abc");
    assert_eq!(block_on(t.longest(&owned, "de")), "abc");
    assert_eq!(block_on(t.label("<", ">")), "<5>");
    assert_eq!(block_on(t.sum((1, 2), 3, 4)), 15);
    assert_eq!(block_on(t.apply(identity)), 7);
    assert_eq!(block_on(t.total()), 5);

    // `self: Pin<&mut Self>` through a pinned trait object.
    let mut p: Pin<Box<dyn Tally>> = Box::into_pin(Box::new(Count(1)) as Box<dyn Tally>);
    assert_eq!(block_on(p.as_mut().pinned(&2)), 3);
    assert_eq!(block_on(p.as_mut().pinned(&2)), 5);
}

#[test]
fn arc_trait_object_calls_arc_receiver() {
    let t: Arc<dyn Tally + Send + Sync> = Arc::new(Count(3));
    assert_eq!(block_on(t.clone().shared()), 30);
    assert_eq!(block_on(t.get()), 3);
}

#[test]
fn sized_only_method_by_value() {
    assert_eq!(block_on(Count(8).consume()), 9);
}

#[test]
fn futures_are_send() {
    let mut c = Count(0);
    assert_send(&c.get());
    assert_send(&c.add(1));
    let d: Box<dyn Tally + Send + Sync> = Box::new(Count(2));
    let fut = d.label("", "");
    assert_send(&fut);
    assert_eq!(block_on(fut), "2");
    // A future moved to another thread and run there.
    let shared: Arc<dyn Tally + Send + Sync> = Arc::new(Count(4));
    let handle = std::thread::spawn(move || block_on(shared.shared()));
    assert_eq!(handle.join().unwrap(), 40);
}

// A lifetime of the trait header, used in arguments and in the return type.
#[kestrel]
trait Source<'a> {
    async fn next_word(&mut self) -> Option<&'a str>;
    async fn starts(&self, prefix: &'a str) -> bool;
}

struct Words<'a> {
    rest: &'a str,
}

impl<'a> Source<'a> for Words<'a> {
    // `'a` appears only in the return type: no `'a: 'kestrel` predicate.
    fn next_word<'life0, 'kestrel>(&'life0 mut self) -> BoxFut<'kestrel, Option<&'a str>>
    where
        'life0: 'kestrel,
        Self: 'kestrel,
    {
        Box::pin(async move {
            let text = self.rest.trim_start();
            if text.is_empty() {
                return None;
            }
            let end = text.find(' ').unwrap_or(text.len());
            self.rest = &text[end..];
            Some(&text[..end])
        })
    }

    fn starts<'life0, 'kestrel>(&'life0 self, prefix: &'a str) -> BoxFut<'kestrel, bool>
    where
        'a: 'kestrel,
        'life0: 'kestrel,
        Self: 'kestrel,
    {
        Box::pin(async move { self.rest.trim_start().starts_with(prefix) })
    }
}

#[test]
fn trait_lifetime_outlives_the_object() {
    let text = String::from("alpha beta");
    let word;
    {
        let mut src: Box<dyn Source<'_> + '_> = Box::new(Words { rest: &text });
        assert!(block_on(src.starts("al")));
        word = block_on(src.next_word()).unwrap();
        assert_eq!(block_on(src.next_word()), Some("beta"));
        assert_eq!(block_on(src.next_word()), None);
    }
    // The word borrows from `text`, not from the dropped object.
    assert_eq!(word, "alpha");
}
