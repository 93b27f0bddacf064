// Type parameters of a trait or impl that the inputs carry into the future:
// the rewritten methods bound them by `'kestrel`, so the trait, its default
// bodies and impls with concrete or generic arguments compile, and run
// through `dyn` as the same trait written natively runs statically.
#![deny(warnings)]

mod common;

use common::{assert_send, block_on, yield_once};
use kestrel::kestrel;
use std::future::Future;
use std::pin::Pin;

type BoxFut<'k, T> = Pin<Box<dyn Future<Output = T> + Send + 'k>>;

#[kestrel]
trait Handler<Req>: Sync {
    async fn call(&self, req: Req) -> usize;
    async fn peek(&self, req: &Req) -> usize;
    async fn all(&self, reqs: Vec<Req>) -> usize
    where
        Req: Send,
    {
        let mut n = 0;
        for req in reqs {
            yield_once().await;
            n += self.call(req).await;
        }
        n
    }
}

// The same trait without the attribute.
trait NativeHandler<Req>: Sync {
    async fn call(&self, req: Req) -> usize;
    async fn peek(&self, req: &Req) -> usize;
    async fn all(&self, reqs: Vec<Req>) -> usize {
        let mut n = 0;
        for req in reqs {
            yield_once().await;
            n += self.call(req).await;
        }
        n
    }
}

struct Len;
struct Count;

#[kestrel]
impl Handler<String> for Len {
    async fn call(&self, req: String) -> usize {
        yield_once().await;
        req.len()
    }
    async fn peek(&self, req: &String) -> usize {
        req.len()
    }
}

#[kestrel]
impl<T: Send + Sync> Handler<T> for Count {
    async fn call(&self, req: T) -> usize {
        yield_once().await;
        drop(req);
        1
    }
    async fn peek(&self, req: &T) -> usize {
        let _held = req;
        yield_once().await;
        1
    }
}

impl NativeHandler<String> for Len {
    async fn call(&self, req: String) -> usize {
        yield_once().await;
        req.len()
    }
    async fn peek(&self, req: &String) -> usize {
        req.len()
    }
}

impl<T: Send + Sync> NativeHandler<T> for Count {
    async fn call(&self, req: T) -> usize {
        yield_once().await;
        drop(req);
        1
    }
    async fn peek(&self, req: &T) -> usize {
        let _held = req;
        yield_once().await;
        1
    }
}

// What the attribute gives the methods, written by hand: `T: 'kestrel` for
// the parameter held by value, none for the one behind a reference.
struct Manual;

