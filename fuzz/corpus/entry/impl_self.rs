
impl<const N: usize> Counter for [u8; N] {
    async fn count(&self) -> usize {
        let this = self;
        let closure = |x: &Self| x.len();
        println!("{}", self.len());
        macro_rules! inner { ($e:expr) => { $e + 1 }; }
        inner!(closure(this)) + Self::EXTRA + <Self as Counter>::base(self)
    }
    async fn swap(&mut self, r#async: u8) -> Self {
        self[0] = r#async;
        let mut copy = *self;
        copy.reverse();
        copy
    }
    async fn consume(self, x: Box<dyn Fn(Self) -> Self + Send>) -> Self { x(self) }
}
