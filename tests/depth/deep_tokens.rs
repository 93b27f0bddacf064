//! `deep!(KIND N)`: a trait and an impl of it under `#[kestrel]`, whose one
//! method nests its body N levels deep in the way KIND says. Groups are
//! built in a loop, as deep as a macro may build them and deeper than the
//! compiler's parser lets source text go:
//!
//!   stringify N  `stringify!((((1))))`, N parentheses, never parsed
//!   parens N     `let _ = (((1)));`
//!   refs N       `let _ = & & & 1;`, one token per level, no groups
//!   chain N      `x.min(1).min(1)...`, N method calls
//!
//! The method returns a `usize` (the length of the stringified text for
//! `stringify`, 0 otherwise).

extern crate proc_macro;

use proc_macro::{Delimiter, Group, TokenStream, TokenTree};

fn nested(n: usize) -> TokenStream {
    let mut ts: TokenStream = "1".parse().unwrap();
    for _ in 0..n {
        ts = TokenTree::Group(Group::new(Delimiter::Parenthesis, ts)).into();
    }
    ts
}

fn parse(text: &str) -> TokenStream {
    text.parse().unwrap()
}

#[proc_macro]
pub fn deep(input: TokenStream) -> TokenStream {
    let words: Vec<String> = input.into_iter().map(|t| t.to_string()).collect();
    let n: usize = words[1].parse().expect("deep!(KIND N)");
    let mut body = TokenStream::new();
    match words[0].as_str() {
        "stringify" => {
            body.extend(parse("stringify!"));
            body.extend(std::iter::once(TokenTree::Group(Group::new(Delimiter::Parenthesis, nested(n)))));
            body.extend(parse(".len()"));
        }
        "parens" => {
            body.extend(parse("let _ ="));
            body.extend(nested(n));
            body.extend(parse("; 0"));
        }
        "refs" => body.extend(parse(&format!("let _ = {}1; 0", "& ".repeat(n)))),
        "chain" => body.extend(parse(&format!("let x = 0usize; x{}", ".min(1)".repeat(n)))),
        other => panic!("deep!: unknown kind {}", other),
    }
    let mut out = parse(
        "#[::kestrel::kestrel] pub trait T { async fn m(&self) -> usize; } pub struct S;
         #[::kestrel::kestrel] impl T for S",
    );
    let mut method = parse("async fn m(&self) -> usize");
    method.extend(std::iter::once(TokenTree::Group(Group::new(Delimiter::Brace, body))));
    out.extend(std::iter::once(TokenTree::Group(Group::new(Delimiter::Brace, method))));
    out
}