impl<T: Send + Sync> Handler<T> for Manual {
    fn call<'life0, 'kestrel>(&'life0 self, req: T) -> BoxFut<'kestrel, usize>
    where
        T: 'kestrel,
        'life0: 'kestrel,
        Self: 'kestrel,
    {
        Box::pin(async move {
            drop(req);
            2
        })
    }
    fn peek<'life0, 'life1, 'kestrel>(&'life0 self, req: &'life1 T) -> BoxFut<'kestrel, usize>
    where
        'life0: 'kestrel,
        'life1: 'kestrel,
        Self: 'kestrel,
    {
        Box::pin(async move {
            let _held = req;
            2
        })
    }
}

// Each way of writing a parameter into an input, compiled in a default
// body: those the future holds need the bound, those behind a reference
// or inside an `impl Trait` argument compile without it.
#[kestrel]
trait Shapes<I: Iterator + Send + Sync>: Sync
where
    I::Item: Send,
{
    async fn owned(&self, i: I) -> usize {
        i.count()
    }
    async fn nested(&self, v: Vec<Option<[I; 1]>>, t: (I, u8)) -> usize {
        v.len() + t.1 as usize
    }
    async fn projections(&self, a: I::Item, b: <I as Iterator>::Item) -> usize {
        drop((a, b));
        2
    }
    async fn fn_types(&self, f: fn(I) -> usize, g: Box<dyn Fn(&I) -> usize + Send + Sync>) -> usize {
        let _ = f;
        drop(g);
        3
    }
    async fn borrowed(&self, a: &I, b: Option<&I>, c: &fn(I) -> usize) -> usize {
        let _ = (a, b, c);
        4
    }
}

// Not `dyn`-compatible: the `impl Trait` argument is a generic parameter.
#[kestrel]
trait Opaque<I: Iterator> {
    async fn opaque(&self, i: impl Into<I> + Send) -> usize {
        i.into().count()
    }
}

struct Shaper;

#[kestrel]
impl<I: Iterator + Send + Sync> Shapes<I> for Shaper where I::Item: Send {}

#[kestrel]
impl<I: Iterator> Opaque<I> for Shaper {}

// A trait that names an associated type where the impl names the type it
// stands for: behind a reference, neither side needs a bound.
#[kestrel]
trait Assoc<X> {
    type A: Sync;
    async fn get(&self, a: &Self::A) -> usize;
}

#[kestrel]
impl<T: Sync + Send + AsRef<str>> Assoc<T> for Len {
    type A = T;
    async fn get(&self, a: &T) -> usize {
        a.as_ref().len()
    }
}

// Held by value, `Self::A` is `<Self as Owned<X>>::A`, which outlives the
// future when `X` does: the trait bounds `X`, and so admits the impl's
// bound on the `T` it stands for.
#[kestrel]
trait Owned<X>: Sync {
    type A: Send;
    async fn take(&self, a: Self::A) -> usize;
    async fn take_all(&self, a: Vec<Self::A>) -> usize {
        let mut n = 0;
        for a in a {
            n += self.take(a).await;
        }
        n
    }
}

#[kestrel]
impl<T: Send + AsRef<str>> Owned<T> for Len {
    type A = T;
    async fn take(&self, a: T) -> usize {
        a.as_ref().len()
    }
}

// An impl that writes `Self::A` holds the type it defines for `A`: the
// impl's parameters in that type are bounded, those of the trait's
// arguments (`K`) as the trait's `Self::Value` bounds them, those of the
// implementing type (`U`) as `Self: 'kestrel` does.
#[kestrel]
trait Store<K>: Sync {
    type Value: Send;
    async fn put(&self, value: Self::Value) -> usize;
}

struct Sink<U>(U);

#[kestrel]
impl<K: Send, U: Send + Sync> Store<K> for Sink<U> {
    type Value = (Vec<K>, Option<U>);
    async fn put(&self, value: Self::Value) -> usize {
        yield_once().await;
        value.0.len()
    }
}

#[kestrel]
trait Queue: Sync {
    type Item: Send;
    async fn push(&self, item: Self::Item) -> usize;
}

#[kestrel]
impl<T: Send + Sync> Queue for Sink<T> {
    type Item = T;
    async fn push(&self, item: Self::Item) -> usize {
        drop(item);
        1
    }
}

#[test]
fn concrete_and_generic_impls_run_through_dyn() {
    let len: Box<dyn Handler<String>> = Box::new(Len);
    let count: Box<dyn Handler<String>> = Box::new(Count);
    let manual: &dyn Handler<String> = &Manual;
    for (h, one, all) in [(&*len, 3, 4), (&*count, 1, 2), (manual, 2, 4)] {
        let fut = h.call("abc".to_string());
        assert_send(&fut);
        assert_eq!(block_on(fut), one);
        assert_eq!(block_on(h.peek(&"abc".to_string())), one);
        assert_eq!(block_on(h.all(vec!["ab".into(), "cd".into()])), all);
    }
}

#[test]
fn borrowed_type_arguments_bound_the_future() {
    let text = String::from("kestrel");
    let count: &dyn Handler<&str> = &Count;
    assert_eq!(block_on(count.call(&text)), 1);
    assert_eq!(block_on(count.all(vec![&text, &text[1..]])), 2);
}

#[test]
fn results_equal_the_native_trait() {
    let words = || vec!["ab".to_string(), "cde".to_string()];
    assert_eq!(block_on(Handler::all(&Len, words())), block_on(NativeHandler::all(&Len, words())));
    assert_eq!(block_on(Handler::all(&Count, words())), block_on(NativeHandler::all(&Count, words())));
    assert_eq!(
        block_on(Handler::<String>::peek(&Count, &"x".into())),
        block_on(NativeHandler::<String>::peek(&Count, &"x".into()))
    );
}

#[test]
fn every_shape_compiles_and_runs() {
    let s: &dyn Shapes<std::vec::IntoIter<u8>> = &Shaper;
    let it = || vec![1u8, 2, 3].into_iter();
    assert_eq!(block_on(s.owned(it())), 3);
    assert_eq!(block_on(s.nested(vec![None, Some([it()])], (it(), 1))), 3);
    assert_eq!(block_on(s.projections(1, 2)), 2);
    assert_eq!(block_on(s.fn_types(|i| i.count(), Box::new(|i| i.len()))), 3);
    assert_eq!(block_on(s.borrowed(&it(), None, &((|i: std::vec::IntoIter<u8>| i.count()) as fn(_) -> usize))), 4);
    assert_eq!(block_on(Opaque::<std::vec::IntoIter<u8>>::opaque(&Shaper, it())), 3);
    let a: &dyn Assoc<String, A = String> = &Len;
    assert_eq!(block_on(a.get(&"four".to_string())), 4);
    let sink: &dyn Store<&str, Value = (Vec<&str>, Option<u8>)> = &Sink(1u8);
    assert_eq!(block_on(sink.put((vec!["a", "b"], None))), 2);
    let queue: &dyn Queue<Item = String> = &Sink(String::new());
    assert_eq!(block_on(queue.push("x".into())), 1);
    let o: &dyn Owned<&str, A = &str> = &Len;
    assert_eq!(block_on(o.take("five!")), 5);
    assert_eq!(block_on(o.take_all(vec!["ab", "c"])), 3);
}
