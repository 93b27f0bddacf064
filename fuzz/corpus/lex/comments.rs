/// doc "q"
//! inner
/** block */ /*! inner */ /* /* nested */ */
fn main() {}
