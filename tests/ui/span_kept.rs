// Tokens keep their own spans through the macro: the type error points at
// the user's literal inside the trait, not at the attribute.
use kestrel::kestrel;

#[kestrel]
pub trait Store {
    fn get(&self) -> u8 {
        "not a number"
    }
}
