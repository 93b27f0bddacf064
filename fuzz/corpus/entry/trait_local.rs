?Send
pub trait Local<T>: 'static {
    async fn run(&self, job: std::rc::Rc<T>) -> usize;
    async fn with_default(&self, n: &mut u32) -> u32 {
        *n += 1;
        let rc = std::rc::Rc::new(*n);
        *rc
    }
    async fn generic<U: Into<T> + Send>(&self, u: U, _: &[u8]) -> T where T: Send;
}
