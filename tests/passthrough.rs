// Traits and trait impls without any `async fn` pass through the attribute
// unchanged. The same items are stamped into two modules, once with
// `#[kestrel]` on every trait and impl and once without; both modules must
// compile without warnings and their `run` must report the same results.
#![deny(warnings)]

use std::fmt::{self, Debug, Display};

// support: items shared by both copies (never annotated)
// items:   traits and trait impls (annotated in the `annotated` copy)
// run:     the body of `pub fn run() -> Vec<String>`, exercising the items
macro_rules! stamp {
    (support { $($support:item)* } items { $($item:item)* } run $run:block) => {
        mod plain {
            use super::*;
            $($support)*
            $($item)*
            pub fn run() -> Vec<String> $run
        }
        mod annotated {
            use super::*;
            $($support)*
            $(#[::kestrel::kestrel] $item)*
            pub fn run() -> Vec<String> $run
        }
    };
}

stamp! {
    support {
        #[derive(Debug, Clone, PartialEq)]
        pub struct Circle { pub r: u32 }
        #[derive(Debug, Clone, PartialEq)]
        pub struct Square(pub u32);
        pub struct Wrapper<T>(pub T);
        pub struct Words<'a>(pub &'a str);
        pub struct Counter { pub hits: u32 }
        macro_rules! member_fn {
            ($name:ident, $value:expr) => { fn $name(&self) -> u32 { $value } };
        }
    }
    items {
        /// A shape with a name and an area.
        #[allow(dead_code)]
        pub trait Shape: Debug + Send + Sync + 'static {
            fn area(&self) -> u32;
            #[must_use]
            fn name(&self) -> String { format!("{:?}", self) }
            fn scaled(&self) -> u32 where Self: Sized + Scale { self.area() * Self::SCALE }
            fn corners(&self) -> u32;
        }

        /// Associated constants, one with a default.
        pub trait Scale {
            /// How many corners the shape has.
            const CORNERS: u32;
            const SCALE: u32 = 10;
        }

        impl Scale for Circle {
            const CORNERS: u32 = 0;
        }

        impl Scale for Square {
            const CORNERS: u32 = 4;
            const SCALE: u32 = 100;
        }

        impl Shape for Circle {
            fn area(&self) -> u32 { 3 * self.r * self.r }
            #[inline]
            fn corners(&self) -> u32 { Self::CORNERS }
        }

        #[doc = "Squares are scaled by 100."]
        impl Shape for Square {
            fn area(&self) -> u32 { self.0 * self.0 }
            fn name(&self) -> String { String::from("square") }
            member_fn!(corners, Self::CORNERS);
        }

        /// Generic parameters with defaults, const generics, where clauses
        /// and associated types with bounds.
        pub trait Store<K, V = u32, const N: usize = 2>
        where
            K: Eq + Clone,
        {
            type Key: Clone + Into<K>;
            type Iter<'a>: Iterator<Item = &'a V> where Self: 'a, V: 'a;
            fn get(&self, key: &K) -> Option<&V>;
            fn values(&self) -> Self::Iter<'_>;
            fn capacity(&self) -> usize { N }
        }

        impl<T> Store<String> for Wrapper<Vec<(String, T)>>
        where
            T: Clone + Into<u32>,
            Wrapper<Vec<(String, T)>>: Sized,
        {
            type Key = String;
            type Iter<'a> = std::slice::Iter<'a, u32> where Self: 'a;
            fn get(&self, _key: &String) -> Option<&u32> { None }
            fn values(&self) -> Self::Iter<'_> { [].iter() }
        }

        /// Lifetimes on the trait, the method and in higher-ranked bounds.
        pub trait Parse<'a> {
            type Out: 'a;
            fn parse(&self, input: &'a str) -> Self::Out;
            fn first<'b>(&'b self, inputs: &'b [&'a str]) -> Option<Self::Out>
            where
                'a: 'b,
            {
                inputs.first().map(|s| self.parse(s))
            }
            fn with<F>(&self, f: F) -> usize
            where
                F: for<'x> Fn(&'x str) -> usize,
            {
                f("four")
            }
        }

        impl<'a> Parse<'a> for Words<'a> {
            type Out = Vec<&'a str>;
            fn parse(&self, input: &'a str) -> Vec<&'a str> {
                self.0.split(' ').chain(input.split(' ')).collect()
            }
        }

        /// Reads through raw pointers.
        ///
        /// # Safety
        ///
        /// Implementors promise nothing; the trait only checks `unsafe`.
        pub unsafe trait Raw {
            /// Reads the value behind `p`.
            ///
            /// # Safety
            ///
            /// `p` must point to a valid `u32`.
            unsafe fn read(&self, p: *const u32) -> u32 { *p }
            extern "C" fn code(&self) -> u32;
        }

        unsafe impl Raw for Counter {
            extern "C" fn code(&self) -> u32 { 7 }
        }

        pub trait Bump {
            fn bump(&mut self) -> u32;
            fn consume(self: Box<Self>) -> u32;
        }

        impl Bump for Counter {
            fn bump(&mut self) -> u32 { self.hits += 1; self.hits }
            fn consume(self: Box<Self>) -> u32 { self.hits * 2 }
        }

        impl<T: Display> Display for Wrapper<T> {
            fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
                write!(f, "<{}>", self.0)
            }
        }
    }
    run {
        let shapes: Vec<Box<dyn Shape>> = vec![Box::new(Circle { r: 2 }), Box::new(Square(3))];
        let mut out: Vec<String> = shapes
            .iter()
            .map(|s| format!("{} {} {}", s.name(), s.area(), s.corners()))
            .collect();
        out.push(format!("{} {}", Circle { r: 1 }.scaled(), Square(2).scaled()));
        out.push(format!("{} {}", <Circle as Scale>::SCALE, <Square as Scale>::CORNERS));

        let store = Wrapper(vec![(String::from("a"), 1u8)]);
        out.push(format!(
            "{:?} {} {}",
            store.get(&String::from("a")),
            store.values().count(),
            store.capacity()
        ));
        let key: <Wrapper<Vec<(String, u8)>> as Store<String>>::Key = String::from("k");
        out.push(key.clone() + &key);

        let words = Words("a b");
        out.push(format!("{:?} {:?}", words.parse("c"), words.first(&["d e"])));
        out.push(words.with(|s| s.len()).to_string());

        let mut counter = Counter { hits: 0 };
        let value = 41u32;
        // SAFETY: `value` is a live u32.
        out.push(format!("{} {}", unsafe { counter.read(&value) }, counter.code()));
        counter.bump();
        out.push(format!("{} {}", counter.bump(), Box::new(counter).consume()));
        out.push(Wrapper("w").to_string());
        out
    }
}

