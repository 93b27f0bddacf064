// A trait alias has no body: the trait parser wants braces where `=` stands.
use kestrel::kestrel;

pub trait Base {}

#[kestrel]
pub trait Alias = Base;
