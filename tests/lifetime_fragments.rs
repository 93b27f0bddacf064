//! Lifetimes handed to the attribute as `$l:lifetime` fragments of a
//! `macro_rules!` expansion: the compiler wraps each one in an invisible
//! group, and every lifetime position must accept it.
#![deny(warnings)]

mod common;

use std::borrow::Cow;

macro_rules! stamp {
    ($l:lifetime) => {
        #[kestrel::kestrel]
        pub trait Text<$l> {
            async fn first(&$l self, s: &$l str) -> Cow<$l, str>;
            async fn show(&self, t: &$l (dyn std::fmt::Debug + Sync + $l)) -> String;
        }

        pub struct Upper;

        #[kestrel::kestrel]
        impl<$l> Text<$l> for Upper {
            async fn first(&$l self, s: &$l str) -> Cow<$l, str> {
                Cow::Borrowed(&s[..1])
            }
            async fn show(&self, t: &$l (dyn std::fmt::Debug + Sync + $l)) -> String {
                format!("{:?}", t)
            }
        }
    };
}

stamp!('a);

#[test]
fn grouped_lifetimes_parse_in_every_position() {
    let upper = Upper;
    let text: &dyn Text<'_> = &upper;
    assert_eq!(common::block_on(text.first("kestrel")), "k");
    assert_eq!(common::block_on(text.show(&7u32)), "7");
}
