// A struct is neither a trait nor an impl: the error lists the four tokens an
// annotated item may begin with and points at `struct`.
use kestrel::kestrel;

#[kestrel]
#[derive(Debug)]
struct Store;
