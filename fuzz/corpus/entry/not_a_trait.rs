
pub struct S { x: u8 }
