// A default body of a trait without `?Send` must give a `Send` future: one
// that holds an `Rc` across an await point is rejected at the body. The
// same trait with `?Send` compiles (tests/body_local.rs).
use kestrel::kestrel;
use std::rc::Rc;

#[kestrel]
pub trait Tally {
    fn base(&self) -> usize;

    async fn tally(&self, extra: Rc<usize>) -> usize {
        let held = Rc::clone(&extra);
        std::future::ready(()).await;
        self.base() + *held
    }
}
