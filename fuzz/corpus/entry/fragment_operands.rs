
impl Ops for S {
    async fn ops(&self, v: &$(dyn Show + Send), x: i64) -> (i64, bool) {
        let p = v as *const $(dyn Show + Send);
        let f = |$(Ok(n) | Err(n)): Result<i64, i64>| n;
        let m = match &x { &$(1 | 2) => 1, &$(mut k) => { k += 1; k } };
        if $(S { v: 1 } == S { v: 2 }) { return (x as $(u8) < 3, -$(x + 1).abs()); }
        ($(x + 1) * $(2 - x)?, $(a.f)() << 1 == 2, $(x as i64) < 2)
    }
    async fn tail(&self, t: Box<'static + Send>) -> 'a + (B) + Send { match x { y @ $(1 | 2) => y, _ => 0 } }
}
