// `?Send` traits: futures may hold values that are not `Send` (`Rc`,
// `RefCell`) across awaits, in default bodies and impl bodies, and
// run through `Box<dyn _>` and `Rc<dyn _>`. Without `?Send` the same default
// body is rejected (tests/ui/body_rc_not_send.rs).
#![deny(warnings)]

mod common;

use common::{block_on, yield_once};
use kestrel::kestrel;
use std::cell::RefCell;
use std::rc::Rc;

#[kestrel(?Send)]
pub trait Tally {
    fn base(&self) -> usize;

    async fn tally(&self, extra: Rc<usize>) -> usize {
        let held = Rc::clone(&extra);
        yield_once().await;
        self.base() + *held + Rc::strong_count(&extra)
    }

    async fn record(&self, log: Rc<RefCell<Vec<usize>>>) {
        let shared = Rc::clone(&log);
        yield_once().await;
        shared.borrow_mut().push(self.base());
    }
}

pub struct Fixed(usize);

#[kestrel(?Send)]
impl Tally for Fixed {
    fn base(&self) -> usize {
        self.0
    }

    async fn record(&self, log: Rc<RefCell<Vec<usize>>>) {
        let shared = Rc::clone(&log);
        yield_once().await;
        shared.borrow_mut().push(self.0 * 10);
    }
}

pub struct Plain;

#[kestrel(?Send)]
impl Tally for Plain {
    fn base(&self) -> usize {
        1
    }
}

#[test]
fn default_body_holds_an_rc_across_an_await() {
    let fixed: Box<dyn Tally> = Box::new(Fixed(5));
    // 5 + 3 + two strong references while the clone is alive
    assert_eq!(block_on(fixed.tally(Rc::new(3))), 10);
    let plain: Rc<dyn Tally> = Rc::new(Plain);
    assert_eq!(block_on(plain.tally(Rc::new(0))), 3);
}

#[test]
fn shared_refcell_across_an_await() {
    let log = Rc::new(RefCell::new(Vec::new()));
    let plain: Box<dyn Tally> = Box::new(Plain);
    let fixed: Box<dyn Tally> = Box::new(Fixed(2));
    block_on(plain.record(Rc::clone(&log)));
    block_on(fixed.record(Rc::clone(&log)));
    assert_eq!(*log.borrow(), [1, 20]);
}
