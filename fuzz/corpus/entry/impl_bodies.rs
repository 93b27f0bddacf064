
impl<'a, T: Clone + Send + Sync + 'static> Store for Cache<'a, T>
where
    T: Default,
{
    type Error = std::io::Error;
    async fn get(&self, key: &str) -> Option<String> {
        let found = self.map.get(key).cloned();
        match found {
            Some(v) if !v.is_empty() => Some(v),
            _ => None,
        }
    }
    async fn put(&mut self, key: String, mut value: Vec<u8>) -> Result<(), Self::Error> {
        value.retain(|b| *b != 0);
        self.map.insert(key, String::from_utf8_lossy(&value).into_owned());
        Ok(())
    }
    async fn borrow<'b>(&'b self, text: &'b str, f: impl Fn(&str) -> bool + Send) -> &'b str {
        let inner = async move { if f(text) { text } else { "" } };
        inner.await
    }
    async fn make() -> Self {
        Self { map: Default::default(), marker: std::marker::PhantomData }
    }
    async fn verbatim(&self, x: u8);
    fn plain(&self) -> usize { self.map.len() }
}
