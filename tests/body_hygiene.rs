// A name `__self` that the user writes keeps meaning the user's own
// variable, next to uses of the receiver: as a parameter, a local, a
// closure parameter, inside macro invocations and a `macro_rules!` in the
// body, and in a format string. Default bodies and impl bodies, called
// through trait objects.
#![deny(warnings)]

mod common;

use common::block_on;
use kestrel::kestrel;

pub struct Item(u8);

impl std::fmt::Display for Item {
    fn fmt(&self, f: &mut std::fmt::Formatter<'_>) -> std::fmt::Result {
        write!(f, "item{}", self.0)
    }
}

// Takes a field through a macro, the way a user's logging macro does.
macro_rules! field {
    ($e:expr) => {
        $e.0
    };
}

#[kestrel]
pub trait Pick: Sync {
    fn new(v: u8) -> Self
    where
        Self: Sized;
    fn value(&self) -> u8;

    async fn pick(&self, __self: &Item) -> u8;

    // Default bodies (borrowing `self` across the future, hence `Sync`): a
    // parameter, then a local shadowing nothing of ours.
    async fn pick_default(&self, __self: &Item) -> (u8, u8) {
        (self.value(), __self.value())
    }

    async fn local(&self) -> u8 {
        let __self = 40;
        self.value() + __self
    }
}

#[kestrel]
impl Pick for Item {
    fn new(v: u8) -> Self {
        Item(v)
    }

    fn value(&self) -> u8 {
        self.0
    }

    async fn pick(&self, __self: &Item) -> u8 {
        __self.0
    }
}

#[kestrel]
pub trait Mixed {
    async fn by_value(self, __self: Item) -> (u8, u8);
    async fn in_macros(&self, __self: &Item) -> String;
    async fn in_closure(&mut self) -> u8;
}

#[kestrel]
impl Mixed for Item {
    async fn by_value(self, __self: Item) -> (u8, u8) {
        (self.0, __self.0)
    }

    // The receiver and the parameter side by side in a user macro, in a
    // `macro_rules!` of the body and in a format string, where `{__self}`
    // is captured from the user's parameter and `{self}` is the receiver.
    async fn in_macros(&self, __self: &Item) -> String {
        macro_rules! both {
            () => {
                (self.0, __self.0)
            };
        }
        let (a, b) = both!();
        let (c, d) = (field!(self), field!(__self));
        format!("{a}{b} {c}{d} {self} {__self} {}", __self.0)
    }

    async fn in_closure(&mut self) -> u8 {
        let add = |__self: u8| __self * 10;
        self.0 += 1;
        add(self.0)
    }
}

#[test]
fn a_parameter_named_like_the_receiver_is_the_parameter() {
    let (a, b) = (Item::new(1), Item::new(2));
    let dyn_a: &dyn Pick = &a;
    assert_eq!(block_on(dyn_a.pick(&b)), 2);
    assert_eq!(block_on(dyn_a.pick_default(&b)), (1, 2));
    assert_eq!(block_on(Mixed::by_value(Item(3), Item(4))), (3, 4));
}

#[test]
fn a_local_named_like_the_receiver_shadows_nothing_of_ours() {
    let a = Item(2);
    let dyn_a: Box<dyn Pick> = Box::new(a);
    assert_eq!(block_on(dyn_a.local()), 42);
    let mut c = Item(4);
    let dyn_c: &mut dyn Mixed = &mut c;
    assert_eq!(block_on(dyn_c.in_closure()), 50);
    assert_eq!(c.0, 5);
}

#[test]
fn macros_see_both_names() {
    let (a, b) = (Item(1), Item(2));
    let dyn_a: &dyn Mixed = &a;
    assert_eq!(block_on(dyn_a.in_macros(&b)), "12 12 item1 item2 2");
}
