// A lifetime used in the inputs but declared nowhere. Natively rustc
// suggests declaring it on the method (`get<'a>`) or on the trait. With the
// attribute the method's generic list is generated (`<` at the name, `>` at
// the inputs); rustc knows it and, instead of inserting `'a, ` after the
// inputs, says the lifetime is missing in the generated item. The
// suggestion to declare it on the trait stays.
use kestrel::kestrel;

#[kestrel]
pub trait Store {
    async fn get(&self, key: &'a str) -> u8;
}
