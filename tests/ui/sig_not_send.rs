// A trait without `?Send` promises `Send` futures: an impl whose future
// holds an `Rc` across an await point is rejected.
use kestrel::kestrel;
use std::rc::Rc;

#[kestrel]
pub trait Job {
    async fn run(&self) -> u32;
}

pub struct Counter(pub u32);

#[kestrel]
impl Job for Counter {
    async fn run(&self) -> u32 {
        let held = Rc::new(self.0);
        std::future::ready(()).await;
        *held
    }
}
