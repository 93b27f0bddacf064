// A body that needs a bound on a type parameter of the method. Natively
// rustc suggests `T: std::fmt::Display` in the generic list for `show`,
// `+ std::fmt::Display` after `Clone` for `show_bounded`, and `, T:
// std::fmt::Display` after `U: Clone` for `show_where`.
//
// With the attribute `show_bounded` and `show_where` get the native
// suggestions at the same places. For `show`, whose `T` has no bound the
// user wrote, rustc edits the end of the generated where clause, because
// that clause has predicates (`Self: ...` at least): it suggests `, T:
// std::fmt::Display` after the return type, which lacks the `where`. No
// span arrangement does better: the alternatives are `T + ...` in the
// generic list or an edit of the attribute. The same edit is offered for a
// `T` that keeps the future from being `Send`.
use kestrel::kestrel;

#[kestrel(?Send)]
pub trait Show {
    async fn show<T>(&self, t: T) -> String {
        format!("{t}")
    }

    async fn show_bounded<T: Clone>(&self, t: T) -> String {
        format!("{t}")
    }

    async fn show_where<T, U>(&self, t: T, u: U) -> String
    where
        U: Clone,
    {
        let _ = u;
        format!("{t}")
    }
}
