// The receiver renamed inside the future cannot be named by the user: a
// body that writes `__self` without having such a variable fails as it
// would without the attribute. Errors about the receiver point at the
// user's `self`, in the body and in a format string.
use kestrel::kestrel;

pub struct Item(u8);

#[kestrel]
pub trait Pick {
    async fn hidden(&self) -> u8 {
        __self.0
    }

    async fn moved_twice(self) -> (Self, Self)
    where
        Self: Sized,
    {
        (self, self)
    }

    async fn not_display(&self) -> String {
        format!("[{self}]")
    }
}
