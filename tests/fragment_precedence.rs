// Fragments of a `macro_rules!` macro standing where their content could
// regroup with the tokens around them: `$e * 10` with `$e` = `1 + 2`, `&$t`
// with `$t` = `dyn Show + Send`, `&$p` with `$p` = `1 | 2`. The compiler
// hands each fragment to the attribute inside an invisible group and reads
// the attribute's output without those groups, so the expansion must keep
// the grouping itself. Every impl below is written twice by the same macro
// for the same input, once with native `async fn` and once with
// `#[kestrel]`; the results must agree, called through `&dyn _`, and
// neither may warn (`unused_parens` included).
#![deny(warnings)]

mod common;

use common::block_on;
use kestrel::kestrel;

/// A value that prints itself, to stand behind `dyn Show + Sync`.
pub trait Show {
    fn show(&self) -> String;
}

impl Show for i64 {
    fn show(&self) -> String {
        format!("i64 {}", self)
    }
}

#[derive(PartialEq)]
pub struct Pt {
    v: i64,
}

impl Pt {
    fn get(&self) -> i64 {
        self.v
    }
}

pub struct Holder {
    f: fn() -> i64,
}

fn seven() -> i64 {
    7
}

pub const HOLDER: Holder = Holder { f: seven };

// Values the lints cannot fold, so that the fragments below are ordinary
// code to them.
fn v(n: i64) -> i64 {
    n
}

fn w(n: i32) -> i32 {
    n
}

fn b(x: bool) -> bool {
    x
}

static THREE: &i64 = &3;

// --- Expressions ---------------------------------------------------------------

type Numbers = (i64, i64, i64, i64, i64, i64, bool, bool, i64, i64, i64);
type Ranges = (
    std::ops::Range<i64>,
    std::ops::Range<i64>,
    std::ops::RangeToInclusive<i64>,
);

trait NativeExpr {
    async fn binary(&self) -> Numbers;
    async fn prefix_and_postfix(&self) -> (i64, i64, i64, i32, i64, u32);
    async fn heads(&self) -> (i64, i64, i64);
    async fn ranges(&self) -> Ranges;
}

#[kestrel]
trait BoxedExpr {
    async fn binary(&self) -> Numbers;
    async fn prefix_and_postfix(&self) -> (i64, i64, i64, i32, i64, u32);
    async fn heads(&self) -> (i64, i64, i64);
    async fn ranges(&self) -> Ranges;
}

