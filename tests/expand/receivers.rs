// The receiver in each form is moved in as `__self`; its own `mut` goes with
// it, a `mut` inside an explicit type does not, and its attributes stay on
// the parameter.
#[kestrel]
pub trait Receivers {
    fn id(&self) -> u8;

    async fn by_ref(&self) -> u8 {
        self.id()
    }

    async fn by_mut(&mut self) -> u8 {
        self.id()
    }

    async fn by_value(self) -> u8
    where
        Self: Sized,
    {
        self.id()
    }

    async fn by_mut_value(mut self) -> u8
    where
        Self: Sized,
    {
        let copy = &mut self;
        copy.id()
    }

    async fn boxed(self: Box<Self>) -> u8 {
        self.id()
    }

    async fn boxed_mut(mut self: Box<Self>) -> u8 {
        let inner: &mut Self = &mut self;
        inner.id()
    }

    async fn typed_mut(self: &mut Self) -> u8 {
        self.id()
    }

    async fn with_attribute(#[cfg(all())] &self) -> u8 {
        self.id()
    }
}
