// The receiver in a rewritten body means, shows and formats what it does in
// the `async fn` the user wrote. Each method is written once, as a native
// `async fn` in a trait and under `#[kestrel]` from the same tokens, and
// both must give the same result, the same panic message and the same
// text, for every kind of receiver: `&self` (used as it is), `&mut self`,
// `self: Box<Self>` and `mut self` (moved into the future under another
// name).
#![deny(warnings)]

mod common;

use common::{block_on, panic_message};
use kestrel::kestrel;

// Paths through the module itself, which `self::` names in macros' tokens.
mod codes {
    pub const OK: u32 = 200;
}
const LIMIT: u32 = 9;
#[derive(Clone, Copy, Debug, PartialEq)]
pub enum Kind {
    A,
    B,
}

#[derive(Clone, Copy, Debug, Default, PartialEq)]
pub struct Counter(u32);

impl std::fmt::Display for Counter {
    fn fmt(&self, f: &mut std::fmt::Formatter<'_>) -> std::fmt::Result {
        write!(f, "counter {}", self.0)
    }
}

impl Counter {
    fn open(&self) -> bool {
        self.0 > 3
    }
}

macro_rules! twins {
    ($($method:item)*) => {
        #[kestrel]
        pub trait Boxed: Sized + Send + Sync {
            fn get(&self) -> Counter;
            $($method)*
        }

        #[allow(async_fn_in_trait)]
        pub trait Native: Sized + Send + Sync {
            fn get(&self) -> Counter;
            $($method)*
        }
    };
}

twins! {
    // `self::` starts a path, in macros' tokens too.
    async fn module_paths(&self) -> (Vec<u32>, bool, u32) {
        assert_eq!(self.get().0 + self::LIMIT, self::LIMIT + self.get().0);
        let k = if self.get().0 > 100 { self::Kind::B } else { self::Kind::A };
        (vec![self::codes::OK, self.get().0], matches!(k, self::Kind::A), self::LIMIT)
    }

    // The texts macros make of their tokens.
    async fn texts_shared(&self) -> &'static str {
        stringify!(self.get().0 == 1)
    }
    async fn texts_mut(&mut self) -> &'static str {
        stringify!(self.get().0 == 1)
    }
    async fn assert_shared(&self) {
        assert!(self.get().open());
    }
    async fn assert_mut(&mut self) {
        assert!(self.get().open() && self.get().0 != 3);
    }
    async fn assert_boxed(self: Box<Self>) {
        debug_assert!(self.get().open(),);
    }
    async fn assert_owned(self) {
        assert!(self.get().0==7);
    }

    // A macro whose tokens define a function keeps the function's own names
    // and renames the rest.
    async fn fn_in_macro(self: Box<Self>) -> u32 {
        let mut c = self.get();
        macro_rules! step {
            () => {{
                fn clamp(x: u32) -> u32 {
                    x.min(self::LIMIT)
                }
                c.0 = clamp(self.get().0 + 1);
            }};
        }
        step!();
        c.0
    }

    // A format string naming the receiver, through a raw macro name too,
    // after the receiver changed.
    async fn format_changed(mut self) -> (String, String, String)
    where
        Self: Copy + std::fmt::Display + From<Counter>,
    {
        self = Self::from(Counter(5));
        (r#format!("{self}"), std::r#format!("[{self}]"), format!("{self:>12}"))
    }
}

impl Boxed for Counter {
    fn get(&self) -> Counter {
        *self
    }
}

impl Native for Counter {
    fn get(&self) -> Counter {
        *self
    }
}


#[test]
fn module_paths_and_texts_as_natively() {
    for v in [0, 5] {
        let c = Counter(v);
        assert_eq!(block_on(Boxed::module_paths(&c)), block_on(Native::module_paths(&c)));
        let mut m = c;
        assert_eq!(block_on(Boxed::texts_shared(&c)), block_on(Native::texts_shared(&c)));
        assert_eq!(block_on(Boxed::texts_mut(&mut m)), block_on(Native::texts_mut(&mut m)));
    }
    assert_eq!(block_on(Boxed::module_paths(&Counter(1))).0, vec![200, 1]);
}

#[test]
fn assertions_fail_with_the_native_message() {
    for v in [0, 3, 7] {
        let c = Counter(v);
        let (mut a, mut b) = (c, c);
        let cases = [
            (panic_message(Boxed::assert_shared(&c)), panic_message(Native::assert_shared(&c))),
            (panic_message(Boxed::assert_mut(&mut a)), panic_message(Native::assert_mut(&mut b))),
            (
                panic_message(Boxed::assert_boxed(Box::new(c))),
                panic_message(Native::assert_boxed(Box::new(c))),
            ),
            (panic_message(Boxed::assert_owned(c)), panic_message(Native::assert_owned(c))),
        ];
        for (boxed, native) in cases {
            assert_eq!(boxed, native, "receiver {v}");
        }
    }
    assert_eq!(
        panic_message(Boxed::assert_mut(&mut Counter(0))),
        "assertion failed: self.get().open() && self.get().0 != 3"
    );
}

#[test]
fn functions_in_macros_and_format_strings_as_natively() {
    for v in [0, 4, 20] {
        let c = Counter(v);
        assert_eq!(
            block_on(Boxed::fn_in_macro(Box::new(c))),
            block_on(Native::fn_in_macro(Box::new(c)))
        );
        assert_eq!(block_on(Boxed::format_changed(c)), block_on(Native::format_changed(c)));
    }
    assert_eq!(block_on(Boxed::format_changed(Counter(1))).0, "counter 5");
}
