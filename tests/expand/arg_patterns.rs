// How each argument is moved into the future: plain identifier patterns
// under their own name (`mut` moves along), `_` through the positional
// name `__argN`, which counts the receiver. Any other pattern, `ref` and
// `@` bindings included, binds on a local `__argN` that holds the whole
// argument. Reference types are not moved. `cfg` and lint attributes go
// with the rebinding; an `expect` leaves an `allow` on the parameter.
pub struct Point {
    pub x: u8,
    pub y: u8,
}

#[kestrel]
pub trait Patterns {
    async fn tuple(&mut self, (a, b): (u8, u8)) -> u8 {
        a + b
    }

    async fn wild(&self, a: u8, _: u8) -> u8 {
        a
    }

    async fn mutable(mut x: u8) -> u8 {
        x += 1;
        x
    }

    async fn by_ref(ref x: String, ref mut y: String) -> usize {
        y.push('!');
        x.len() + y.len()
    }

    async fn bound(whole @ (first, _): (u8, u8)) -> u8 {
        let _ = first;
        whole.0 + whole.1
    }

    async fn destructure(Point { x, y: mut z }: Point, [c, d]: [u8; 2]) -> u8 {
        z += 1;
        x + z + c + d
    }

    async fn references(x: &mut Vec<u8>, (a, b): &(u8, u8), &c: &u8, d: Option<&u8>) -> u8 {
        x.push(*a);
        *b + c + d.copied().unwrap_or(0)
    }

    async fn attributes(
        #[cfg(all())] kept: u8,
        #[allow(unused)] plain: u8,
        #[expect(unused_variables)] spare: u8,
        #[cfg(any())] dropped: u8,
        #[cfg(all())] borrowed: &u8,
    ) -> u8 {
        kept + plain + *borrowed
    }
}
