#![doc = include_str!("../README.md")]
#![doc = include_str!("examples.md")]

// The work is done by a C++ core built by `build.rs`. This file only hands
// the compiler's tokens to it and builds the tokens it returns: both
// streams go over in one byte buffer (the format is described in
// `src/bridge/wire.hpp`), in one call, and the reply comes back the same way.
// The compiler's spans and token trees stay on this side, in a table the
// buffer refers to by index: the reply names the input tokens it keeps
// unchanged by index, and only the tokens the core made are built here.

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};
use std::io::Write;
use std::os::raw::c_void;
use std::thread;

const TAG_GROUP: u8 = 1;
const TAG_GROUP_WHOLE: u8 = 2;
const TAG_IDENT: u8 = 3;
const TAG_PUNCT: u8 = 4;
const TAG_LITERAL: u8 = 5;
const TAG_INPUT: u8 = 6;
const TAG_REPEAT: u8 = 7;
// Flags on a span id (src/bridge/wire.hpp): resolve at the mixed site, or at
// the call site, located at the table's span. Ids use the low 30 bits.
const MIXED_BIT: u32 = 0x8000_0000;
const CALL_SITE_BIT: u32 = 0x4000_0000;
const ID_MASK: u32 = 0x3fff_ffff;

/// The reply of the C++ core; mirrors `KestrelReply` in `src/bridge/c_api.hpp`.
#[repr(C)]
struct Reply {
    data: *const u8,
    len: usize,
    owner: *mut c_void,
}

// Statuses and stack kinds of `kestrel_bridge_expand`, as in `src/bridge/c_api.hpp`.
const STATUS_OK: i32 = 0;
const STATUS_NEEDS_STACK: i32 = 2;
const STACK_CALLER: i32 = 0;
const STACK_DEEP: i32 = 1;

/// The stack of the thread that runs a call too deep for the compiler's
/// thread: `kDeepStackBytes` in `src/syntax/cursor.hpp`. Only the pages the
/// call touches are ever allocated.
const DEEP_STACK_BYTES: usize = 256 << 20;

/// An item whose groups nest deeper than this is sent to the deep stack
/// straight away: its syntax would most likely nest past what the core
/// allows itself on the compiler's thread, and be run twice.
const DEEP_GROUP_NESTING: usize = 128;

extern "C" {
    fn kestrel_bridge_expand(request: *const u8, len: usize, stack: i32, reply: *mut Reply) -> i32;
    fn kestrel_bridge_free(owner: *mut c_void);
}

/// Releases the reply's memory on the C++ side, also when decoding panics.
struct ReplyGuard(Reply);

// SAFETY: the reply is a heap buffer that the C++ side allocated for this
// call alone and shares with nothing; freeing it with `kestrel_bridge_free`
// is a plain `delete`, valid on any thread. So the guard may be handed from
// the thread that made the call to the one that decodes the reply.
unsafe impl Send for ReplyGuard {}

impl ReplyGuard {
    /// The reply's bytes, borrowed from the guard that frees them.
    fn bytes(&self) -> &[u8] {
        if self.0.data.is_null() {
            return &[];
        }
        // SAFETY: a non-null `data` points at `len` initialized bytes that
        // stay alive and unchanged until `kestrel_bridge_free(owner)`, which
        // only this guard's `drop` calls (a null `owner` marks a static
        // message). The slice borrows `self`, so it cannot outlive them.
        unsafe { std::slice::from_raw_parts(self.0.data, self.0.len) }
    }
}

impl Drop for ReplyGuard {
    fn drop(&mut self) {
        if !self.0.owner.is_null() {
            // SAFETY: `owner` came from `kestrel_bridge_expand` and is freed
            // here once: the guard is its only holder and drops only once.
            unsafe { kestrel_bridge_free(self.0.owner) };
        }
    }
}

/// One call of the C++ core, on the current thread.
fn call_core(request: &[u8], stack: i32) -> (i32, ReplyGuard) {
    let mut reply = Reply { data: std::ptr::null(), len: 0, owner: std::ptr::null_mut() };
    // SAFETY: `request` points at `request.len()` readable bytes for the
    // whole call and `reply` is a valid place for the callee to write; the
    // callee keeps no pointer to either once it returns, and no C++
    // exception crosses it (src/bridge/c_api.hpp).
    let status = unsafe { kestrel_bridge_expand(request.as_ptr(), request.len(), stack, &mut reply) };
    (status, ReplyGuard(reply))
}

