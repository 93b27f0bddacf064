// Errors in bodies whose receiver is moved into the future (`self`,
// `&mut self`, `self: Box<Self>`) point at the user's tokens, whole
// expressions included, and the compiler's advice edits the user's
// receiver (`mut self`); the messages name the moved receiver `__self`.
// With `&self` a moving use and a `&mut self` call are reported at the
// tokens, with no advice that would break the signature. A `return` with a
// value in a method without a return type is reported at the value, and a
// reference to a local returned by the tail at the tail.
use kestrel::kestrel;

pub struct Item {
    pub name: String,
    pub count: u8,
}

impl Item {
    fn bump(&mut self) {}
}

#[kestrel]
pub trait Moves {
    async fn owned_mut(self);
    async fn twice(self: Box<Self>) -> (Box<Self>, Box<Self>);
    async fn take(&mut self) -> String;
    async fn name(&self) -> String;
    async fn bump_shared(&self);
    async fn unit(&self);
    async fn local(&self) -> &str;
}

#[kestrel]
impl Moves for Item {
    async fn owned_mut(self) {
        self.bump();
    }
    async fn twice(self: Box<Self>) -> (Box<Self>, Box<Self>) {
        (self, self)
    }
    async fn take(&mut self) -> String {
        let n: u8 = self.name.len();
        n.to_string()
    }
    async fn name(&self) -> String {
        self.name
    }
    async fn bump_shared(&self) {
        self.bump();
    }
    async fn unit(&self) {
        if self.count > 0 {
            return 1;
        }
    }
    async fn local(&self) -> &str {
        let name = format!("{}", self.count);
        &name
    }
}

// A `self` that the caller of a macro writes is not the receiver the
// macro's own tokens declare.
macro_rules! with_body {
    ($body:expr) => {
        #[kestrel]
        pub trait Count {
            async fn count(&mut self) -> usize {
                $body
            }
        }
    };
}

with_body!(self.count());
