// The rewritten signatures with the attribute on both the trait and the
// impl: every receiver form, elided and named lifetimes, generic methods,
// `impl Trait` and fn-pointer arguments, default methods, through trait
// objects, with the futures `Send` unless `?Send` was given.
#![deny(warnings)]

mod common;

use common::{assert_send, block_on, yield_once};
use kestrel::kestrel;
use std::cell::Cell;
use std::fmt::Display;
use std::pin::Pin;
use std::rc::Rc;
use std::sync::Arc;

#[kestrel]
trait Account {
    async fn balance(&self) -> i64;
    async fn deposit(&mut self, amount: i64);
    async fn close(self: Box<Self>) -> i64;
    async fn audit(self: Arc<Self>) -> String;
    async fn pinned(self: Pin<&mut Self>, fee: &i64) -> i64;
    async fn owner<'a>(&'a self, fallback: &'a str) -> &'a str;
    // Without a body the trait names its arguments; the impl's patterns
    // are its own.
    async fn memo(&self, prefix: &str, pair: (i64, i64), _: u8, scale: i64) -> String;
    async fn apply(&self, f: fn(&i64) -> &i64) -> i64;

    // Default bodies: a shared borrow of self needs `Self: Sync`.
    async fn doubled(&self) -> i64 {
        self.balance().await * 2
    }
    async fn describe(&self, label: &str) -> String {
        format!("{}: {}", label, self.balance().await)
    }
}

#[derive(Default)]
struct Wallet {
    cents: i64,
    name: Option<String>,
}

#[kestrel]
impl Account for Wallet {
    async fn balance(&self) -> i64 {
        yield_once().await;
        self.cents
    }

    async fn deposit(&mut self, amount: i64) {
        yield_once().await;
        self.cents += amount;
    }

    async fn close(self: Box<Self>) -> i64 {
        self.cents
    }

    async fn audit(self: Arc<Self>) -> String {
        format!("audited {}", self.cents)
    }

    async fn pinned(self: Pin<&mut Self>, fee: &i64) -> i64 {
        let this = self.get_mut();
        this.cents -= *fee;
        this.cents
    }

    async fn owner<'a>(&'a self, fallback: &'a str) -> &'a str {
        self.name.as_deref().unwrap_or(fallback)
    }

    async fn memo(&self, prefix: &str, (a, b): (i64, i64), _: u8, mut scale: i64) -> String {
        scale += 1;
        format!("{}{}", prefix, (a + b) * scale + self.cents)
    }

    // The fn pointer is higher-ranked: it may be called with a borrow of a
    // local of the body.
    async fn apply(&self, f: fn(&i64) -> &i64) -> i64 {
        let local = self.cents + 1;
        *f(&local)
    }
}

fn same(x: &i64) -> &i64 {
    x
}

#[test]
fn boxed_object_calls_every_method() {
    let mut w: Box<dyn Account + Send + Sync> = Box::new(Wallet::default());
    block_on(w.deposit(5));
    assert_eq!(block_on(w.balance()), 5);
    assert_eq!(block_on(w.doubled()), 10);
    assert_eq!(block_on(w.describe("w")), "w: 5");
    let fallback = String::from("nobody");
    assert_eq!(block_on(w.owner(&fallback)), "nobody");
    assert_eq!(block_on(w.memo("=", (1, 2), 0, 1)), "=11");
    assert_eq!(block_on(w.apply(same)), 6);
    assert_eq!(block_on(w.close()), 5);

    let mut p: Pin<Box<dyn Account>> = Box::into_pin(Box::new(Wallet { cents: 9, name: None }) as Box<dyn Account>);
    assert_eq!(block_on(p.as_mut().pinned(&2)), 7);
}

#[test]
fn arc_object_and_send_futures() {
    let w: Arc<dyn Account + Send + Sync> = Arc::new(Wallet { cents: 3, name: Some("ann".into()) });
    let fut = w.clone().audit();
    assert_send(&fut);
    let handle = std::thread::spawn(move || block_on(fut));
    assert_eq!(handle.join().unwrap(), "audited 3");
    assert_send(&w.balance());
    assert_send(&w.doubled());
    assert_eq!(block_on(w.owner("x")), "ann");
}

