
pub trait FromMacro {
    async fn get(&self, key: $(&str)) -> $(Option<$(u8)>);
    $(async fn inner(&self) -> u8;)
    async fn default_body(&self, v: $(Vec<u8>)) -> usize { let n = $(v.len()); n * 2 }
}
