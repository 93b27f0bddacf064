// Before edition 2021 a panic macro given a lone string panics with the
// string as written: `{self}` in it names nothing. A `&self` receiver is
// used as it is in the rewritten body, so that reading is kept; the same
// method written natively and under `#[kestrel]` must panic with the same
// message. With arguments the string is a format string in every edition.
#![deny(warnings)]
#![allow(non_fmt_panics)]

#[path = "../../common/mod.rs"]
mod common;

use common::panic_message;
use kestrel::kestrel;
use std::fmt;

pub struct Named(&'static str);

impl fmt::Display for Named {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str(self.0)
    }
}

macro_rules! twins {
    ($($method:item)*) => {
        #[kestrel]
        pub trait Boxed: fmt::Display + Sync {
            $($method)*
        }

        #[allow(async_fn_in_trait)]
        pub trait Native: fmt::Display + Sync {
            $($method)*
        }
    };
}

twins! {
    async fn lone(&self) {
        panic!("{self} failed");
    }
    async fn with_argument(&self) {
        panic!("{self} failed {}", 1);
    }
    async fn unreachable_lone(&self) {
        unreachable!("{self}");
    }
    async fn assert_lone(&self, ok: bool) {
        assert!(ok, "{self} is not ok");
    }
}

impl Boxed for Named {}
impl Native for Named {}


#[test]
fn lone_strings_are_the_message_as_written() {
    let n = Named("job");
    let cases = [
        (panic_message(Boxed::lone(&n)), panic_message(Native::lone(&n))),
        (panic_message(Boxed::with_argument(&n)), panic_message(Native::with_argument(&n))),
        (panic_message(Boxed::unreachable_lone(&n)), panic_message(Native::unreachable_lone(&n))),
        (panic_message(Boxed::assert_lone(&n, false)), panic_message(Native::assert_lone(&n, false))),
    ];
    for (boxed, native) in &cases {
        assert_eq!(boxed, native);
    }
    assert_eq!(cases[0].1, "{self} failed");
    assert_eq!(cases[1].1, "job failed 1");
}
