// A default body that needs a bound on `Self` the method does not have.
// Natively rustc suggests the bound as a where clause: ` where Self:
// std::fmt::Display` after `-> String` for `show`, `, Self:
// std::fmt::Display` after `Self: Sized` for `show_sized`.
//
// With the attribute the generated where clause of `show` already holds
// predicates, so the only edit rustc could offer there is `, Self: ...`
// after the return type, which would not compile. The where clause the
// attribute creates is marked as generated and rustc offers nothing. A
// where clause the user wrote ends as written, and rustc offers the native
// suggestion, at the same place. The same holds for a missing bound on an
// associated type of a method's parameter (`first`).
use kestrel::kestrel;

#[kestrel(?Send)]
pub trait Show {
    async fn show(&self) -> String {
        format!("[{self}]")
    }

    async fn show_sized(self) -> String
    where
        Self: Sized,
    {
        format!("[{self}]")
    }

    async fn first<I: Iterator>(items: I) -> String
    where
        I: Clone,
    {
        let mut items = items;
        format!("{}", items.next().unwrap())
    }
}
