// The attribute on a trait and on its impl: the trait method keeps no body,
// the impl method's body borrows through its receiver and through `name`,
// both references, rather than moving them into the future.
#[kestrel]
pub trait Store {
    async fn get(&self, name: &str) -> u8;
}

pub struct Mem {
    values: Vec<(String, u8)>,
}

impl Mem {
    fn lookup(&self, name: &str) -> u8 {
        self.values.iter().find(|(n, _)| n == name).map_or(0, |(_, v)| *v)
    }
}

#[kestrel]
impl Store for Mem {
    async fn get(&self, name: &str) -> u8 {
        self.lookup(name)
    }
}