#[kestrel]
trait Render {
    async fn join<T: Display + Sync, F>(&self, items: &[T], keep: F) -> String
    where
        F: Fn(&T) -> bool + Send;
    async fn show(&self, v: impl Display + Send) -> String;
    async fn call(&self, f: impl Fn(&u8) -> &u8 + Send) -> u8;
    async fn head<const N: usize>(&self, arr: [u8; N]) -> u8;
}

struct Plain;

#[kestrel]
impl Render for Plain {
    async fn join<T: Display + Sync, F>(&self, items: &[T], keep: F) -> String
    where
        F: Fn(&T) -> bool + Send,
    {
        items.iter().filter(|i| keep(i)).map(|i| i.to_string()).collect::<Vec<_>>().join(",")
    }

    async fn show(&self, v: impl Display + Send) -> String {
        format!("<{}>", v)
    }

    async fn call(&self, f: impl Fn(&u8) -> &u8 + Send) -> u8 {
        let local = 4u8;
        *f(&local)
    }

    async fn head<const N: usize>(&self, arr: [u8; N]) -> u8 {
        arr[0]
    }
}

#[test]
fn generic_methods_and_impl_trait_arguments() {
    let r = Plain;
    assert_eq!(block_on(r.join(&[1, 2, 3], |x: &i32| *x != 2)), "1,3");
    assert_eq!(block_on(r.show(7)), "<7>");
    // The caller's closure returns the borrow it was given.
    assert_eq!(block_on(r.call(|x| x)), 4);
    assert_eq!(block_on(r.head([8, 9])), 8);
    assert_send(&r.show("s"));
}

// A lifetime of the trait header in arguments and in the return type.
#[kestrel]
trait Cursor<'a> {
    async fn next(&mut self) -> Option<&'a str>;
    async fn skip(&mut self, word: &'a str) -> bool;
}

struct Words<'a>(&'a str);

#[kestrel]
impl<'a> Cursor<'a> for Words<'a> {
    async fn next(&mut self) -> Option<&'a str> {
        let text = self.0.trim_start();
        if text.is_empty() {
            return None;
        }
        let end = text.find(' ').unwrap_or(text.len());
        self.0 = &text[end..];
        Some(&text[..end])
    }

    async fn skip(&mut self, word: &'a str) -> bool {
        let text = self.0.trim_start();
        match text.strip_prefix(word) {
            Some(rest) => {
                self.0 = rest;
                true
            }
            None => false,
        }
    }
}

#[test]
fn trait_lifetime_outlives_the_object() {
    let text = String::from("one two");
    let first;
    {
        let mut c: Box<dyn Cursor<'_> + '_> = Box::new(Words(&text));
        assert!(block_on(c.skip("one")));
        first = block_on(c.next());
    }
    assert_eq!(first, Some("two"));
}

// `?Send`: the futures may hold an `Rc` across an await.
#[kestrel(?Send)]
trait Tick {
    async fn tick(&self) -> u32;
    async fn twice(&self) -> u32 {
        self.tick().await + self.tick().await
    }
}

struct Clock(Rc<Cell<u32>>);

#[kestrel(?Send)]
impl Tick for Clock {
    async fn tick(&self) -> u32 {
        let held = Rc::clone(&self.0);
        yield_once().await;
        held.set(held.get() + 1);
        held.get()
    }
}

#[test]
fn local_futures_need_not_be_send() {
    let c: Box<dyn Tick> = Box::new(Clock(Rc::new(Cell::new(0))));
    assert_eq!(block_on(c.tick()), 1);
    assert_eq!(block_on(c.twice()), 5);
}

// A `$vis` fragment in front of a member reaches the attribute as an
// invisible group holding the visibility, empty when none was written; the
// member goes on after it.
macro_rules! member_with_vis {
    ($vis:vis $trait_name:ident for $ty:ident) => {
        #[kestrel]
        trait $trait_name: Sync {
            $vis async fn get(&self) -> u8;
            $vis async fn doubled(&self) -> u8 {
                self.get().await * 2
            }
        }

        struct $ty(u8);

        #[kestrel]
        impl $trait_name for $ty {
            $vis async fn get(&self) -> u8 {
                self.0
            }
        }
    };
}

member_with_vis!(Gauge for Needle);

#[test]
fn members_after_a_visibility_fragment() {
    let g: Box<dyn Gauge> = Box::new(Needle(4));
    assert_eq!(block_on(g.get()), 4);
    assert_eq!(block_on(g.doubled()), 8);
    assert_send(&g.doubled());
}