// `$e` is an `i64` expression.
macro_rules! expr_impl {
    ($(#[$attr:meta])? $tr:ident for $fixture:ident, $e:expr) => {
        $(#[$attr])?
        impl $tr for $fixture {
            async fn binary(&self) -> Numbers {
                (
                    $e * 10,
                    100 - $e,
                    $e - 1,
                    $e << 1,
                    2 * $e % 7,
                    -$e * $e,
                    $e == 3,
                    $e < 5,
                    $e & 6,
                    $e | 1 ^ 2,
                    {
                        let mut x = 1;
                        x += $e * 2;
                        x
                    },
                )
            }

            async fn prefix_and_postfix(&self) -> (i64, i64, i64, i32, i64, u32) {
                let by_ref: &i64 = &$e;
                (
                    -$e,
                    *by_ref,
                    $e.abs(),
                    $e as i32,
                    Some($e).map(|v| v + 1).unwrap(),
                    $e.count_ones(),
                )
            }

            async fn heads(&self) -> (i64, i64, i64) {
                let mut w = 0;
                while $e > w * 2 && w < 3 {
                    w += 1;
                }
                let m = match $e {
                    3 => 30,
                    _ => 0,
                };
                let f = if let 3 = $e { 1 } else { 0 };
                (w, m, f)
            }

            async fn ranges(&self) -> Ranges {
                ($e..20, 0..$e, ..=$e)
            }
        }
    };
}

macro_rules! expr_case {
    ($fixture:ident, $e:expr) => {
        struct $fixture;
        expr_impl!(NativeExpr for $fixture, $e);
        expr_impl!(#[kestrel] BoxedExpr for $fixture, $e);
    };
}

const N: i64 = 5;

expr_case!(Sum, v(1) + v(2));
expr_case!(Difference, v(10) - v(7));
expr_case!(Product, v(2) * v(3));
expr_case!(Negative, -v(4));
expr_case!(Shifted, v(1) << v(2));
expr_case!(Masked, v(6) & v(3));
expr_case!(Cast, w(7) as i64);
expr_case!(Literal, 8i64);
expr_case!(Constant, N);
expr_case!(Block, { v(5) });
expr_case!(Conditional, if v(5) > 3 { v(3) } else { v(4) });
expr_case!(Method, v(5).pow(2));
expr_case!(Deref, *THREE);

fn check_expr<F: NativeExpr + BoxedExpr + 'static>(f: &F, name: &str) {
    let b: &dyn BoxedExpr = f;
    assert_eq!(
        block_on(b.binary()),
        block_on(NativeExpr::binary(f)),
        "{}",
        name
    );
    assert_eq!(
        block_on(b.prefix_and_postfix()),
        block_on(NativeExpr::prefix_and_postfix(f)),
        "{}",
        name
    );
    assert_eq!(
        block_on(b.heads()),
        block_on(NativeExpr::heads(f)),
        "{}",
        name
    );
    assert_eq!(
        block_on(b.ranges()),
        block_on(NativeExpr::ranges(f)),
        "{}",
        name
    );
}

#[test]
fn expression_fragments_keep_their_grouping() {
    check_expr(&Sum, "1 + 2");
    check_expr(&Difference, "10 - 7");
    check_expr(&Product, "2 * 3");
    check_expr(&Negative, "-4");
    check_expr(&Shifted, "1 << 2");
    check_expr(&Masked, "6 & 3");
    check_expr(&Cast, "7i32 as i64");
    check_expr(&Literal, "8");
    check_expr(&Constant, "N");
    check_expr(&Block, "{ 5 }");
    check_expr(&Conditional, "if .. else ..");
    check_expr(&Method, "N.pow(2)");
    check_expr(&Deref, "*THREE");
    // The failure this guards against, spelled out.
    assert_eq!(block_on(BoxedExpr::binary(&Sum as &dyn BoxedExpr)).0, 30);
}

type Logic = (bool, bool, bool, bool, i64, i64);

trait NativeBool {
    async fn logic(&self) -> Logic;
}

#[kestrel]
trait BoxedBool {
    async fn logic(&self) -> Logic;
}

// `$b` is a `bool` expression.
macro_rules! bool_impl {
    ($(#[$attr:meta])? $tr:ident for $fixture:ident, $b:expr) => {
        $(#[$attr])?
        impl $tr for $fixture {
            async fn logic(&self) -> Logic {
                let chained = if let true = $b { 1 } else { 0 };
                let plain = if $b { 1 } else { 0 };
                ($b && b(true), !$b, $b & b(true), b(true) != $b, chained, plain)
            }
        }
    };
}

macro_rules! bool_case {
    ($fixture:ident, $b:expr) => {
        struct $fixture;
        bool_impl!(NativeBool for $fixture, $b);
        bool_impl!(#[kestrel] BoxedBool for $fixture, $b);
    };
}

bool_case!(Either, b(true) || b(false));
bool_case!(Both, b(false) && b(true));
bool_case!(Equal, v(5) == 5);
bool_case!(Not, !b(true));
bool_case!(StructEq, Pt { v: 3 } == Pt { v: v(3) });
bool_case!(StructMethod, Pt { v: 3 }.get() > 2);

#[test]
fn boolean_fragments_keep_their_grouping() {
    let cases: [(&dyn BoxedBool, &dyn Fn() -> Logic, &str); 6] = [
        (
            &Either,
            &|| block_on(NativeBool::logic(&Either)),
            "true || false",
        ),
        (
            &Both,
            &|| block_on(NativeBool::logic(&Both)),
            "false && true",
        ),
        (&Equal, &|| block_on(NativeBool::logic(&Equal)), "N == 5"),
        (&Not, &|| block_on(NativeBool::logic(&Not)), "!true"),
        (
            &StructEq,
            &|| block_on(NativeBool::logic(&StructEq)),
            "Pt {} == Pt {}",
        ),
        (
            &StructMethod,
            &|| block_on(NativeBool::logic(&StructMethod)),
            "Pt {}.get() > 2",
        ),
    ];
    for (boxed, native, name) in cases {
        assert_eq!(block_on(boxed.logic()), native(), "{}", name);
    }
}

trait NativeCallee {
    async fn call(&self) -> i64;
}

#[kestrel]
trait BoxedCallee {
    async fn call(&self) -> i64;
}

// A field holding a function, called: `(HOLDER.f)()`, not a method call.
macro_rules! callee_impl {
    ($(#[$attr:meta])? $tr:ident, $f:expr) => {
        $(#[$attr])?
        impl $tr for Pt {
            async fn call(&self) -> i64 {
                $f() + self.v
            }
        }
    };
}

callee_impl!(NativeCallee, HOLDER.f);
callee_impl!(
    #[kestrel]
    BoxedCallee,
    HOLDER.f
);

#[test]
fn a_field_fragment_called_stays_a_field() {
    let p = Pt { v: 1 };
    let b: &dyn BoxedCallee = &p;
    assert_eq!(block_on(b.call()), block_on(NativeCallee::call(&p)));
    assert_eq!(block_on(b.call()), 8);
}

static OPT: &Option<i64> = &Some(3);
static PAIR: &(i64, i64) = &(1, 2);
static ARR: &[i64; 2] = &[5, 6];

trait NativePostfix {
    async fn postfix(&self) -> (Option<i64>, i64, i64, i64);
}

#[kestrel]
trait BoxedPostfix {
    async fn postfix(&self) -> (Option<i64>, i64, i64, i64);
}

// Dereferences before `?`, a field and an index: `(*OPT)?`, `(*PAIR).0`,
// `(*ARR)[1]`, where `*OPT?` would apply `?` to the reference.
macro_rules! postfix_impl {
    ($(#[$attr:meta])? $tr:ident, $o:expr, $pair:expr, $arr:expr, $fut:expr) => {
        $(#[$attr])?
        impl $tr for Pt {
            async fn postfix(&self) -> (Option<i64>, i64, i64, i64) {
                let tried = (|| -> Option<i64> { Some($o? + self.v) })();
                (tried, $pair.0, $arr[1], $fut.await)
            }
        }
    };
}

postfix_impl!(NativePostfix, *OPT, *PAIR, *ARR, std::future::ready(v(4)));
postfix_impl!(
    #[kestrel]
    BoxedPostfix,
    *OPT,
    *PAIR,
    *ARR,
    std::future::ready(v(4))
);

#[test]
fn dereferenced_fragments_before_postfix_forms() {
    let p = Pt { v: 1 };
    let b: &dyn BoxedPostfix = &p;
    assert_eq!(block_on(b.postfix()), block_on(NativePostfix::postfix(&p)));
    assert_eq!(block_on(b.postfix()), (Some(4), 1, 6, 4));
}

// --- Types ---------------------------------------------------------------------

trait NativeType {
    async fn shown(&self, v: &(dyn Show + Sync + 'static)) -> (String, String, String);
}

#[kestrel]
trait BoxedType {
    async fn shown(&self, v: &(dyn Show + Sync + 'static)) -> (String, String, String);
}

// `$t` is `dyn Show + Sync + 'static`, standing after `&` and `*const`, where a `+`
// would end the type, and inside `Box<...>`, where it would not.
macro_rules! type_impl {
    ($(#[$attr:meta])? $tr:ident, $t:ty) => {
        $(#[$attr])?
        impl $tr for Pt {
            async fn shown(&self, v: &$t) -> (String, String, String) {
                let ptr = v as *const $t;
                let boxed: Box<$t> = Box::new(self.v);
                // SAFETY: `ptr` points at `*v`, alive for the whole call.
                let again = unsafe { &*ptr }.show();
                (v.show(), again, boxed.show())
            }
        }
    };
}

type_impl!(NativeType, dyn Show + Sync + 'static);
type_impl!(
    #[kestrel]
    BoxedType,
    dyn Show + Sync + 'static
);

#[test]
fn type_fragments_with_a_plus_keep_their_grouping() {
    let p = Pt { v: 2 };
    let b: &dyn BoxedType = &p;
    let got = block_on(b.shown(&40i64));
    assert_eq!(got, block_on(NativeType::shown(&p, &40i64)));
    assert_eq!(got.0, "i64 40");
    assert_eq!(got.2, "i64 2");
}

trait NativePlain {
    async fn plain(&self, v: &i64) -> (bool, i64, i64);
}

#[kestrel]
trait BoxedPlain {
    async fn plain(&self, v: &i64) -> (bool, i64, i64);
}

// `$t` is a path type: after `&` and `*const` it needs no parentheses (they
// would draw `unused_parens`), but a cast to it followed by `<` or `<<`
// would take the operator for generic arguments.
macro_rules! plain_impl {
    ($(#[$attr:meta])? $tr:ident, $t:ty) => {
        $(#[$attr])?
        impl $tr for Pt {
            async fn plain(&self, v: &$t) -> (bool, $t, $t) {
                let ptr = v as *const $t;
                // SAFETY: `ptr` points at `*v`, alive for the whole call.
                let read = unsafe { *ptr };
                (self.v as $t < 5, self.v as $t << 2, read + *v)
            }
        }
    };
}

plain_impl!(NativePlain, i64);
plain_impl!(
    #[kestrel]
    BoxedPlain,
    i64
);

#[test]
fn plain_type_fragments_stay_as_they_are() {
    let p = Pt { v: 3 };
    let b: &dyn BoxedPlain = &p;
    assert_eq!(block_on(b.plain(&4)), block_on(NativePlain::plain(&p, &4)));
    assert_eq!(block_on(b.plain(&4)), (true, 12, 8));
}

// --- Patterns ------------------------------------------------------------------

type Matched = (i64, i64, i64, i64, i64);

trait NativePat {
    async fn matched(&self, v: i64, r: Result<i64, i64>) -> Matched;
}

#[kestrel]
trait BoxedPat {
    async fn matched(&self, v: i64, r: Result<i64, i64>) -> Matched;
}

// `$p` is a pattern of an `i64`; `$q` binds `$n` in either variant of a
// `Result<i64, i64>`; `$m` binds `$k` mutably.
macro_rules! pat_impl {
    ($(#[$attr:meta])? $tr:ident for $fixture:ident, $p:pat, $q:pat, $n:ident, $m:pat, $k:ident) => {
        $(#[$attr])?
        impl $tr for $fixture {
            async fn matched(&self, v: i64, r: Result<i64, i64>) -> Matched {
                let by_ref = match &v {
                    &$p => 1,
                    _ => 0,
                };
                let bound = match v {
                    x @ $p => x,
                    _ => -1,
                };
                let closure = (|$q: Result<i64, i64>| $n)(r);
                let mutable = match &v {
                    &$m => {
                        $k += 1;
                        $k
                    }
                };
                let mut owned = v;
                let by_mut = match &mut owned {
                    &mut $m => {
                        $k *= 2;
                        $k
                    }
                };
                (by_ref, bound, closure, mutable, by_mut)
            }
        }
    };
}

macro_rules! pat_case {
    ($fixture:ident, $p:pat) => {
        struct $fixture;
        pat_impl!(NativePat for $fixture, $p, Ok(n) | Err(n), n, mut k, k);
        pat_impl!(#[kestrel] BoxedPat for $fixture, $p, Ok(n) | Err(n), n, mut k, k);
    };
}

pat_case!(Alternatives, 1 | 3);
pat_case!(Inclusive, 2..=4);
pat_case!(From, 3..);
pat_case!(Single, 3);

#[test]
fn pattern_fragments_keep_their_grouping() {
    type Native<'a> = &'a dyn Fn(i64, Result<i64, i64>) -> Matched;
    let cases: [(&dyn BoxedPat, Native, &str); 4] = [
        (
            &Alternatives,
            &|v, r| block_on(NativePat::matched(&Alternatives, v, r)),
            "1 | 3",
        ),
        (
            &Inclusive,
            &|v, r| block_on(NativePat::matched(&Inclusive, v, r)),
            "2..=4",
        ),
        (
            &From,
            &|v, r| block_on(NativePat::matched(&From, v, r)),
            "3..",
        ),
        (
            &Single,
            &|v, r| block_on(NativePat::matched(&Single, v, r)),
            "3",
        ),
    ];
    for (boxed, native, name) in cases {
        for (v, r) in [(3, Ok(5)), (2, Err(6)), (9, Ok(0))] {
            assert_eq!(
                block_on(boxed.matched(v, r)),
                native(v, r),
                "{} at {}",
                name,
                v
            );
        }
    }
}
