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
use std::fmt::Write;
use std::mem::ManuallyDrop;
use std::os::raw::c_void;
use std::thread;

const TAG_GROUP: u8 = 1;
const TAG_GROUP_WHOLE: u8 = 2;
const TAG_IDENT: u8 = 3;
const TAG_PUNCT: u8 = 4;
const TAG_LITERAL: u8 = 5;
const TAG_INPUT: u8 = 6;
const TAG_REPEAT: u8 = 7;
const TAG_GROUP_KEPT: u8 = 8;
const TAG_IDENT_AGAIN: u8 = 9;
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
/// thread: `kDeepStackBytes` in `src/bridge/stack_policy.hpp`. Only the pages the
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
    let mut encoder = Encoder { buf: Bytes::with_capacity(4096), table: Vec::with_capacity(512), max_nesting: 0 };
    encoder.table.push(Entry::Span(Span::call_site()));
    encoder.stream(args);
    encoder.stream(item);

    // The core runs on the compiler's thread unless the item nests too deep
    // for the stack it allows itself there; then it runs on a thread with a
    // deep stack, straight away when the groups already say so.
    let (status, reply) = if encoder.max_nesting > DEEP_GROUP_NESTING {
        call_core_on_deep_stack(encoder.buf.as_slice())
    } else {
        match call_core(encoder.buf.as_slice(), STACK_CALLER) {
            // The reply is empty: nothing to keep from the first try.
            (STATUS_NEEDS_STACK, _) => call_core_on_deep_stack(encoder.buf.as_slice()),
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
        resolved: vec![0; 2 * encoder.table.len()],
        located: Vec::new(),
        groups_started: 0,
        kept: Vec::new(),
        idents: Vec::new(),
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
///
/// The trees are never dropped here: a group holds a handle of the
/// compiler's, and dropping one is a call into the compiler, once per input
/// group. The compiler frees every handle of an attribute call when the
/// call returns, so the table lets go of its groups' handles without a call.
enum Entry {
    Tree(ManuallyDrop<TokenTree>),
    Span(Span),
}

impl Entry {
    #[inline(always)]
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
    buf: Bytes,
    table: Vec<Entry>,
    max_nesting: usize,
}

/// A stream being written: its remaining trees and where its count goes.
struct OpenStream {
    trees: proc_macro::token_stream::IntoIter,
    count_at: usize,
    count: u32,
}

/// The request being written: bytes in a boxed slice, grown by doubling,
/// and how many of them are written. Like the decoder's readers, the
/// writers are shaped for a build without optimisation: a boxed slice is
/// indexed without a call, where a `Vec` would make one for each byte, and
/// `#[inline(always)]` keeps the small writers inline at every level.
struct Bytes {
    buf: Box<[u8]>,
    len: usize,
}

impl Bytes {
    fn with_capacity(capacity: usize) -> Bytes {
        Bytes { buf: vec![0; capacity].into_boxed_slice(), len: 0 }
    }

    fn as_slice(&self) -> &[u8] {
        &self.buf[..self.len]
    }

    /// Makes room for `n` more bytes.
    #[inline(always)]
    fn room(&mut self, n: usize) {
        if self.buf.len() - self.len < n {
            self.grow(n);
        }
    }

    fn grow(&mut self, n: usize) {
        let size = (self.buf.len() * 2).max(self.len + n);
        let mut bigger = vec![0; size].into_boxed_slice();
        bigger[..self.len].copy_from_slice(&self.buf[..self.len]);
        self.buf = bigger;
    }

    /// The writers below write into room made before.
    #[inline(always)]
    fn u8(&mut self, v: u8) {
        self.buf[self.len] = v;
        self.len += 1;
    }

    #[inline(always)]
    fn u32(&mut self, v: u32) {
        let at = self.len;
        self.u32_at(at, v);
        self.len = at + 4;
    }

    #[inline(always)]
    fn u32_at(&mut self, at: usize, v: u32) {
        let b = &mut self.buf;
        b[at] = v as u8;
        b[at + 1] = (v >> 8) as u8;
        b[at + 2] = (v >> 16) as u8;
        b[at + 3] = (v >> 24) as u8;
    }
}

/// The text of an identifier or a literal, written as its `Display` gives it.
impl std::fmt::Write for Bytes {
    fn write_str(&mut self, s: &str) -> std::fmt::Result {
        let text = s.as_bytes();
        self.room(text.len());
        let at = self.len;
        self.buf[at..at + text.len()].copy_from_slice(text);
        self.len = at + text.len();
        Ok(())
    }
}

// The most bytes a record takes besides its text: a group's (tag,
// delimiter, three span ids, count).
const MAX_FIXED_RECORD: usize = 1 + 1 + 3 * 4 + 4;

impl Encoder {
    /// The id the next entry of the table gets.
    #[inline(always)]
    fn next_id(&self) -> u32 {
        let id = self.table.len() as u32;
        assert!(id <= ID_MASK, "kestrel: too many tokens");
        id
    }

    /// Writes one stream. Groups are entered from an explicit stack, not by
    /// recursion: another macro may hand us groups nested far deeper than
    /// source text can, and the compiler's stack is not ours to exhaust.
    /// The stream being written stays in a local; the stack holds the ones
    /// it is inside.
    fn stream(&mut self, stream: TokenStream) {
        self.buf.room(4);
        let mut cur = OpenStream { trees: stream.into_iter(), count_at: self.buf.len, count: 0 };
        self.buf.u32(0);
        let mut open: Vec<OpenStream> = Vec::new();
        loop {
            let tree = match cur.trees.next() {
                Some(tree) => tree,
                None => {
                    self.buf.u32_at(cur.count_at, cur.count);
                    match open.pop() {
                        Some(parent) => cur = parent,
                        None => return,
                    }
                    continue;
                }
            };
            cur.count += 1;
            self.buf.room(MAX_FIXED_RECORD);
            match tree {
                TokenTree::Group(group) => {
                    let inner = group.stream();
                    let count_at = self.group_header(group);
                    let child = OpenStream { trees: inner.into_iter(), count_at, count: 0 };
                    open.push(std::mem::replace(&mut cur, child));
                    if open.len() > self.max_nesting {
                        self.max_nesting = open.len();
                    }
                }
                tree => self.leaf(tree),
            }
        }
    }

    /// Writes a group's record up to its count, whose offset it returns.
    fn group_header(&mut self, group: Group) -> usize {
        let delimiter = match group.delimiter() {
            Delimiter::Parenthesis => 0,
            Delimiter::Brace => 1,
            Delimiter::Bracket => 2,
            Delimiter::None => 3,
        };
        let (open, close) = (group.span_open(), group.span_close());
        let id = self.next_id();
        assert!(id + 2 <= ID_MASK, "kestrel: too many tokens");
        let b = &mut self.buf;
        b.u8(TAG_GROUP);
        b.u8(delimiter);
        b.u32(id);
        b.u32(id + 1);
        b.u32(id + 2);
        let count_at = b.len;
        b.u32(0);
        self.table.push(Entry::Tree(ManuallyDrop::new(TokenTree::Group(group))));
        self.table.push(Entry::Span(open));
        self.table.push(Entry::Span(close));
        count_at
    }

    fn leaf(&mut self, tree: TokenTree) {
        let id = self.next_id();
        let b = &mut self.buf;
        match &tree {
            TokenTree::Group(_) => unreachable!("groups are written by `stream`"),
            TokenTree::Ident(ident) => {
                let raw_at = b.len + 1;
                b.u8(TAG_IDENT);
                b.u8(0);
                b.u32(id);
                let len_at = b.len;
                b.u32(0);
                let text_at = b.len;
                let _ = write!(b, "{}", ident);
                if b.len - text_at > 2 && b.buf[text_at] == b'r' && b.buf[text_at + 1] == b'#' {
                    // `r#name`: the record holds the name and the raw flag.
                    b.buf.copy_within(text_at + 2..b.len, text_at);
                    b.len -= 2;
                    b.buf[raw_at] = 1;
                }
                b.u32_at(len_at, (b.len - text_at) as u32);
            }
            TokenTree::Punct(punct) => {
                b.u8(TAG_PUNCT);
                b.u8(punct.as_char() as u8);
                b.u8(match punct.spacing() {
                    Spacing::Alone => 0,
                    Spacing::Joint => 1,
                });
                b.u32(id);
            }
            TokenTree::Literal(literal) => {
                b.u8(TAG_LITERAL);
                b.u32(id);
                let len_at = b.len;
                b.u32(0);
                let text_at = b.len;
                let _ = write!(b, "{}", literal);
                b.u32_at(len_at, (b.len - text_at) as u32);
            }
        }
        self.table.push(Entry::Tree(ManuallyDrop::new(tree)));
    }
}

/// Builds compiler tokens from the reply buffer, mapping span ids back
/// through the table and cloning the input token trees it names.
/// `resolved` keeps, per span id and flag (mixed site, call site), the
/// number of the span made for them in `located`, from 1 (0: none yet):
/// many generated tokens share one located span, and `located_at` is a
/// call into the compiler. (Integers, not `Option<Span>`s, so that the
/// table is allocated zeroed instead of element by element.)
/// `groups_started` counts the reply's group records, which are numbered
/// as they start, and `kept` holds the kept ones with their numbers, each
/// once its last tree is read, for the repeat records that name them (a
/// few per reply, so they are looked up in order); `idents` its identifier
/// records by number, for the ident-again records, which copy one and set
/// its span instead of validating and interning the text again.
struct Decoder<'a> {
    buf: &'a [u8],
    pos: usize,
    table: &'a [Entry],
    resolved: Vec<u32>,
    located: Vec<Span>,
    groups_started: usize,
    kept: Vec<(usize, Group)>,
    idents: Vec<Ident>,
}

// The readers below are written for a build without optimisation, which is
// how a dependency is built in the default dev profile: every call of a
// library helper (`get`, `copy_from_slice`, `from_le_bytes`, closures) stays
// a call there, with its checks, while indexing a slice and arithmetic are
// built in. So they index the buffer byte by byte, and `#[inline(always)]`
// (honoured at every level) keeps them out of the call graph.
impl<'a> Decoder<'a> {
    #[inline(always)]
    fn u8(&mut self) -> u8 {
        let p = self.pos;
        if p >= self.buf.len() {
            malformed("truncated record");
        }
        self.pos = p + 1;
        self.buf[p]
    }

    #[inline(always)]
    fn u32(&mut self) -> u32 {
        let p = self.pos;
        let b = self.buf;
        if b.len() - p < 4 {
            malformed("truncated integer");
        }
        self.pos = p + 4;
        b[p] as u32 | (b[p + 1] as u32) << 8 | (b[p + 2] as u32) << 16 | (b[p + 3] as u32) << 24
    }

    #[inline(always)]
    fn span(&mut self) -> Span {
        let v = self.u32();
        let id = (v & ID_MASK) as usize;
        if id >= self.table.len() {
            malformed("span id out of range");
        }
        let entry = &self.table[id];
        // A generated token placed at a user's token takes the resolution
        // of the mixed site or of the call site (whose edition is this
        // crate's, not the user's) and keeps the user's location.
        let flag = match (v & MIXED_BIT != 0, v & CALL_SITE_BIT != 0) {
            (false, false) => return entry.span(),
            (true, false) => 0,
            (false, true) => 1,
            (true, true) => malformed("span with both resolution flags"),
        };
        let slot = 2 * id + flag;
        let made = self.resolved[slot] as usize;
        if made != 0 {
            return self.located[made - 1];
        }
        let site = if flag == 0 { Span::mixed_site() } else { Span::call_site() };
        let span = site.located_at(entry.span());
        self.located.push(span);
        self.resolved[slot] = self.located.len() as u32;
        span
    }

    #[inline(always)]
    fn text(&mut self) -> &'a str {
        let len = self.u32() as usize;
        let p = self.pos;
        if self.buf.len() - p < len {
            malformed("text runs past the end");
        }
        self.pos = p + len;
        match std::str::from_utf8(&self.buf[p..p + len]) {
            Ok(text) => text,
            Err(_) => malformed("text is not UTF-8"),
        }
    }

    #[inline(always)]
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
    /// on an explicit stack instead of recursing once per level. The stream
    /// being read stays in a local, so a record touches the stack only when
    /// a group opens or closes.
    fn stream(&mut self) -> TokenStream {
        let count = self.count();
        let mut cur =
            ReadStream { trees: Vec::with_capacity(count), remaining: count, group: None, number: 0, kept: false };
        let mut open: Vec<ReadStream> = Vec::new();
        loop {
            if cur.remaining == 0 {
                let parent = match open.pop() {
                    Some(parent) => parent,
                    None => return cur.trees.into_iter().collect(),
                };
                let group = self.close_group(cur);
                cur = parent;
                cur.trees.push(TokenTree::Group(group));
                continue;
            }
            cur.remaining -= 1;
            match self.u8() {
                tag @ (TAG_GROUP | TAG_GROUP_WHOLE | TAG_GROUP_KEPT) => {
                    let inner = self.group_header(tag);
                    open.push(std::mem::replace(&mut cur, inner));
                }
                TAG_INPUT => {
                    let tree = self.input();
                    cur.trees.push(tree);
                }
                TAG_REPEAT => {
                    let group = self.repeat();
                    cur.trees.push(TokenTree::Group(group));
                }
                tag => {
                    let tree = self.leaf(tag);
                    cur.trees.push(tree);
                }
            }
        }
    }

    /// A group record up to its stream: the stream to read its trees into.
    #[inline(always)]
    fn group_header(&mut self, tag: u8) -> ReadStream {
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
        let number = self.groups_started;
        self.groups_started = number + 1;
        let kept = tag == TAG_GROUP_KEPT;
        ReadStream { trees: Vec::with_capacity(count), remaining: count, group: Some((delimiter, span)), number, kept }
    }

    /// The group whose last tree `done` has read, kept for the repeats
    /// that name it when its record says so: a clone is a call into the
    /// compiler.
    #[inline(always)]
    fn close_group(&mut self, done: ReadStream) -> Group {
        let (delimiter, span) = match done.group {
            Some(group) => group,
            None => unreachable!("only the outermost stream has no group"),
        };
        let (number, kept) = (done.number, done.kept);
        let mut group = Group::new(delimiter, done.trees.into_iter().collect());
        group.set_span(span);
        if kept {
            self.kept.push((number, group.clone()));
        }
        group
    }

    /// A repeat record after its tag: a clone of the kept group it names.
    #[inline(always)]
    fn repeat(&mut self) -> Group {
        let number = self.u32() as usize;
        let mut i = 0;
        while i < self.kept.len() {
            if self.kept[i].0 == number {
                return self.kept[i].1.clone();
            }
            i += 1;
        }
        malformed("repeat record for no finished kept group")
    }

    /// An input record: a clone of the input token tree it names.
    #[inline(always)]
    fn input(&mut self) -> TokenTree {
        // An input record carries the plain id of an input token.
        let id = self.u32() as usize;
        if id >= self.table.len() {
            malformed("input record for no input token");
        }
        match &self.table[id] {
            Entry::Tree(tree) => TokenTree::clone(tree),
            Entry::Span(_) => malformed("input record for no input token"),
        }
    }

    /// An identifier's (also an ident-again), a punctuation's or a literal's
    /// record after its tag.
    #[inline(always)]
    fn leaf(&mut self, tag: u8) -> TokenTree {
        match tag {
            TAG_IDENT => {
                let raw = self.u8() == 1;
                let span = self.span();
                let text = self.text();
                let ident = if raw { Ident::new_raw(text, span) } else { Ident::new(text, span) };
                self.idents.push(ident.clone());
                TokenTree::Ident(ident)
            }
            TAG_IDENT_AGAIN => {
                let span = self.span();
                let number = self.u32() as usize;
                if number >= self.idents.len() {
                    malformed("ident-again record for no earlier identifier");
                }
                let mut ident = self.idents[number].clone();
                ident.set_span(span);
                TokenTree::Ident(ident)
            }
            TAG_PUNCT => {
                let ch = self.u8() as char;
                let spacing = if self.u8() == 1 { Spacing::Joint } else { Spacing::Alone };
                let mut punct = Punct::new(ch, spacing);
                punct.set_span(self.span());
                TokenTree::Punct(punct)
            }
            TAG_LITERAL => {
                let span = self.span();
                let text = self.text();
                let mut literal: Literal = match text.parse() {
                    Ok(literal) => literal,
                    Err(_) => panic!("kestrel: internal error: `{}` is not a Rust literal", text),
                };
                literal.set_span(span);
                TokenTree::Literal(literal)
            }
            _ => malformed("unknown record tag"),
        }
    }
}

/// A stream being read: the trees so far, how many are still to come, and
/// the delimiter and span of the group it belongs in (none at the top) with
/// that group's number among the group records and whether a repeat names
/// it later.
struct ReadStream {
    trees: Vec<TokenTree>,
    remaining: usize,
    group: Option<(Delimiter, Span)>,
    number: usize,
    kept: bool,
}

fn malformed(what: &str) -> ! {
    panic!("kestrel: internal error: malformed reply: {}", what)
}
