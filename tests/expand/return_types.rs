// Declared return types: `impl Trait` inside them becomes `_` in the
// prelude and the binding (the signature keeps it); `Self::Out` of a trait
// is written out; early `return`, `?` and diverging bodies are checked
// against the declared type.
use std::fmt::Display;

#[kestrel]
pub trait Returns {
    type Out: Display + Send;

    fn make(&self) -> Self::Out;

    async fn shown(&self) -> impl Display {
        self.make()
    }

    async fn many(&self) -> Vec<impl Display> {
        vec![self.make()]
    }

    async fn assoc(&self) -> Self::Out {
        self.make()
    }

    async fn early(&self, n: u8) -> Result<u8, String> {
        if n == 0 {
            return Err(String::from("zero"));
        }
        let parsed: u8 = "7".parse().map_err(|_| String::new())?;
        Ok(parsed + n)
    }

    async fn forever(&self) -> u8 {
        loop {}
    }

    async fn fails(&self) -> u8 {
        panic!("no value")
    }
}
