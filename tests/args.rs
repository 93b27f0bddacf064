// The accepted argument lists, compiled by rustc: each form of the attribute
// keeps the item usable, on traits and on impl blocks alike.
#![deny(warnings)]

use kestrel::kestrel;

#[kestrel]
pub trait Bare {
    fn name(&self) -> &'static str;
    fn twice(&self) -> String {
        format!("{0}{0}", self.name())
    }
}

#[kestrel()]
pub trait EmptyParens {
    fn value(&self) -> u32;
}

#[kestrel(?Send)]
pub trait Local {
    fn value(&self) -> u32;
}

#[kestrel(? Send)]
pub trait LocalSpaced {
    fn value(&self) -> u32;
}

#[kestrel::kestrel]
pub trait ByPath {
    fn value(&self) -> u32;
}

pub struct Thing;

#[kestrel]
impl Bare for Thing {
    fn name(&self) -> &'static str {
        "ab"
    }
}

#[kestrel()]
impl EmptyParens for Thing {
    fn value(&self) -> u32 {
        1
    }
}

#[kestrel(?Send)]
impl Local for Thing {
    fn value(&self) -> u32 {
        2
    }
}

#[kestrel(? Send)]
impl LocalSpaced for Thing {
    fn value(&self) -> u32 {
        3
    }
}

#[kestrel::kestrel]
impl ByPath for Thing {
    fn value(&self) -> u32 {
        4
    }
}

#[test]
fn every_accepted_form_keeps_the_item() {
    let t = Thing;
    assert_eq!(Bare::twice(&t), "abab");
    let values: Vec<u32> = vec![
        EmptyParens::value(&t),
        Local::value(&t),
        LocalSpaced::value(&t),
        ByPath::value(&t),
    ];
    assert_eq!(values, [1, 2, 3, 4]);
    // Through trait objects as well.
    let objects: Vec<Box<dyn Local>> = vec![Box::new(Thing)];
    assert_eq!(objects[0].value(), 2);
}
