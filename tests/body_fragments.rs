// Traits and impls written by a `macro_rules!` macro whose pieces arrive as
// fragments: a method body given as `$body:block`, blocks placed after
// `loop`, `if`, `while`, `for`, `async move` and `let ... else`. The
// compiler hands each fragment to the attribute inside an invisible group,
// which must parse wherever its content may stand. Called through
// `Box<dyn _>`.
#![deny(warnings)]

mod common;

use common::{block_on, yield_once};
use kestrel::kestrel;

macro_rules! counter_trait {
    ($name:ident, $default:block) => {
        #[kestrel]
        pub trait $name: Send + Sync {
            fn base(&self) -> u32;
            async fn plain(&self) -> u32;
            async fn twice(&self) -> u32 $default
        }
    };
}

counter_trait!(Counter, { 42 });

pub struct Fixed(u32);

// Names written at the call site cannot see the method's `self` and
// locals (macro hygiene), so the fragments are self-contained.
macro_rules! counter_impl {
    ($ty:ident, $plain:block, $step:block, $stop:block, $three:block, $zero:block) => {
        #[kestrel]
        impl Counter for $ty {
            fn base(&self) -> u32 {
                self.0
            }

            async fn plain(&self) -> u32 $plain

            async fn twice(&self) -> u32 {
                let mut total = 0;
                let mut n = 0;
                loop {
                    if n == 3 $stop else $step
                    n += 1;
                    total += self.0;
                }
                while total > 100 $stop
                for _ in 0..2 $step
                let from_async = async move $three.await;
                let Some(extra) = Some(self.0) else $zero;
                yield_once().await;
                total + extra + from_async
            }
        }
    };
}

counter_impl!(Fixed, { 7 }, { {} }, { break }, { 3 }, { return 0 });

pub struct Default42(u32);

#[kestrel]
impl Counter for Default42 {
    fn base(&self) -> u32 {
        self.0
    }

    async fn plain(&self) -> u32 {
        self.0
    }
}

#[kestrel]
pub trait Search {
    async fn find(&self, product: u32) -> Option<(u32, u32)>;
    async fn first_above(&self, floor: u32) -> u32;
}

pub struct Upto(u32);

macro_rules! search_impl {
    ($ty:ident, $rows:lifetime, $scan:lifetime) => {
        #[kestrel]
        impl Search for $ty {
            async fn find(&self, product: u32) -> Option<(u32, u32)> {
                let mut found = None;
                $rows: for i in 1..self.0 {
                    for j in 1..self.0 {
                        if j > i {
                            continue $rows;
                        }
                        if i * j == product {
                            found = Some((i, j));
                            break $rows;
                        }
                    }
                }
                found
            }

            async fn first_above(&self, floor: u32) -> u32 {
                let mut n = 0;
                let hit = $scan: loop {
                    n += 1;
                    if n > self.0 {
                        break $scan 0;
                    }
                    if n * n > floor {
                        break $scan n;
                    }
                };
                $scan: {
                    if hit == 0 {
                        break $scan;
                    }
                    yield_once().await;
                }
                hit
            }
        }
    };
}

search_impl!(Upto, 'rows, 'scan);

#[kestrel]
pub trait Sign {
    async fn classify(&self, v: i32) -> &'static str;
}

macro_rules! sign_impl {
    ($ty:ident, $one:literal, $far:literal) => {
        #[kestrel]
        impl Sign for $ty {
            async fn classify(&self, v: i32) -> &'static str {
                match v {
                    -$one => "minus one",
                    -$far..=-2 => "negative",
                    $one => "one",
                    _ => "other",
                }
            }
        }
    };
}

sign_impl!(Upto, 1, 100);

#[kestrel]
pub trait Helpers {
    async fn helped(&self) -> u32;
}

macro_rules! helpers_impl {
    ($ty:ident; $public:vis fn; $private:vis struct) => {
        #[kestrel]
        impl Helpers for $ty {
            async fn helped(&self) -> u32 {
                $public fn four() -> u32 {
                    4
                }
                $private struct Five;
                impl Five {
                    fn get(&self) -> u32 {
                        5
                    }
                }
                four() + Five.get() + self.0
            }
        }
    };
}

helpers_impl!(Upto; pub fn; struct);

#[test]
fn labels_given_as_lifetime_fragments() {
    let s: Box<dyn Search> = Box::new(Upto(10));
    assert_eq!(block_on(s.find(12)), Some((4, 3)));
    assert_eq!(block_on(s.find(97)), None);
    assert_eq!(block_on(s.first_above(20)), 5);
    assert_eq!(block_on(s.first_above(200)), 0);
}

#[test]
fn negated_literal_fragments_in_patterns() {
    let s: Box<dyn Sign> = Box::new(Upto(0));
    let got: Vec<_> = [-1, -50, 1, -101, 0]
        .iter()
        .map(|v| block_on(s.classify(*v)))
        .collect();
    assert_eq!(got, ["minus one", "negative", "one", "other", "other"]);
}

#[test]
fn nested_items_with_visibility_fragments() {
    let h: Box<dyn Helpers> = Box::new(Upto(1));
    assert_eq!(block_on(h.helped()), 10);
}

#[test]
fn bodies_given_as_block_fragments() {
    let c: Box<dyn Counter> = Box::new(Fixed(5));
    assert_eq!(block_on(c.plain()), 7);
    assert_eq!(block_on(c.twice()), 3 * 5 + 5 + 3);
    let d: Box<dyn Counter> = Box::new(Default42(1));
    assert_eq!(block_on(d.plain()), 1);
    assert_eq!(block_on(d.twice()), 42);
}
