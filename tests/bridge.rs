// Tokens survive the trip through the C++ core: every kind of literal, raw
// identifiers, lifetimes, spacing, invisible groups from declarative macros
// and doc attributes. Each case would compile differently, or not at all,
// if a token, its spacing or its delimiter changed on the way. The core's
// own tokens come back partly as source text; the async cases below put
// the user's tokens right next to them.
#![deny(warnings)]

mod common;

use common::block_on;
use kestrel::kestrel;

#[kestrel]
pub trait Literals {
    /// Doc comments arrive as `#[doc = "..."]` attributes.
    fn strings(&self) -> [&'static str; 5] {
        ["plain", r#"raw "quoted""#, "esc\"aped\\\n", "\u{e9}t\u{e9}", "caf\u{e9} é"]
    }
    fn bytes(&self) -> (&'static [u8], &'static [u8], u8, u8) {
        (b"by\x7fte", br"raw\n", b'b', b'\'')
    }
    fn chars(&self) -> [char; 4] {
        ['c', '\n', '\u{1F600}', '\'']
    }
    fn numbers(&self) -> (u8, i32, i64, u32, f64, f32) {
        (0xFFu8, -0x7f_i32, 1_000_000, 0o17 + 0b101, 1.5e3f64, 2.5_f32)
    }
}

pub trait Raw {
    fn r#match(&self) -> u8;
}

#[kestrel]
impl Raw for S {
    fn r#match(&self) -> u8 {
        let r#type = [7];
        r#type[0]
    }
}

pub struct S;

#[kestrel]
impl Literals for S {}

#[kestrel]
pub trait Punctuation {
    // `<` then `-`, both alone: joined they would lex as `<-`.
    fn less_than_negative(&self, x: i32) -> bool {
        x < -2
    }
    // `::`, `->`, `=>`, `..=`, `&&`, `||` need their joint spacing.
    fn operators(&self, x: u8) -> bool {
        let v = ::core::primitive::u8::MAX;
        let class = match x {
            0..=9 => 1,
            42 => 2,
            _ => 3,
        };
        (class < 3 && v == 255) || x == v
    }
    fn lifetimes<'a, 'b: 'a>(&self, a: &'a [u8], _b: &'b [u8]) -> &'a [u8] {
        &a[1..]
    }
    fn nested(&self) -> usize {
        let groups = [(1, [2, 3]), (4, [5, 6])];
        let sum: usize = groups.iter().map(|(a, [b, c])| a + b + c).sum();
        sum
    }
}

#[kestrel]
impl Punctuation for S {}

// Fragments of a declarative macro (`$e:expr`, `$t:ty`) reach the
// attribute as groups with invisible delimiters, and come back as such.
// rustc reads an invisible group built by a proc macro by its tokens alone,
// so precedence cannot be observed from here (the C++ wire test checks the
// delimiter); what is checked is that such groups come through and compile
// in type, expression and pattern position.
macro_rules! with_fragments {
    ($name:ident, $e:expr, $t:ty, $p:pat) => {
        #[kestrel]
        pub trait $name {
            fn scaled(&self, x: $t) -> $t {
                match x {
                    $p => ($e) * 10,
                    _ => x,
                }
            }
        }
        #[kestrel]
        impl $name for S {}
    };
}

with_fragments!(Scaled, 1 + 2, i64, 0..=5);

// A `$l:literal` fragment may be a negative number, which the compiler can
// hand over as one literal token `-7`.
macro_rules! with_literal {
    ($l:literal) => {
        #[kestrel]
        pub trait Negative {
            fn value(&self) -> i32 {
                $l
            }
        }
        #[kestrel]
        impl Negative for S {}
    };
}

with_literal!(-7);

// Generated tokens meet the user's on both sides: `>>` closing the user's
// types inside the generated `Output = ...>` and turbofish, the user's
// lifetimes beside `'kestrel`, the user's `::` paths beside generated
// ones, operators and raw identifiers moved into the generated body.
#[kestrel]
pub trait Seams: Sync {
    async fn nested_types(&self, v: Vec<Vec<u8>>) -> Option<Vec<Vec<u8>>>;
    async fn pick<'a, 'b: 'a>(&'a self, a: &'a str, b: &'b str) -> &'a str;
    async fn path(&self) -> ::core::primitive::u32 {
        ::core::primitive::u32::MAX - <u32 as ::core::default::Default>::default()
    }
    async fn ops(&self, x: u8, r#type: u8) -> bool {
        let shifted = (x as u32) << 2 >> 1;
        matches!(x, 0..=9) || (shifted >= 400 && r#type != 0)
    }
}

#[kestrel(?Send)]
pub trait LocalSeams {
    async fn local(&self, cell: &::std::cell::Cell<u8>) -> ::std::rc::Rc<u8>;
}

