// `self` inside a body becomes `__self`: in expressions, closures, async
// blocks and the tokens of macros without `fn`. Nested items, paths that
// start with the module `self`, macros whose tokens hold `fn`, and string
// literals are left as written.
#[kestrel]
pub trait Items {
    fn items(&self) -> &[u8];
    fn name(&self) -> &str;
    fn f(&self, i: &u8) -> u8;

    async fn count(&self) -> usize {
        let n = self.items().len();
        println!("{} {}", self.name(), n);
        fn util() {}
        util();
        self.items().iter().map(|i| self.f(i)).count()
    }

    async fn nested(&self) -> u8 {
        let later = async move { self.f(&1) };
        struct Local;
        impl Local {
            fn get(&self) -> u8 {
                self::helper()
            }
        }
        later.await + Local.get()
    }

    async fn in_macros(&self) -> String {
        macro_rules! first {
            () => {
                self.items()[0]
            };
        }
        assert!(!self.items().is_empty(), "{self:p} is empty");
        let path = stringify!(self::helper());
        let with_fn = stringify!(self.items(), fn g() {});
        format!("{} {} {} {}", first!(), path, with_fn, self.name())
    }
}

pub fn helper() -> u8 {
    1
}
