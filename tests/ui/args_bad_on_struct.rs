// The argument is checked first: a struct with a bad argument reports only
// the argument error.
use kestrel::kestrel;

#[kestrel(Send)]
pub struct Store;
