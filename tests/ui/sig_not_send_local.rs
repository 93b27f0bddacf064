// Must compile: the same impl as sig_not_send.rs under `#[kestrel(?Send)]`,
// whose futures need not be `Send`.
use kestrel::kestrel;
use std::rc::Rc;

#[kestrel(?Send)]
pub trait Job {
    async fn run(&self) -> u32;
}

pub struct Counter(pub u32);

#[kestrel(?Send)]
impl Job for Counter {
    async fn run(&self) -> u32 {
        let held = Rc::new(self.0);
        std::future::ready(()).await;
        *held
    }
}
