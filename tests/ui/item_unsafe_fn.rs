// After `unsafe` only `pub`, `trait` and `impl` are listed, and the error
// points at the token after `unsafe`.
use kestrel::kestrel;

#[kestrel]
unsafe fn read() {}
