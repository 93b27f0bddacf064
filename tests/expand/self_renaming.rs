// A receiver moved into the future (`&mut self`, `self: Box<Self>`) is
// renamed `__self` inside the body: in expressions, closures, async blocks
// and the tokens of macros. Nested items, a function defined among a
// macro's tokens, paths that start with the module `self`, `stringify!`
// and string literals are left as written; an assertion without a message
// gets the one it would have made of the condition as written. A shared
// reference (`&self`) is used as it is, and the body keeps its `self`.
#[kestrel]
pub trait Items {
    fn items(&self) -> &[u8];
    fn name(&self) -> &str;
    fn f(&self, i: &u8) -> u8;

    async fn count(&mut self) -> usize {
        let n = self.items().len();
        println!("{} {}", self.name(), n);
        fn util() {}
        util();
        self.items().iter().map(|i| self.f(i)).count()
    }

    async fn nested(self: Box<Self>) -> u8 {
        let later = async move { self.f(&1) };
        struct Local;
        impl Local {
            fn get(&self) -> u8 {
                self::helper()
            }
        }
        later.await + Local.get()
    }

    async fn in_macros(&mut self) -> String {
        macro_rules! first {
            () => {{
                fn double(x: u8) -> u8 {
                    x * 2
                }
                double(self.items()[0])
            }};
        }
        assert!(!self.items().is_empty(), "{self:p} has {} items", 0);
        assert!(self.name().len() > 1);
        let paths = vec![self::helper(), first!()];
        let path = stringify!(self::helper());
        let with_fn = stringify!(self.items(), fn g() {});
        format!("{:?} {} {} {}", paths, path, with_fn, self.name())
    }

    async fn shared(&self) -> usize {
        assert!(!self.name().is_empty());
        self.items().len()
    }
}

pub fn helper() -> u8 {
    1
}
