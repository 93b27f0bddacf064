// Must compile: the same impl as sig_not_send.rs under `#[kestrel(?Send)]`,
// whose futures need not be `Send`.
use kestrel::kestrel;
use std::future::Future;
use std::pin::Pin;
use std::rc::Rc;

#[kestrel(?Send)]
pub trait Job {
    async fn run(&self) -> u32;
}

pub struct Counter(pub u32);

impl Job for Counter {
    fn run<'life0, 'kestrel>(&'life0 self) -> Pin<Box<dyn Future<Output = u32> + 'kestrel>>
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