/// One call of the C++ core on a thread of its own with a deep stack. Only
/// the bytes cross threads; the compiler's tokens stay on this one.
fn call_core_on_deep_stack(request: &[u8]) -> (i32, ReplyGuard) {
    thread::scope(|scope| {
        let worker = thread::Builder::new()
            .name("kestrel-deep".to_string())
            .stack_size(DEEP_STACK_BYTES)
            .spawn_scoped(scope, || call_core(request, STACK_DEEP))
            .unwrap_or_else(|err| {
                panic!(
                    "kestrel: the item nests too deep for the compiler's thread, and no thread \
                     with a {} MiB stack could be started for it: {}",
                    DEEP_STACK_BYTES >> 20,
                    err
                )
            });
        worker.join().unwrap_or_else(|_| panic!("kestrel: internal error: the deep-stack call panicked"))
    })
}

/// Rewrites every `async fn` of a trait or trait impl block into a `fn`
/// returning `Pin<Box<dyn Future<Output = T> + Send + 'kestrel>>`, so that
/// the trait can be used as `dyn Trait`. `#[kestrel(?Send)]` leaves out the
/// `Send` bound. Write the same attribute on the trait and on every impl of
/// it; the crate documentation tells the rest.
#[proc_macro_attribute]
pub fn kestrel(args: TokenStream, item: TokenStream) -> TokenStream {
    let mut encoder = Encoder { buf: Vec::with_capacity(4096), table: Vec::with_capacity(512), max_nesting: 0 };
    encoder.table.push(Entry::Span(Span::call_site()));
    encoder.stream(args);
    encoder.stream(item);

    // The core runs on the compiler's thread unless the item nests too deep
    // for the stack it allows itself there; then it runs on a thread with a
    // deep stack, straight away when the groups already say so.
    let (status, reply) = if encoder.max_nesting > DEEP_GROUP_NESTING {
        call_core_on_deep_stack(&encoder.buf)
    } else {
        match call_core(&encoder.buf, STACK_CALLER) {
            // The reply is empty: nothing to keep from the first try.
            (STATUS_NEEDS_STACK, _) => call_core_on_deep_stack(&encoder.buf),
            done => done,
        }
    };
    if status == STATUS_NEEDS_STACK {
        panic!("kestrel: internal error: the core asked for a deep stack on the deep stack");
    }
    let bytes = reply.bytes();
    if status != STATUS_OK {
        panic!("{}", String::from_utf8_lossy(bytes));
    }
    let mut decoder = Decoder {
        buf: bytes,
        pos: 0,
        table: &encoder.table,
        resolved: vec![[None, None]; encoder.table.len()],
        groups: Vec::new(),
    };
    let out = decoder.stream();
    if decoder.pos != bytes.len() {
        panic!("kestrel: internal error: bytes left after the reply's tokens");
    }
    out
}

/// What a span id of the request stands for: a token tree of the input,
/// under the id of its own span (a group under its whole span), which the
/// reply may name to have it cloned; or a span alone (the call site, a
/// group's delimiters).
enum Entry {
    Tree(TokenTree),
    Span(Span),
}

impl Entry {
    fn span(&self) -> Span {
        match self {
            Entry::Tree(tree) => tree.span(),
            Entry::Span(span) => *span,
        }
    }
}

/// Writes token streams into the request buffer and their token trees and
/// spans into the table; id 0 is the call site. `max_nesting` is the
/// deepest group nesting written so far.
struct Encoder {
    buf: Vec<u8>,
    table: Vec<Entry>,
    max_nesting: usize,
}

/// A stream being written: its remaining trees and where its count goes.
struct OpenStream {
    trees: proc_macro::token_stream::IntoIter,
    count_at: usize,
    count: u32,
}

impl Encoder {
    fn u32_at(&mut self, at: usize, v: u32) {
        self.buf[at..at + 4].copy_from_slice(&v.to_le_bytes());
    }

    /// Writes the id that `entry` gets in the table, and keeps it there.
    fn entry(&mut self, entry: Entry) {
        let id = self.next_id();
        self.table.push(entry);
        self.buf.extend_from_slice(&id.to_le_bytes());
    }

    /// The id the next entry of the table gets.
    fn next_id(&self) -> u32 {
        let id = self.table.len() as u32;
        assert!(id <= ID_MASK, "kestrel: too many tokens");
        id
    }

    /// Writes a leaf's id; `leaf` keeps the leaf in the table once its text
    /// is written, under that id.
    fn leaf_id(&mut self) {
        let id = self.next_id();
        self.buf.extend_from_slice(&id.to_le_bytes());
    }

    // Reserves a length (or count) slot and returns its offset.
    fn slot(&mut self) -> usize {
        let at = self.buf.len();
        self.buf.extend_from_slice(&[0; 4]);
        at
    }

