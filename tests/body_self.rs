// Bodies that use the receiver everywhere it can appear: expressions,
// closures, async blocks, standard and user macros, and next to nested items
// that have a `self` and `Self` of their own. Default bodies and impl
// bodies, called through `Box<dyn _>` and `Arc<dyn _>`.
#![deny(warnings)]

mod common;

use common::{assert_send, block_on, yield_once};
use kestrel::kestrel;
use std::sync::Arc;

// `Sync` as a supertrait: default bodies borrow `self` across awaits, so
// their futures are `Send` only for a `Sync` implementor, `dyn Inventory`
// included.
#[kestrel]
pub trait Inventory: Send + Sync {
    fn name(&self) -> &str;
    fn items(&self) -> &[u32];

    // The receiver in method calls, arguments, closures, an async
    // block awaited later, and an await in between.
    async fn total(&self) -> u32 {
        let doubled: Vec<u32> = self.items().iter().map(|i| self.scale(*i)).collect();
        let later = async move { self.items().len() as u32 };
        yield_once().await;
        doubled.iter().sum::<u32>() + later.await
    }

    // Standard macros see the renamed receiver in their arguments and in
    // their format strings.
    async fn describe(&self) -> String {
        assert!(!self.name().is_empty(), "unnamed inventory");
        let first = format!("{}:{}", self.name(), self.items().len());
        println!("{}", self.name());
        // `{self:p}` is the receiver the future holds: the same address.
        let address = format!("{self:p}");
        assert!(address.starts_with("0x"));
        first
    }

    // A `macro_rules!` defined in the body and mentioning `self`.
    async fn first_item(&self) -> Option<u32> {
        macro_rules! head {
            () => {
                self.items().first().copied()
            };
        }
        head!()
    }

    // Nested items keep their own `self` and `Self`.
    async fn nested(&self) -> u32 {
        struct Doubler(u32);
        impl Doubler {
            fn new(v: u32) -> Self {
                Self(v * 2)
            }
            fn get(&self) -> u32 {
                self.0
            }
        }
        fn plus_one(v: u32) -> u32 {
            v + 1
        }
        const BASE: u32 = 100;
        plus_one(Doubler::new(self.items().len() as u32).get()) + BASE
    }

    fn scale(&self, v: u32) -> u32 {
        v * 2
    }
}

pub struct Shelf {
    name: String,
    items: Vec<u32>,
    log: std::sync::Mutex<Vec<String>>,
}

impl Shelf {
    fn new(name: &str, items: &[u32]) -> Self {
        Shelf { name: name.to_string(), items: items.to_vec(), log: Default::default() }
    }
}

#[kestrel]
impl Inventory for Shelf {
    fn name(&self) -> &str {
        &self.name
    }

    fn items(&self) -> &[u32] {
        &self.items
    }

    // An impl body that overrides a default, with struct field access, a
    // guarded match on fields and a closure that borrows a field.
    async fn first_item(&self) -> Option<u32> {
        self.log.lock().unwrap().push(String::from("first_item"));
        match self.items.as_slice() {
            [] => None,
            [only] if *only > 10 => Some(*only),
            [head, ..] => Some(*head + self.items.iter().filter(|i| **i > *head).count() as u32),
        }
    }
}

// A trait whose methods take the receiver in several forms, implemented in
// an impl block: `&mut self`, `self: Box<Self>`, `self: Arc<Self>`.
#[kestrel]
pub trait Counter {
    async fn bump(&mut self, by: u32) -> u32;
    async fn finish(self: Box<Self>) -> u32;
    async fn peek(self: Arc<Self>) -> u32;
}

pub struct Count(u32);

#[kestrel]
impl Counter for Count {
    async fn bump(&mut self, by: u32) -> u32 {
        self.0 += by;
        let current = &mut self.0;
        *current += 1;
        self.0
    }

    async fn finish(self: Box<Self>) -> u32 {
        let this = *self;
        this.0
    }

    async fn peek(self: Arc<Self>) -> u32 {
        let other = Arc::clone(&self);
        self.0 + other.0
    }
}

#[test]
fn receiver_in_expressions_closures_and_async_blocks() {
    let shelf: Box<dyn Inventory> = Box::new(Shelf::new("a", &[1, 2, 3]));
    // (2 + 4 + 6) + 3 items
    assert_eq!(block_on(shelf.total()), 15);
    let shared: Arc<dyn Inventory> = Arc::new(Shelf::new("b", &[5]));
    assert_eq!(block_on(shared.total()), 11);
}

#[test]
fn receiver_in_standard_macros() {
    let shelf: Box<dyn Inventory> = Box::new(Shelf::new("abc", &[1, 2]));
    let text = block_on(shelf.describe());
    assert_eq!(text, "abc:2");
}

#[test]
#[should_panic(expected = "unnamed inventory")]
fn assert_in_body_sees_the_receiver() {
    let shelf: Box<dyn Inventory> = Box::new(Shelf::new("", &[]));
    block_on(shelf.describe());
}

#[test]
fn user_macro_and_overriding_impl() {
    // The default body, through a type that does not override it.
    struct Plain(Vec<u32>);
    #[kestrel]
    impl Inventory for Plain {
        fn name(&self) -> &str {
            "plain"
        }
        fn items(&self) -> &[u32] {
            &self.0
        }
    }
    let plain: Box<dyn Inventory> = Box::new(Plain(vec![7, 8]));
    assert_eq!(block_on(plain.first_item()), Some(7));
    let empty: Box<dyn Inventory> = Box::new(Plain(vec![]));
    assert_eq!(block_on(empty.first_item()), None);

    let shelf = Shelf::new("s", &[2, 5, 9, 1]);
    assert_eq!(block_on(shelf.first_item()), Some(4));
    assert_eq!(block_on(Shelf::new("t", &[12]).first_item()), Some(12));
    assert_eq!(*shelf.log.lock().unwrap(), vec![String::from("first_item")]);
}

#[test]
fn nested_items_keep_their_own_self() {
    let shelf: Arc<dyn Inventory> = Arc::new(Shelf::new("n", &[1, 1, 1, 1]));
    assert_eq!(block_on(shelf.nested()), 109);
}

#[test]
fn receivers_of_every_form_through_trait_objects() {
    let mut count: Box<dyn Counter> = Box::new(Count(1));
    assert_eq!(block_on(count.bump(3)), 5);
    assert_eq!(block_on(count.bump(0)), 6);
    assert_eq!(block_on(count.finish()), 6);
    let shared: Arc<dyn Counter> = Arc::new(Count(4));
    assert_eq!(block_on(shared.peek()), 8);
}

#[test]
fn futures_of_bodies_are_send() {
    let shelf = Shelf::new("x", &[1]);
    let fut = shelf.total();
    assert_send(&fut);
    assert_eq!(block_on(fut), 3);
    let mut count = Count(0);
    let fut = count.bump(1);
    assert_send(&fut);
    assert_eq!(block_on(fut), 2);
}
