// Arguments moved into the future: identifier patterns with `mut` and
// `ref`, `_`, destructuring patterns, reference arguments that are only
// borrowed, and `#[cfg]` on arguments. Called through trait objects.
#![deny(warnings)]

mod common;

use common::{block_on, yield_once};
use kestrel::kestrel;
use std::sync::Arc;

pub struct Pair {
    pub left: u8,
    pub right: u8,
}

#[kestrel]
pub trait Args: Send + Sync {
    fn offset(&self) -> u8;

    async fn tuple(&self, (a, b): (u8, u8)) -> u8 {
        yield_once().await;
        a + b + self.offset()
    }

    async fn wildcard(&self, first: u8, _: u8, _: String) -> u8 {
        first
    }

    async fn mutable(&self, mut x: u8) -> u8 {
        x += self.offset();
        yield_once().await;
        x * 2
    }

    async fn by_ref(&self, ref text: String, ref mut other: String) -> usize {
        other.push_str(text.as_str());
        yield_once().await;
        other.len()
    }

    // `ref` bindings borrow from the future's own copy of the argument.
    async fn ref_patterns(&self, ref d: u8, ref mut m: Vec<u8>, ref pair @ (first, _): (u8, u8)) -> u8 {
        m.push(*d);
        yield_once().await;
        let whole: &(u8, u8) = pair;
        *d + first + whole.1 + m.len() as u8
    }

    async fn destructure(&self, Pair { left, right: mut r }: Pair, [c, d]: [u8; 2]) -> u8 {
        r += 1;
        left + r + c + d
    }

    async fn borrowed(&self, v: &mut Vec<u8>, (a, b): &(u8, u8), &c: &u8, d: Option<&u8>) -> u8 {
        v.push(*a);
        yield_once().await;
        v.push(*b);
        c + d.copied().unwrap_or(0)
    }

    async fn configured(
        &self,
        #[cfg(test)] kept: u8,
        #[cfg(not(test))] dropped: u8,
        #[allow(unused_variables)] _ignored: u8,
        #[cfg(test)] borrowed: &u8,
    ) -> u8 {
        #[cfg(not(test))]
        let _ = dropped;
        kept + *borrowed
    }

    // Lint levels on arguments reach the bindings the body uses, so none of
    // these warns, and no expectation is left unfulfilled or fulfilled twice
    // (both would fail this file, which denies warnings).
    async fn linted(
        &self,
        #[allow(unused_variables)] reason: String,
        #[expect(unused_variables)] unused: String,
        #[expect(non_snake_case)] Count: u8,
        #[expect(unused_mut)] mut unchanged: u8,
        #[expect(unused_variables)] (used, other): (u8, u8),
        #[cfg_attr(test, allow(unused_variables))] gated: u8,
    ) -> u8 {
        #[cfg(not(test))]
        let _ = gated;
        Count + unchanged + used
    }
}

pub struct Base(u8);

#[kestrel]
impl Args for Base {
    fn offset(&self) -> u8 {
        self.0
    }

    // The same patterns in an impl body.
    async fn tuple(&self, (a, b): (u8, u8)) -> u8 {
        a * b + self.0
    }

    async fn mutable(&self, mut x: u8) -> u8 {
        x -= self.0;
        x
    }
}

pub struct Defaults;

#[kestrel]
impl Args for Defaults {
    fn offset(&self) -> u8 {
        10
    }
}

#[test]
fn tuple_patterns_in_default_and_impl_bodies() {
    let defaults: Box<dyn Args> = Box::new(Defaults);
    assert_eq!(block_on(defaults.tuple((1, 2))), 13);
    let base: Arc<dyn Args> = Arc::new(Base(1));
    assert_eq!(block_on(base.tuple((3, 4))), 13);
}

#[test]
fn wildcards_and_mut_bindings() {
    let defaults: Box<dyn Args> = Box::new(Defaults);
    assert_eq!(block_on(defaults.wildcard(7, 8, String::from("x"))), 7);
    assert_eq!(block_on(defaults.mutable(1)), 22);
    let base: Box<dyn Args> = Box::new(Base(2));
    assert_eq!(block_on(base.mutable(9)), 7);
}

#[test]
fn ref_bindings_move_the_argument_in() {
    let defaults: Box<dyn Args> = Box::new(Defaults);
    assert_eq!(block_on(defaults.by_ref(String::from("abc"), String::from("de"))), 5);
}

#[test]
fn ref_bindings_keep_their_binding_mode() {
    let defaults: Box<dyn Args> = Box::new(Defaults);
    assert_eq!(block_on(defaults.ref_patterns(1, vec![7], (2, 3))), 8);
}

#[test]
fn struct_and_slice_patterns() {
    let defaults: Box<dyn Args> = Box::new(Defaults);
    let pair = Pair { left: 1, right: 2 };
    assert_eq!(block_on(defaults.destructure(pair, [3, 4])), 11);
}

#[test]
fn reference_arguments_are_borrowed() {
    let defaults: Arc<dyn Args> = Arc::new(Defaults);
    let mut v = vec![0];
    let pair = (5, 6);
    assert_eq!(block_on(defaults.borrowed(&mut v, &pair, &7, Some(&8))), 15);
    assert_eq!(v, [0, 5, 6]);
    assert_eq!(block_on(defaults.borrowed(&mut v, &pair, &1, None)), 1);
}

#[test]
fn lint_levels_on_arguments() {
    let defaults: Box<dyn Args> = Box::new(Defaults);
    let out = block_on(defaults.linted(String::new(), String::new(), 1, 2, (3, 4), 5));
    assert_eq!(out, 6);
}

#[test]
fn cfg_on_arguments() {
    let defaults: Box<dyn Args> = Box::new(Defaults);
    assert_eq!(block_on(defaults.configured(4, 0, &5)), 9);
}