    /// Writes one stream. Groups are entered from an explicit stack, not by
    /// recursion: another macro may hand us groups nested far deeper than
    /// source text can, and the compiler's stack is not ours to exhaust.
    fn stream(&mut self, stream: TokenStream) {
        let count_at = self.slot();
        let mut open = vec![OpenStream { trees: stream.into_iter(), count_at, count: 0 }];
        while let Some(top) = open.last_mut() {
            let tree = match top.trees.next() {
                Some(tree) => tree,
                None => {
                    let (at, count) = (top.count_at, top.count);
                    open.pop();
                    self.u32_at(at, count);
                    continue;
                }
            };
            top.count += 1;
            match tree {
                TokenTree::Group(group) => {
                    let inner = group.stream();
                    self.group_header(group);
                    let count_at = self.slot();
                    open.push(OpenStream { trees: inner.into_iter(), count_at, count: 0 });
                    self.max_nesting = self.max_nesting.max(open.len() - 1);
                }
                tree => self.leaf(tree),
            }
        }
    }

    fn group_header(&mut self, group: Group) {
        self.buf.push(TAG_GROUP);
        self.buf.push(match group.delimiter() {
            Delimiter::Parenthesis => 0,
            Delimiter::Brace => 1,
            Delimiter::Bracket => 2,
            Delimiter::None => 3,
        });
        let (open, close) = (group.span_open(), group.span_close());
        self.entry(Entry::Tree(TokenTree::Group(group)));
        self.entry(Entry::Span(open));
        self.entry(Entry::Span(close));
    }

    fn leaf(&mut self, tree: TokenTree) {
        match &tree {
            TokenTree::Group(_) => unreachable!("groups are written by `stream`"),
            TokenTree::Ident(ident) => {
                self.buf.push(TAG_IDENT);
                let raw_at = self.buf.len();
                self.buf.push(0);
                self.leaf_id();
                let len_at = self.slot();
                let text_at = self.buf.len();
                let _ = write!(self.buf, "{}", ident);
                if self.buf[text_at..].starts_with(b"r#") {
                    self.buf.drain(text_at..text_at + 2);
                    self.buf[raw_at] = 1;
                }
                let len = (self.buf.len() - text_at) as u32;
                self.u32_at(len_at, len);
            }
            TokenTree::Punct(punct) => {
                self.buf.push(TAG_PUNCT);
                self.buf.push(punct.as_char() as u8);
                self.buf.push(match punct.spacing() {
                    Spacing::Alone => 0,
                    Spacing::Joint => 1,
                });
                self.leaf_id();
            }
            TokenTree::Literal(literal) => {
                self.buf.push(TAG_LITERAL);
                self.leaf_id();
                let len_at = self.slot();
                let text_at = self.buf.len();
                let _ = write!(self.buf, "{}", literal);
                let len = (self.buf.len() - text_at) as u32;
                self.u32_at(len_at, len);
            }
        }
        self.table.push(Entry::Tree(tree));
    }
}

/// Builds compiler tokens from the reply buffer, mapping span ids back
/// through the table and cloning the input token trees it names.
/// `resolved` keeps, per span id, the spans made for the mixed-site and the
/// call-site flag: many generated tokens share one located span, and
/// `located_at` is a call into the compiler. `groups` holds the reply's
/// group records by number, each once its last tree is read, for the
/// repeat records that name them.
struct Decoder<'a> {
    buf: &'a [u8],
    pos: usize,
    table: &'a [Entry],
    resolved: Vec<[Option<Span>; 2]>,
    groups: Vec<Option<Group>>,
}

impl<'a> Decoder<'a> {
    fn u8(&mut self) -> u8 {
        let b = *self.buf.get(self.pos).unwrap_or_else(|| malformed("truncated record"));
        self.pos += 1;
        b
    }

    fn u32(&mut self) -> u32 {
        if self.buf.len() - self.pos < 4 {
            malformed("truncated integer");
        }
        let mut b = [0u8; 4];
        b.copy_from_slice(&self.buf[self.pos..self.pos + 4]);
        self.pos += 4;
        u32::from_le_bytes(b)
    }

    fn span(&mut self) -> Span {
        let v = self.u32();
        let id = (v & ID_MASK) as usize;
        let entry = self.table.get(id).unwrap_or_else(|| malformed("span id out of range"));
        // A generated token placed at a user's token takes the resolution
        // of the mixed site or of the call site (whose edition is this
        // crate's, not the user's) and keeps the user's location.
        let flag = match (v & MIXED_BIT != 0, v & CALL_SITE_BIT != 0) {
            (false, false) => return entry.span(),
            (true, false) => 0,
            (false, true) => 1,
            (true, true) => malformed("span with both resolution flags"),
        };
        if let Some(span) = self.resolved[id][flag] {
            return span;
        }
        let site = if flag == 0 { Span::mixed_site() } else { Span::call_site() };
        let span = site.located_at(entry.span());
        self.resolved[id][flag] = Some(span);
        span
    }

