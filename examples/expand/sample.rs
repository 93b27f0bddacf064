// A sample for kestrel-expand: `kestrel-expand examples/expand/sample.rs`
// prints this file with both annotated items replaced by their expansion.
use kestrel::kestrel;

#[kestrel]
pub trait Store {
    async fn get(&self, key: &str) -> Option<String>;
    async fn put(&mut self, key: String, value: String);
}

#[derive(Default)]
pub struct Mem {
    map: std::collections::HashMap<String, String>,
}

#[kestrel]
impl Store for Mem {
    async fn get(&self, key: &str) -> Option<String> {
        self.map.get(key).cloned()
    }

    async fn put(&mut self, key: String, value: String) {
        self.map.insert(key, value);
    }
}
