// Declared return types inside the future: `impl Trait` outputs, early
// `return` and `?` checked against the declared type, `-> ()`, associated
// types of the trait, and bodies that diverge.
#![deny(warnings)]

mod common;

use common::{block_on, yield_once};
use kestrel::kestrel;
use std::fmt::Display;
use std::sync::Arc;

#[derive(Debug, PartialEq)]
pub enum Failure {
    Empty,
    Parse,
}

impl From<std::num::ParseIntError> for Failure {
    fn from(_: std::num::ParseIntError) -> Self {
        Failure::Parse
    }
}

#[kestrel]
pub trait Calc: Send + Sync {
    type Unit: Display + Send;

    fn unit(&self) -> Self::Unit;

    // `?` converts through `From` into the declared error type, and an
    // early `return` gives the declared type without help.
    async fn parse(&self, text: String) -> Result<u32, Failure> {
        if text.is_empty() {
            return Err(Failure::Empty);
        }
        yield_once().await;
        let n: u32 = text.trim().parse()?;
        Ok(n * 2)
    }

    async fn first_even(&self, values: Vec<u32>) -> Option<u32> {
        for v in values {
            if v % 2 == 0 {
                return Some(v);
            }
        }
        None
    }

    async fn unit_value(&self) -> () {
        yield_once().await;
    }

    async fn assoc(&self) -> Self::Unit {
        self.unit()
    }

    async fn never_returns(&self) -> u32 {
        loop {
            yield_once().await;
        }
    }

    async fn fails(&self) -> u32 {
        panic!("no value for {}", self.unit())
    }
}

pub struct Meters;

#[kestrel]
impl Calc for Meters {
    type Unit = &'static str;

    fn unit(&self) -> &'static str {
        "m"
    }

    // An impl body with an early return from inside a loop and a `break`
    // with a value.
    async fn first_even(&self, values: Vec<u32>) -> Option<u32> {
        let mut seen = 0;
        loop {
            if seen >= values.len() {
                return None;
            }
            if values[seen] % 2 == 0 {
                break Some(values[seen] + 1000);
            }
            seen += 1;
        }
    }
}

// `impl Trait` outputs keep a trait from being used as a trait object, so
// these methods are called on the type.
#[kestrel]
pub trait Shown {
    fn unit(&self) -> String;

    async fn shown(&self, n: u32) -> impl Display {
        format!("{}{}", n, self.unit())
    }

    async fn items(&self) -> Vec<impl Display>;
}

#[kestrel]
impl Shown for Meters {
    fn unit(&self) -> String {
        String::from("m")
    }

    async fn items(&self) -> Vec<impl Display> {
        vec![1, 2]
    }
}

// A borrowed output: the lifetime elided in the return type is the
// receiver's, inside the future as outside it.
#[kestrel]
pub trait Named {
    async fn name(&self) -> &str;
    async fn first_word(&self) -> Option<&str> {
        self.name().await.split(' ').next()
    }
}

pub struct Person(String);

#[kestrel]
impl Named for Person {
    async fn name(&self) -> &str {
        yield_once().await;
        &self.0
    }
}

#[test]
fn borrowed_outputs() {
    let p: Box<dyn Named + Sync> = Box::new(Person(String::from("Ada Lovelace")));
    assert_eq!(block_on(p.name()), "Ada Lovelace");
    assert_eq!(block_on(p.first_word()), Some("Ada"));
}

#[test]
fn question_mark_and_early_return() {
    let calc: Box<dyn Calc<Unit = &'static str>> = Box::new(Meters);
    assert_eq!(block_on(calc.parse(String::from("21"))), Ok(42));
    assert_eq!(block_on(calc.parse(String::new())), Err(Failure::Empty));
    assert_eq!(block_on(calc.parse(String::from("x"))), Err(Failure::Parse));
}

#[test]
fn early_return_in_default_and_impl_bodies() {
    struct Plain;
    #[kestrel]
    impl Calc for Plain {
        type Unit = u8;
        fn unit(&self) -> u8 {
            0
        }
    }
    let plain: Arc<dyn Calc<Unit = u8>> = Arc::new(Plain);
    assert_eq!(block_on(plain.first_even(vec![1, 3, 4, 6])), Some(4));
    assert_eq!(block_on(plain.first_even(vec![1])), None);
    let meters: Arc<dyn Calc<Unit = &'static str>> = Arc::new(Meters);
    assert_eq!(block_on(meters.first_even(vec![3, 8])), Some(1008));
    assert_eq!(block_on(meters.first_even(vec![3])), None);
}

#[test]
fn impl_trait_and_associated_type_outputs() {
    let calc: Box<dyn Calc<Unit = &'static str>> = Box::new(Meters);
    assert_eq!(block_on(Meters.shown(5)).to_string(), "5m");
    assert_eq!(block_on(calc.assoc()), "m");
    block_on(calc.unit_value());
    let items: Vec<String> = block_on(Meters.items()).iter().map(|i| i.to_string()).collect();
    assert_eq!(items, ["1", "2"]);
}

#[test]
#[should_panic(expected = "no value for m")]
fn panicking_body() {
    let calc: Box<dyn Calc<Unit = &'static str>> = Box::new(Meters);
    block_on(calc.fails());
}

#[test]
fn looping_body_stays_pending() {
    use std::task::{Context, Poll, Wake, Waker};
    struct Noop;
    impl Wake for Noop {
        fn wake(self: Arc<Self>) {}
    }
    let calc: Box<dyn Calc<Unit = &'static str>> = Box::new(Meters);
    let mut fut = calc.never_returns();
    let waker = Waker::from(Arc::new(Noop));
    let mut cx = Context::from_waker(&waker);
    for _ in 0..3 {
        assert!(std::future::Future::poll(fut.as_mut(), &mut cx) == Poll::Pending);
    }
}
