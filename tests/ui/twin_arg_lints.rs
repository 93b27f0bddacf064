// Lint attributes on arguments reach the binding that the body uses: the
// same warnings as native async fn, at the same places, and no more. An
// `#[expect]` is fulfilled once, or reported unfulfilled once.
#![allow(dead_code)]

pub struct S;

#[cfg_attr(kestrel, kestrel::kestrel)]
trait Defaults {
    async fn allowed(&self, #[allow(unused_variables)] reason: String) {}
    async fn expected(&self, #[expect(unused_variables)] reason: String) {}
    async fn expected_but_used(&self, #[expect(unused_variables)] reason: String) -> usize {
        reason.len()
    }
    async fn warned(&self, #[warn(unused_variables)] reason: String) {}
    async fn plain(&self, reason: String) {}
    async fn by_ref(&self, ref reason: String) {}
    async fn renamed(&self, #[expect(non_snake_case)] Reason: String) -> usize {
        Reason.len()
    }
}

#[cfg_attr(kestrel, kestrel::kestrel)]
trait Required {
    async fn snake(&self, x: String, y: String) -> usize;
    async fn mutable(&self, x: String, y: String) -> usize;
    async fn patterns(&self, x: (u8, u8), y: u8, z: (String, u8));
    async fn gated(&self, x: String, y: String, z: String) -> usize;
    async fn borrowed(&self, x: &String, y: &String, z: &String) -> usize;
    async fn unknown(&self, x: String) -> usize;
}

#[cfg_attr(kestrel, kestrel::kestrel)]
impl Required for S {
    async fn snake(
        &self,
        #[allow(non_snake_case)] First: String,
        #[expect(non_snake_case, reason = "kept")] Second: String,
    ) -> usize {
        First.len() + Second.len()
    }

    async fn mutable(
        &self,
        #[expect(unused_mut)] mut x: String,
        #[allow(unused_mut)] mut y: String,
    ) -> usize {
        x.len() + y.len()
    }

    async fn patterns(
        &self,
        #[expect(unused_variables)] (a, b): (u8, u8),
        #[expect(unused_variables)] _: u8,
        (mut c, _): (String, u8),
    ) {
        let _ = (a, &c);
    }

    async fn gated(
        &self,
        #[cfg_attr(all(), allow(unused_variables))] x: String,
        #[cfg_attr(all(), expect(unused_variables, reason = "only on some targets"))] y: String,
        #[cfg_attr(all(), expect(unused_variables), allow(clippy::needless_pass_by_value))]
        z: String,
    ) -> usize {
        z.len()
    }

    // Not moved into the future: the attributes stay on the parameter.
    async fn borrowed(
        &self,
        #[expect(unused_variables)] x: &String,
        #[expect(unused_variables)] y: &String,
        #[allow(non_snake_case)] Z: &String,
    ) -> usize {
        y.len() + Z.len()
    }

    async fn unknown(&self, #[allow(no_such_lint)] x: String) -> usize {
        x.len()
    }
}

// Without a body the parameters are left as written, attributes included:
// rustc warns of the name as it does natively, expectation or not, and
// reports no expectation as unfulfilled.
#[cfg_attr(kestrel, kestrel::kestrel)]
trait Declared {
    async fn expected(&self, #[expect(non_snake_case)] Reason: String, #[expect(unused)] x: u8);
    async fn warned(&self, Reason: String);
}