    fn text(&mut self) -> &'a str {
        let len = self.u32() as usize;
        if self.buf.len() - self.pos < len {
            malformed("text runs past the end");
        }
        let bytes = &self.buf[self.pos..self.pos + len];
        self.pos += len;
        std::str::from_utf8(bytes).unwrap_or_else(|_| malformed("text is not UTF-8"))
    }

    fn count(&mut self) -> usize {
        let count = self.u32() as usize;
        // Each record takes at least 5 bytes (an input record); a larger
        // count is a bad buffer.
        if count > (self.buf.len() - self.pos) / 5 {
            malformed("token count runs past the end");
        }
        count
    }

    /// Reads one stream. Like the encoder, it keeps the groups it is inside
    /// on an explicit stack instead of recursing once per level.
    fn stream(&mut self) -> TokenStream {
        let count = self.count();
        let mut open =
            vec![ReadStream { trees: Vec::with_capacity(count), remaining: count, group: None, number: 0 }];
        loop {
            let top = open.last_mut().expect("the outermost stream is open until it is returned");
            if top.remaining == 0 {
                let done = open.pop().expect("an open stream");
                let stream: TokenStream = done.trees.into_iter().collect();
                match (done.group, open.last_mut()) {
                    (Some((delimiter, span)), Some(parent)) => {
                        let mut group = Group::new(delimiter, stream);
                        group.set_span(span);
                        self.groups[done.number] = Some(group.clone());
                        parent.trees.push(TokenTree::Group(group));
                        continue;
                    }
                    _ => return stream,
                }
            }
            top.remaining -= 1;
            match self.u8() {
                tag @ (TAG_GROUP | TAG_GROUP_WHOLE) => {
                    let delimiter = match self.u8() {
                        0 => Delimiter::Parenthesis,
                        1 => Delimiter::Brace,
                        2 => Delimiter::Bracket,
                        3 => Delimiter::None,
                        _ => malformed("unknown delimiter"),
                    };
                    let span = self.span();
                    if tag == TAG_GROUP {
                        // Open and close spans cannot be set on a built group.
                        self.span();
                        self.span();
                    }
                    let count = self.count();
                    let number = self.groups.len();
                    self.groups.push(None);
                    open.push(ReadStream {
                        trees: Vec::with_capacity(count),
                        remaining: count,
                        group: Some((delimiter, span)),
                        number,
                    });
                }
                TAG_IDENT => {
                    let raw = self.u8() == 1;
                    let span = self.span();
                    let text = self.text();
                    let ident = if raw { Ident::new_raw(text, span) } else { Ident::new(text, span) };
                    top.trees.push(TokenTree::Ident(ident));
                }
                TAG_PUNCT => {
                    let ch = self.u8() as char;
                    let spacing = if self.u8() == 1 { Spacing::Joint } else { Spacing::Alone };
                    let mut punct = Punct::new(ch, spacing);
                    punct.set_span(self.span());
                    top.trees.push(TokenTree::Punct(punct));
                }
                TAG_LITERAL => {
                    let span = self.span();
                    let text = self.text();
                    let mut literal: Literal = text.parse().unwrap_or_else(|_| {
                        panic!("kestrel: internal error: `{}` is not a Rust literal", text)
                    });
                    literal.set_span(span);
                    top.trees.push(TokenTree::Literal(literal));
                }
                TAG_INPUT => {
                    let v = self.u32();
                    // An input record carries the plain id of an input token.
                    match self.table.get(v as usize) {
                        Some(Entry::Tree(tree)) => top.trees.push(tree.clone()),
                        _ => malformed("input record for no input token"),
                    }
                }
                TAG_REPEAT => {
                    let number = self.u32() as usize;
                    match self.groups.get(number) {
                        Some(Some(group)) => top.trees.push(TokenTree::Group(group.clone())),
                        _ => malformed("repeat record for no finished group"),
                    }
                }
                _ => malformed("unknown record tag"),
            }
        }
    }
}

/// A stream being read: the trees so far, how many are still to come, and
/// the delimiter and span of the group it belongs in (none at the top) with
/// that group's number among the group records.
struct ReadStream {
    trees: Vec<TokenTree>,
    remaining: usize,
    group: Option<(Delimiter, Span)>,
    number: usize,
}

fn malformed(what: &str) -> ! {
    panic!("kestrel: internal error: malformed reply: {}", what)
}
