
/// A key-value store.
pub trait Store: Send + Sync {
    type Error;
    const LIMIT: usize = 8;
    async fn get(&self, key: &str) -> Option<String>;
    async fn put(&mut self, key: String, value: Vec<u8>) -> Result<(), Self::Error>;
    #[doc = "all values"]
    async fn all(&self) -> Vec<String> {
        let mut out = Vec::new();
        for key in ["a", "b"] {
            if let Some(v) = self.get(key).await {
                out.push(v);
            }
        }
        out
    }
    async fn consume(self: Box<Self>, _: u8, (a, b): (u32, u32)) -> u32 where Self: Sized { a + b }
    async fn make() -> Self where Self: Sized;
    fn plain(&self) -> usize { 0 }
}
