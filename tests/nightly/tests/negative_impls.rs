// Negative impls pass through the attribute: the negated trait is kept, so
// the type really stops being Send and Sync.
#![feature(negative_impls)]
#![deny(warnings)]

use std::marker::PhantomData;

use kestrel::kestrel;

pub struct Token(pub u8);

#[kestrel]
impl !Send for Token {}

/// Documented, and with an outer attribute.
#[kestrel]
#[allow(unused_attributes)]
impl !Sync for Token {}

// `Probe::<T>::SEND` is the inherent constant when `T: Send` holds and the
// trait's fallback otherwise; likewise for `SYNC`.
struct Probe<T>(PhantomData<T>);
trait Fallback {
    const SEND: bool = false;
    const SYNC: bool = false;
}
impl<T> Fallback for Probe<T> {}
impl<T: Send> Probe<T> {
    const SEND: bool = true;
}
#[allow(dead_code)]
struct SyncProbe<T>(PhantomData<T>);
impl<T> Fallback for SyncProbe<T> {}
impl<T: Sync> SyncProbe<T> {
    const SYNC: bool = true;
}

#[test]
fn negated_auto_traits_hold() {
    assert!(Probe::<u8>::SEND);
    assert!(!Probe::<Token>::SEND);
    assert!(SyncProbe::<u8>::SYNC);
    assert!(!SyncProbe::<Token>::SYNC);
    assert_eq!(Token(3).0, 3);
}
