// `?Send`: the futures need not be sendable, so a default body may hold an
// `Rc` across an await; nothing else about the body changes. A default body
// that names `Self` without a receiver gets `Self: 'kestrel` and no `Send`.
use std::rc::Rc;

#[kestrel(?Send)]
pub trait Local {
    fn base(&self) -> usize;

    async fn shared(&self, extra: Rc<usize>) -> usize {
        let here = Rc::clone(&extra);
        std::future::ready(()).await;
        self.base() + *here
    }

    async fn make() -> Self
    where
        Self: Sized + Default,
    {
        Self::default()
    }
}