#[kestrel]
impl Seams for S {
    async fn nested_types(&self, v: Vec<Vec<u8>>) -> Option<Vec<Vec<u8>>> {
        v.first().map(|first| vec![first.clone(); 2])
    }
    async fn pick<'a, 'b: 'a>(&'a self, a: &'a str, b: &'b str) -> &'a str {
        if a.len() >= b.len() { a } else { b }
    }
}

#[kestrel(?Send)]
impl LocalSeams for S {
    async fn local(&self, cell: &::std::cell::Cell<u8>) -> ::std::rc::Rc<u8> {
        cell.set(cell.get() + 1);
        ::std::rc::Rc::new(cell.get())
    }
}

// A fragment forwarded from a declarative macro to another one is opaque
// to the second one's matcher: `$e` holding `5` matches `$x:literal`, not
// the token `5`. The compiler keeps that only for the invisible groups it
// made itself, so the user's tokens must reach it as its own token trees:
// a group that comes through the attribute unchanged (`kind!($e)`) is
// handed back whole. In a group the attribute changes (`self` renamed in
// `kind_with!($e, self)`, the receiver being moved into the future as
// `&mut self` is), the fragment's group can only be handed back on
// its own, and the compiler then reads it as a group a proc macro made:
// today `$e` matches the token `5` there, where native `async fn` gives
// "literal".
macro_rules! kind {
    (5) => {
        "token 5"
    };
    ($x:literal) => {
        "literal"
    };
}
macro_rules! kind_with {
    (5, $s:expr) => {
        "token 5"
    };
    ($x:literal, $s:expr) => {
        "literal"
    };
}
macro_rules! forwarded {
    ($e:expr, $kestrel:ident, $native:ident) => {
        #[kestrel]
        pub trait $kestrel {
            async fn kinds(&mut self) -> [&'static str; 2] {
                [kind!($e), kind_with!($e, self)]
            }
        }
        #[kestrel]
        impl $kestrel for S {}
        #[allow(async_fn_in_trait)]
        pub trait $native {
            async fn kinds(&mut self) -> [&'static str; 2] {
                [kind!($e), kind_with!($e, self)]
            }
        }
        impl $native for S {}
    };
}

forwarded!(5, Forwarded, ForwardedNative);

#[test]
fn literals_keep_their_values() {
    let s = S;
    assert_eq!(s.strings(), ["plain", "raw \"quoted\"", "esc\"aped\\\n", "été", "café é"]);
    assert_eq!(s.bytes(), (&b"by\x7fte"[..], &b"raw\\n"[..], 98, 39));
    assert_eq!(s.chars(), ['c', '\n', '😀', '\'']);
    assert_eq!(s.numbers(), (255, -127, 1_000_000, 20, 1500.0, 2.5));
}

#[test]
fn raw_identifiers_stay_raw() {
    assert_eq!(S.r#match(), 7);
}

#[test]
fn spacing_and_groups_are_kept() {
    let s = S;
    assert!(s.less_than_negative(-3));
    assert!(!s.less_than_negative(-2));
    assert!(s.operators(5) && s.operators(42) && s.operators(255) && !s.operators(10));
    assert_eq!(s.lifetimes(&[1, 2, 3], &[]), &[2, 3]);
    assert_eq!(s.nested(), 21);
}

#[test]
fn macro_fragments_come_through() {
    assert_eq!((S.scaled(4), S.scaled(6)), (30, 6));
    assert_eq!(S.value(), -7);
}

#[test]
fn user_tokens_next_to_generated_ones() {
    let s: &dyn Seams = &S;
    assert_eq!(block_on(s.nested_types(vec![vec![1, 2], vec![3]])), Some(vec![vec![1, 2], vec![1, 2]]));
    assert_eq!(block_on(s.nested_types(Vec::new())), None);
    assert_eq!(block_on(s.pick("abc", "de")), "abc");
    assert_eq!(block_on(s.pick("a", "de")), "de");
    assert_eq!(block_on(s.path()), u32::MAX);
    assert!(block_on(s.ops(3, 0)));
    assert!(block_on(s.ops(200, 1)) && !block_on(s.ops(200, 0)) && !block_on(s.ops(10, 1)));
    let cell = ::std::cell::Cell::new(4);
    assert_eq!(*block_on(LocalSeams::local(&S, &cell)), 5);
}

#[test]
fn forwarded_fragments_stay_opaque_in_unchanged_groups() {
    assert_eq!(block_on(ForwardedNative::kinds(&mut S)), ["literal", "literal"]);
    assert_eq!(block_on(Forwarded::kinds(&mut S)), ["literal", "token 5"]);
}
