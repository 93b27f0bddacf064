// `self` named inside the format string of the standard formatting macros,
// for every receiver form. Each case is one trait and impl written twice
// from the same tokens, once with #[kestrel] and once as a native async
// trait, and the test compares what the two produce: formatted strings,
// panic messages, and the text printed to stdout and stderr.
#![deny(warnings)]

mod common;

use common::block_on;
use kestrel::kestrel;
use std::any::Any;
use std::fmt;
use std::panic::{catch_unwind, AssertUnwindSafe};
use std::process::Command;
use std::sync::Arc;

#[derive(Debug)]
pub struct Item(u8);

impl fmt::Display for Item {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        // `pad`, so that width, fill and alignment apply.
        f.pad(&format!("item{}", self.0))
    }
}

// The panicking macros, by the argument of `Formats::panic`.
const PANICS: [&str; 10] = [
    "panic",
    "assert",
    "assert_eq",
    "assert_ne",
    "debug_assert",
    "debug_assert_eq",
    "debug_assert_ne",
    "unreachable",
    "todo",
    "unimplemented",
];

// One module per receiver form, holding `ours` and `native`. The receiver
// (as the trait declares it, then as the impl writes it) and the format
// string come from the case line, so that the `self` of the format string
// and the receiver's `self` are the same name; the bodies come from the
// macro and never name `self` themselves. The format string arrives as a
// `literal` fragment, which the attribute sees inside an invisible group;
// the other tests of `self` in format strings have the bare literal.
macro_rules! receiver_cases {
    ($($case:ident: $decl:tt $recv:tt [$(#[$allow:meta])*] $fmt:literal;)*) => {$(
        mod $case {
            receiver_cases!(@module ours [#[kestrel] $(#[$allow])*] $decl $recv $fmt);
            receiver_cases!(@module native [#[allow(async_fn_in_trait)] $(#[$allow])*]
                            $decl $recv $fmt);
        }
    )*};
    (@module $name:ident [$(#[$attr:meta])*] ($($decl:tt)*) ($($recv:tt)*) $fmt:tt) => {
        pub mod $name {
            use super::super::*;
            use std::fmt::Write;

            $(#[$attr])*
            pub trait Formats {
                async fn format($($decl)*) -> String;
                async fn format_args($($decl)*) -> String;
                async fn write($($decl)*) -> String;
                async fn print($($decl)*);
                async fn panic($($decl)*, which: usize);
            }

            $(#[$attr])*
            impl Formats for Item {
                async fn format($($recv)*) -> String {
                    format!($fmt)
                }
                async fn format_args($($recv)*) -> String {
                    fmt::format(format_args!($fmt))
                }
                async fn write($($recv)*) -> String {
                    let mut out = String::new();
                    write!(out, $fmt).unwrap();
                    writeln!(out, $fmt).unwrap();
                    out
                }
                async fn print($($recv)*) {
                    print!($fmt);
                    println!($fmt);
                    eprint!($fmt);
                    eprintln!($fmt);
                }
                async fn panic($($recv)*, which: usize) {
                    let two = 2;
                    match which {
                        0 => panic!($fmt),
                        1 => assert!(two == 1, $fmt),
                        2 => assert_eq!(two, 1, $fmt),
                        3 => assert_ne!(two, 2, $fmt),
                        4 => debug_assert!(two == 1, $fmt),
                        5 => debug_assert_eq!(two, 1, $fmt),
                        6 => debug_assert_ne!(two, 2, $fmt),
                        7 => unreachable!($fmt),
                        8 => todo!($fmt),
                        _ => unimplemented!($fmt),
                    }
                }
            }
        }
    };
}

receiver_cases! {
    by_ref: (&self) (&self) [] "<{self}|{self:?}|{self:>7}|{{self}}>";
    by_mut_ref: (&mut self) (&mut self) [] "<{self}|{self:<7}>";
    by_value: (self) (self) [] "<{self}|{self:#?}>";
    by_mut_value: (self) (mut self) [#[allow(unused_mut)]] r"<{self}\{self:^9}>";
    boxed: (self: Box<Self>) (self: Box<Self>) [] r#"<"{self}"|{self:?}>"#;
    arced: (self: Arc<Self>) (self: Arc<Self>) [] "<{self}|\x7bself:*>8}>";
}

// `self` as a width and as a precision, which only a `usize` receiver
// taken by value can be.
#[kestrel]
pub trait Pad {
    async fn pad(self) -> String;
}

#[kestrel]
impl Pad for usize {
    async fn pad(self) -> String {
        format!("[{:>self$}|{:.self$}|{:^self$.self$}]", 'x', 1.0, 0.5)
    }
}

#[allow(async_fn_in_trait)]
pub trait NativePad {
    async fn pad(self) -> String;
}

impl NativePad for usize {
    async fn pad(self) -> String {
        format!("[{:>self$}|{:.self$}|{:^self$.self$}]", 'x', 1.0, 0.5)
    }
}

#[test]
fn self_as_width_and_precision() {
    let ours = block_on(Pad::pad(3usize));
    assert_eq!(ours, block_on(NativePad::pad(3usize)));
    assert_eq!(ours, "[  x|1.000|0.500]");
}

// The text of a panic's payload.
fn message(payload: Box<dyn Any + Send>) -> String {
    match payload.downcast::<String>() {
        Ok(s) => *s,
        Err(payload) => payload
            .downcast_ref::<&str>()
            .map(|s| s.to_string())
            .unwrap_or_default(),
    }
}

// The message of the panic that `f` ends in.
fn panic_message(f: impl FnOnce()) -> String {
    match catch_unwind(AssertUnwindSafe(f)) {
        Ok(()) => panic!("expected a panic"),
        Err(payload) => message(payload),
    }
}

// `$body` for each case, once with its `ours` trait in scope and once with
// its `native` one, `$rx()` making a fresh receiver of the case's form and
// `$module` naming which of the two runs. Gives (case, ours, native).
macro_rules! for_each_receiver {
    (|$rx:ident, $module:ident| $body:expr) => {{
        let mut results: Vec<(&str, String, String)> = Vec::new();
        macro_rules! run {
            ($case:ident, $make:expr) => {{
                let ours = {
                    use $case::ours::Formats;
                    let $module = "ours";
                    let _ = $module;
                    let $rx = || $make;
                    $body
                };
                let native = {
                    use $case::native::Formats;
                    let $module = "native";
                    let _ = $module;
                    let $rx = || $make;
                    $body
                };
                results.push((stringify!($case), ours, native));
            }};
        }
        run!(by_ref, &*Box::leak(Box::new(Item(1))));
        run!(by_mut_ref, Box::leak(Box::new(Item(2))));
        run!(by_value, Item(3));
        run!(by_mut_value, Item(4));
        run!(boxed, Box::new(Item(5)));
        run!(arced, Arc::new(Item(6)));
        results
    }};
}

#[test]
fn format_and_write_give_the_native_text() {
    let results = for_each_receiver!(|rx, _m| {
        format!(
            "{}/{}/{}",
            block_on(rx().format()),
            block_on(rx().format_args()),
            block_on(rx().write())
        )
    });
    for (case, ours, native) in &results {
        assert_eq!(ours, native, "{case}");
    }
    // The receivers' own text, so the comparison is not between two empty
    // or two unformatted strings.
    let one = "<item1|Item(1)|  item1|{self}>";
    assert_eq!(results[0].1, format!("{one}/{one}/{one}{one}\n"));
    let starts = [
        one,
        "<item2|item2  >/",
        "<item3|Item(\n    3,\n)>/",
        r"<item4\  item4  >/",
        r#"<"item5"|Item(5)>/"#,
        "<item6|***item6>/",
    ];
    for ((case, ours, _), start) in results.iter().zip(starts) {
        assert!(ours.starts_with(start), "{case}: {ours}");
    }
}

#[test]
fn panic_macros_give_the_native_message() {
    for (which, name) in PANICS.iter().enumerate() {
        let results = for_each_receiver!(|rx, _m| panic_message(|| block_on(rx().panic(which))));
        for (case, ours, native) in &results {
            assert_eq!(ours, native, "{name} {case}");
            assert!(ours.contains("item"), "{name} {case}: {ours}");
        }
    }
}

// The print macros write to the process's stdout and stderr, which a test
// cannot read back; this test runs the test binary again, once for `ours`
// and once for `native`, with only `print_child` selected, and compares
// what the two children print.
const CHILD: &str = "KESTREL_BODY_FORMAT_PRINT";

#[test]
fn print_child() {
    let Ok(which) = std::env::var(CHILD) else {
        return;
    };
    let results = for_each_receiver!(|rx, module| {
        if module == which {
            println!("--{module}--");
            eprintln!("--{module}--");
            block_on(rx().print());
        }
        String::new()
    });
    assert_eq!(results.len(), 6);
}

fn run_child(which: &str) -> (String, String) {
    let out = Command::new(std::env::current_exe().unwrap())
        .args(["print_child", "--exact", "--nocapture", "--test-threads=1"])
        .env(CHILD, which)
        .output()
        .unwrap();
    assert!(
        out.status.success(),
        "{}",
        String::from_utf8_lossy(&out.stderr)
    );
    // Only the lines between the child's first marker and the harness's
    // summary are the cases' output.
    let cut = |text: Vec<u8>| {
        let text = String::from_utf8(text).unwrap();
        let marker = format!("--{which}--");
        let start = text
            .find(&marker)
            .unwrap_or_else(|| panic!("no marker in {text:?}"));
        let rest = &text[start..];
        let end = rest.find("\ntest result").unwrap_or(rest.len());
        rest[..end].replace(&marker, "").replace("ok\n", "")
    };
    (cut(out.stdout), cut(out.stderr))
}

#[test]
fn print_macros_print_the_native_text() {
    let (ours_out, ours_err) = run_child("ours");
    let (native_out, native_err) = run_child("native");
    assert_eq!(ours_out, native_out);
    assert_eq!(ours_err, native_err);
    let one = "<item1|Item(1)|  item1|{self}>";
    assert!(ours_out.contains(&format!("{one}{one}\n")), "{ours_out}");
    assert!(ours_err.contains("<item6|***item6>"), "{ours_err}");
}
