// A let chain in a body is passed through as written: this file is compiled
// as edition 2021, so the compiler itself rejects each `let` of the chain
// (edition 2024 accepts it), rather than the attribute failing as a whole.
use kestrel::kestrel;

#[kestrel]
pub trait Pairs {
    async fn sum(&self, a: Option<u8>, b: Option<u8>) -> u8 {
        if let Some(x) = a && let Some(y) = b {
            x + y
        } else {
            0
        }
    }
}
