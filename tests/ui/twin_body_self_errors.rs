// Errors in bodies that use a `&self` receiver, which the future uses as it
// is: the same diagnostics as native `async fn`, at the same tokens, the
// whole expression that starts with `self` included.
#![allow(async_fn_in_trait)]

pub struct Item {
    pub name: String,
}

#[cfg_attr(kestrel, kestrel::kestrel)]
pub trait Named {
    async fn name(&self) -> String;

    async fn length(&self) -> usize {
        let n: usize = self.name().await;
        n
    }

    async fn closure(&self) -> u8 {
        let f = |self| 1;
        f(2)
    }
}

// A `self` that the caller of a macro writes is not the receiver the
// macro's own tokens declare.
macro_rules! with_body {
    ($body:expr) => {
        #[cfg_attr(kestrel, kestrel::kestrel)]
        pub trait Len {
            async fn len(&self) -> usize {
                $body
            }
        }
    };
}

with_body!(self.name.len());
