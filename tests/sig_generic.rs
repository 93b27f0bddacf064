// Generic methods, `impl Trait` arguments and `?Send` traits, again with
// hand-written impls whose signatures must match the rewritten ones.
#![deny(warnings)]

mod common;

use common::{assert_send, block_on, yield_once};
use kestrel::kestrel;
use std::cell::Cell;
use std::fmt::Display;
use std::future::Future;
use std::pin::Pin;
use std::rc::Rc;

type BoxFut<'k, T> = Pin<Box<dyn Future<Output = T> + Send + 'k>>;
type LocalFut<'k, T> = Pin<Box<dyn Future<Output = T> + 'k>>;

// Bounds of the method's own parameters move to the where clause behind
// `'kestrel`, after the user's own predicates.
#[kestrel]
trait Visit {
    async fn count<T: PartialEq + Sync, F>(&self, items: &[T], keep: F) -> usize
    where
        F: Fn(&T) -> bool + Send;
    async fn show(&self, v: impl Display + Send) -> String;
    async fn show_ref(&self, v: &impl Display) -> String;
    async fn first<const N: usize>(&self, arr: [u8; N]) -> u8;
    async fn call(&self, f: impl Fn(&u8) -> &u8 + Send) -> u8;
    async fn pick<'a: 'b, 'b>(&self, a: &'a str, b: &'b str) -> &'b str;
}

struct Visitor;

impl Visit for Visitor {
    fn count<'life0, 'life1, 'kestrel, T, F>(&'life0 self, items: &'life1 [T], keep: F) -> BoxFut<'kestrel, usize>
    where
        F: Fn(&T) -> bool + Send,
        T: 'kestrel + PartialEq + Sync,
        F: 'kestrel,
        'life0: 'kestrel,
        'life1: 'kestrel,
        Self: 'kestrel,
    {
        Box::pin(async move {
            yield_once().await;
            items.iter().filter(|i| keep(i)).count()
        })
    }

    fn show<'life0, 'kestrel>(&'life0 self, v: impl 'kestrel + Display + Send) -> BoxFut<'kestrel, String>
    where
        'life0: 'kestrel,
        Self: 'kestrel,
    {
        Box::pin(async move { format!("[{}]", v) })
    }

    fn show_ref<'life0, 'life1, 'kestrel>(&'life0 self, v: &'life1 (impl 'kestrel + Display)) -> BoxFut<'kestrel, String>
    where
        'life0: 'kestrel,
        'life1: 'kestrel,
        Self: 'kestrel,
    {
        let text = v.to_string();
        Box::pin(async move { text })
    }

    fn first<'life0, 'kestrel, const N: usize>(&'life0 self, arr: [u8; N]) -> BoxFut<'kestrel, u8>
    where
        'life0: 'kestrel,
        Self: 'kestrel,
    {
        Box::pin(async move { arr[0] })
    }

    // `Fn(&u8) -> &u8` keeps its own higher-ranked lifetimes: the caller's
    // `|x| x` returns what it was given.
    fn call<'life0, 'kestrel>(&'life0 self, f: impl 'kestrel + Fn(&u8) -> &u8 + Send) -> BoxFut<'kestrel, u8>
    where
        'life0: 'kestrel,
        Self: 'kestrel,
    {
        Box::pin(async move {
            let local = 9u8;
            *f(&local)
        })
    }

    fn pick<'a, 'b, 'life0, 'kestrel>(&'life0 self, a: &'a str, b: &'b str) -> BoxFut<'kestrel, &'b str>
    where
        'a: 'kestrel + 'b,
        'b: 'kestrel,
        'life0: 'kestrel,
        Self: 'kestrel,
    {
        Box::pin(async move {
            if a < b {
                a
            } else {
                b
            }
        })
    }
}

#[test]
fn generic_methods_run() {
    let v = Visitor;
    assert_eq!(block_on(v.count(&[1, 2, 3, 4], |x: &i32| *x % 2 == 0)), 2);
    assert_eq!(block_on(v.show(5)), "[5]");
    assert_eq!(block_on(v.show_ref(&"r")), "r");
    assert_eq!(block_on(v.first([4, 5, 6])), 4);
    assert_eq!(block_on(v.call(|x| x)), 9);
    assert_eq!(block_on(v.pick("a", "b")), "a");
    assert_send(&v.show(1));
    assert_send(&v.call(|x| x));
}

// Without `Send`, a future may hold an `Rc` across an await point.
#[kestrel(?Send)]
trait Local {
    async fn bump(&self, by: u32) -> u32;
    async fn share(&self, cell: &Rc<Cell<u32>>);
}

struct Shared(Rc<Cell<u32>>);

impl Local for Shared {
    fn bump<'life0, 'kestrel>(&'life0 self, by: u32) -> LocalFut<'kestrel, u32>
    where
        'life0: 'kestrel,
        Self: 'kestrel,
    {
        Box::pin(async move {
            let held = Rc::clone(&self.0);
            yield_once().await;
            held.set(held.get() + by);
            held.get()
        })
    }

    fn share<'life0, 'life1, 'kestrel>(&'life0 self, cell: &'life1 Rc<Cell<u32>>) -> LocalFut<'kestrel, ()>
    where
        'life0: 'kestrel,
        'life1: 'kestrel,
        Self: 'kestrel,
    {
        Box::pin(async move {
            yield_once().await;
            cell.set(self.0.get());
        })
    }
}

#[test]
fn local_trait_futures_need_not_be_send() {
    let s: Box<dyn Local> = Box::new(Shared(Rc::new(Cell::new(1))));
    assert_eq!(block_on(s.bump(2)), 3);
    let out = Rc::new(Cell::new(0));
    block_on(s.share(&out));
    assert_eq!(out.get(), 3);
}

// Lifetimes the user named like the generated ones (`'life0`), on the
// method and on the impl header: the generated names go around them, so
// what compiles without the attribute compiles with it.
#[kestrel]
trait Named {
    async fn join<'life0>(&'life0 self, x: &str, y: &'life0 str) -> usize;
}

struct Holder<'life0>(&'life0 str);

#[kestrel]
impl<'life0> Named for Holder<'life0> {
    async fn join<'a>(&'a self, x: &str, y: &'a str) -> usize {
        self.0.len() + x.len() + y.len()
    }
}

#[test]
fn lifetimes_named_like_generated_ones_compile() {
    let text = String::from("abc");
    let held: Box<dyn Named + '_> = Box::new(Holder(&text));
    assert_eq!(block_on(held.join("de", "f")), 6);
}

// Parenthesized arguments written after `::` (`Fn::(u8) -> u8`), which
// rustc reads as `Fn(u8) -> u8`, in an argument and in the return type of
// a method that `#[cfg]` removes (whose type is then never resolved).
#[kestrel]
trait Spelled {
    async fn apply(&self, f: Box<dyn Fn::(u8) -> u8 + Send>, x: u8) -> u8;
    #[cfg(any())]
    async fn sleep(&self) -> Self::(Sleep);
}

struct Applier;

#[kestrel]
impl Spelled for Applier {
    async fn apply(&self, f: Box<dyn Fn::(u8) -> u8 + Send>, x: u8) -> u8 {
        f(x)
    }
    #[cfg(any())]
    async fn sleep(&self) -> Self::(Sleep) {}
}

#[test]
fn parenthesized_arguments_after_colons_parse() {
    let a: &dyn Spelled = &Applier;
    assert_eq!(block_on(a.apply(Box::new(|x| x + 1), 4)), 5);
}