// A declarative macro that puts the attribute on a trait whose visibility is
// a `$vis` fragment: rustc hands the visibility over as an invisible group,
// empty when none was written.
macro_rules! trait_with_vis {
    ($vis:vis $name:ident = $value:expr) => {
        #[::kestrel::kestrel]
        /// Made by a macro.
        $vis trait $name {
            fn value(&self) -> u8 { $value }
        }

        #[::kestrel::kestrel]
        impl $name for () {}
    };
}

trait_with_vis!(pub Public = 1);
trait_with_vis!(pub(crate) Crate = 2);
trait_with_vis!(Private = 3);

#[test]
fn visibility_fragments_pass_through() {
    assert_eq!((Public::value(&()), Crate::value(&()), Private::value(&())), (1, 2, 3));
}

#[test]
fn annotated_items_behave_like_plain_ones() {
    let plain = plain::run();
    assert_eq!(
        plain,
        [
            "Circle { r: 2 } 12 0",
            "square 9 4",
            "30 400",
            "10 4",
            "None 0 2",
            "kk",
            "[\"a\", \"b\", \"c\"] Some([\"a\", \"b\", \"d\", \"e\"])",
            "4",
            "41 7",
            "2 4",
            "<w>",
        ]
    );
    assert_eq!(annotated::run(), plain);
}
