// What edition 2024 changed, reached through the receiver: let chains that
// start with `self`, the temporaries of an `if let` scrutinee and of a
// body's tail made by a method of `self`. A rewritten body keeps the
// edition of the tokens the user wrote, the receiver's included, so each
// method is written as a native `async fn` and under `#[kestrel]` from the
// same tokens, for the receiver used as it is (`&self`) and moved into the
// future (`&mut self`, `self: Box<Self>`), and both must return and drop
// the same.
#![deny(warnings)]

#[path = "../../common/mod.rs"]
mod common;
mod log;

use common::{block_on, yield_once};
use kestrel::kestrel;
use log::{log, take_log};

pub struct Guard(&'static str, Option<u8>);

impl Guard {
    fn get(&self) -> Option<u8> {
        self.1
    }
}

impl Drop for Guard {
    fn drop(&mut self) {
        log(format!("drop {}", self.0));
    }
}

pub struct Probe(Vec<u8>);

impl Probe {
    fn guard(&self, name: &'static str) -> Guard {
        Guard(name, self.0.first().copied())
    }
}

macro_rules! twins {
    ($($method:item)*) => {
        #[kestrel(?Send)]
        pub trait Boxed {
            fn probe(&self) -> &Probe;
            $($method)*
        }

        #[allow(async_fn_in_trait)]
        pub trait Native {
            fn probe(&self) -> &Probe;
            $($method)*
        }
    };
}

twins! {
    async fn chain_shared(&self, k: usize) -> Option<u8> {
        if let Some(v) = self.probe().0.get(k) && *v > 1 {
            return Some(*v);
        }
        None
    }
    async fn chain_mut(&mut self, k: usize) -> Option<u8> {
        yield_once().await;
        if let Some(v) = self.probe().0.get(k) && let Some(w) = self.probe().0.get(k + 1) {
            Some(v + w)
        } else {
            None
        }
    }
    async fn chain_boxed(self: Box<Self>, k: usize) -> bool {
        let probe = self.probe();
        if let Some(v) = probe.0.get(k) && *v == 3 { true } else { false }
    }

    async fn if_let_shared(&self) -> u8 {
        let _local = self.probe().guard("local");
        if let Some(v) = self.probe().guard("scrutinee").get() {
            v
        } else {
            log("else");
            yield_once().await;
            0
        }
    }
    async fn if_let_mut(&mut self) -> u8 {
        let _local = self.probe().guard("local");
        if let Some(v) = self.probe().guard("scrutinee").get() {
            log("then");
            v
        } else {
            log("else");
            0
        }
    }

    async fn tail_shared(&self) -> Option<u8> {
        let _local = self.probe().guard("local");
        yield_once().await;
        self.probe().guard("temporary").get()
    }
    async fn tail_boxed(self: Box<Self>) -> Option<u8> {
        let _local = self.probe().guard("local");
        self.probe().guard("temporary").get()
    }
}

impl Boxed for Probe {
    fn probe(&self) -> &Probe {
        self
    }
}

impl Native for Probe {
    fn probe(&self) -> &Probe {
        self
    }
}

// Runs a call both ways on a fresh probe holding `values`, and returns the
// result with the log of each.
macro_rules! both {
    ($values:expr, |$p:ident| $native:expr, $boxed:expr) => {{
        let native = {
            let mut $p = Probe($values);
            let _ = &mut $p;
            let out = block_on($native);
            (format!("{out:?}"), take_log())
        };
        let boxed = {
            let mut $p = Probe($values);
            let _ = &mut $p;
            let out = block_on($boxed);
            (format!("{out:?}"), take_log())
        };
        assert_eq!(boxed, native, "{}", stringify!($native));
        native
    }};
}

#[test]
fn let_chains_through_the_receiver() {
    for values in [vec![], vec![1], vec![2, 5], vec![3, 4]] {
        for k in 0..2 {
            both!(values.clone(), |p| Native::chain_shared(&p, k), Boxed::chain_shared(&p, k));
            both!(values.clone(), |p| Native::chain_mut(&mut p, k), Boxed::chain_mut(&mut p, k));
            both!(
                values.clone(),
                |p| Native::chain_boxed(Box::new(p), k),
                Boxed::chain_boxed(Box::new(p), k)
            );
        }
    }
    assert_eq!(
        both!(vec![2, 5], |p| Native::chain_mut(&mut p, 0), Boxed::chain_mut(&mut p, 0)).0,
        "Some(7)"
    );
}

#[test]
fn temporaries_of_the_receiver_drop_by_the_2024_rules() {
    for values in [vec![], vec![4]] {
        both!(values.clone(), |p| Native::if_let_shared(&p), Boxed::if_let_shared(&p));
        both!(values.clone(), |p| Native::if_let_mut(&mut p), Boxed::if_let_mut(&mut p));
        both!(values.clone(), |p| Native::tail_shared(&p), Boxed::tail_shared(&p));
        both!(
            values.clone(),
            |p| Native::tail_boxed(Box::new(p)),
            Boxed::tail_boxed(Box::new(p))
        );
    }
    // The 2024 order spelled out: the scrutinee's temporary goes before the
    // `else` runs, the tail's before the locals.
    let (_, if_let) = both!(vec![], |p| Native::if_let_mut(&mut p), Boxed::if_let_mut(&mut p));
    assert_eq!(if_let, ["drop scrutinee", "else", "drop local"]);
    let (_, tail) = both!(vec![4], |p| Native::tail_shared(&p), Boxed::tail_shared(&p));
    assert_eq!(tail, ["drop temporary", "drop local"]);
}
