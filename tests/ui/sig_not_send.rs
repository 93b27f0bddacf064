// A trait without `?Send` promises `Send` futures: an impl whose future
// holds an `Rc` across an await point is rejected.
use kestrel::kestrel;
use std::future::Future;
use std::pin::Pin;
use std::rc::Rc;

#[kestrel]
pub trait Job {
    async fn run(&self) -> u32;
}

pub struct Counter(pub u32);

impl Job for Counter {
    fn run<'life0, 'kestrel>(&'life0 self) -> Pin<Box<dyn Future<Output = u32> + Send + 'kestrel>>
    where
        'life0: 'kestrel,
        Self: 'kestrel,
    {
        Box::pin(async move {
            let held = Rc::new(self.0);
            std::future::ready(()).await;
            *held
        })
    }
}
