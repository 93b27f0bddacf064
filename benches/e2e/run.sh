#!/usr/bin/env bash
# End-to-end costs of #[kestrel] as a user meets them, each figure printed
# beside its floors, in one run:
#
#   benches/e2e/run.sh [ROUNDS]     (default 3; 1 is the quick mode: a few
#                                    minutes, build.rs's C++ level only)
#
# Every timed figure is the median of ROUNDS rounds; a round measures every
# variant in turn, so a change of load hits all of them alike.
#
#  1. Cold build: `cargo build --offline -j 2 -q` of kestrel (C++ core, build
#     script and bridge; dev profile, as a dependency gets it) into a fresh
#     target directory, at each optimisation level of the C++ core, against
#     the same build of the parse-and-print macro (below) with its parsing
#     and quoting crates; then the same with all cores (`-j $(nproc)`) at
#     build.rs's level. Then what the attribute adds to the cold build of a
#     small tokio service (Debian's tokio with its macros; one trait and its
#     impl), at `-j 2` and with all cores, kestrel beside parse-and-print,
#     whose syn the service has built already for tokio's macros.
#  2. Expansion: rustc's `macro_expand_crate` time (`cargo +nightly rustc --
#     -Z time-passes`; the wall time of `cargo check` without a nightly) of a
#     generated crate of TRAITS traits (default 200) with 8 async methods
#     each plus an impl of each (2 x TRAITS attribute calls: shared, mutable
#     and boxed receivers, an associated function, reference and pattern
#     arguments, explicit lifetimes, default bodies), minus the same crate
#     without attribute. Variants, differing only in the attribute:
#
#       kestrel      #[kestrel::kestrel], at each optimisation level
#       identity     an attribute that returns its input unchanged
#       walk         an attribute that walks and rebuilds every token: the
#                    floor of any macro that converts tokens
#       parse-print  an attribute that parses the item with syn and prints
#                    it back with quote, no rewrite (Debian's packaged syn,
#                    quote and proc-macro2; skipped when not installed)
#       replay-text  kestrel's output, recorded once, handed back through
#                    `TokenStream::from_str`: the floor of building that
#                    output, whatever the bridge
#       replay-bridge  kestrel's own bridge (src/lib.rs) decoding its
#                    recorded replies, the C++ core not run: the bridge's
#                    share of kestrel's cost
#       none         no attribute
#
#     With kestrel-expand at hand two more variants split kestrel's cost:
#     its expansion as source text without attribute (`expanded`: rustc
#     parsing the larger output) and with the walk attribute on each item
#     (`expanded-walk`: converting that many tokens at the floor's rate).
#     2b. The same crates once more, counted in instructions: callgrind on
#     the check's own rustc command (stable) up to expansion and name
#     resolution (`--emit=dep-info`), with the share of the macro's library.
#     Instructions do not swing with the load of a shared machine. Needs
#     valgrind; KESTREL_E2E_CALLGRIND=0 skips it. kestrel's cost is then
#     split by the bridge's steps, inclusive of what each asks of the
#     compiler: the request written (`Encoder::stream`, of which the
#     compiler handing out the input's trees, `TokenStream::into_iter`),
#     the C++ call (`kestrel_bridge_expand`, of which the core's own
#     `kestrel::kestrel` and the reply written, `encode_reply`), the reply
#     read (`Decoder::stream`, of which the streams built,
#     `FromIterator::from_iter`, mostly the compiler's `concat_trees`), and
#     the rest, which is rustc parsing and resolving the larger output.
#  3. Incremental edit-check: one literal in one impl body changed, then the
#     wall time of `cargo check` (stable), against the same for no attribute.
#  4. The C++ entry function on one core (`core_bench`, one thread):
#     token trees per second of the copy floor, parse+print and the entry
#     (parse, expand, print) on a trait and an impl of 400 methods, and the
#     time ratio from 400 to 800 methods (linear: the token ratio, ~2).
#  5. Peak memory: rustc's maximum resident set (`/usr/bin/time -f %M`,
#     stable) on a crate of one trait and one impl of MEM_METHODS methods
#     (default 5,000), minus the same crate without attribute. rustc is
#     asked for dep-info only, so it stops after expansion and name
#     resolution: the type check of thousands of native async fns (the
#     crate without attribute, and the floors, which leave them as they are)
#     takes gigabytes that have nothing to do with the macro.
#
# The C++ builds for core_bench and kestrel-expand go to KESTREL_E2E_CMAKE
# (default build-bench/ in the repository, kept for the next run), configured
# with the optimisation level build.rs uses.
#
# Environment: KESTREL_E2E_TRAITS (default 200), KESTREL_E2E_MEM_METHODS
# (default 5000), KESTREL_E2E_LEVELS (C++ levels for figures 1 and 2,
# default "-O0 -O1 -O2 -Os", and only build.rs's in the quick mode), KESTREL_E2E_DIR (work directory, kept
# afterwards; default a temporary one, removed), KESTREL_E2E_TOOLCHAIN
# (`nightly` by default; `none` forces the wall-clock mode of figure 2),
# KESTREL_E2E_CMAKE, KESTREL_EXPAND (a kestrel-expand to use instead of
# building one), KESTREL_E2E_PIN (a CPU to pin core_bench to), KESTREL_JOBS
# (jobs for the untimed builds, default 4).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
rounds=${1:-3}
traits=${KESTREL_E2E_TRAITS:-200}
mem_methods=${KESTREL_E2E_MEM_METHODS:-5000}
# One round is the quick mode: only build.rs's level, unless levels are given.
levels_default="-O0 -O1 -O2 -Os"
((rounds > 1)) || levels_default=
read -r -a levels <<<"${KESTREL_E2E_LEVELS:-$levels_default}"
jobs=${KESTREL_JOBS:-4}
registry=/usr/share/cargo/registry
# The level the build scripts compile the C++ at (build_cxx.rs); the
# `kestrel` variant is that one.
default_level=$(sed -n 's/^const OPT_LEVEL: &str = "\(.*\)";/\1/p' "$root/build_cxx.rs")
[[ -n "$default_level" ]] || { echo "e2e: no OPT_LEVEL in $root/build_cxx.rs" >&2; exit 1; }
# The levels are measured as build.rs sets them, whatever the caller's flags:
# build_cxx.rs takes the first set of CXXFLAGS_<host>, CXXFLAGS_<host with _>,
# HOST_CXXFLAGS and CXXFLAGS. bash cannot unset a name with `-` in it and
# hands it on to every command as it came, so the script starts again
# without it.
host=$(rustc -vV | sed -n 's/^host: //p')
if [[ -n "$host" ]] && printenv "CXXFLAGS_$host" >/dev/null; then
  exec env -u "CXXFLAGS_$host" bash "${BASH_SOURCE[0]}" "$@"
fi
unset CXXFLAGS HOST_CXXFLAGS
[[ -n "$host" ]] && unset "CXXFLAGS_${host//-/_}"
export CARGO_BUILD_JOBS=$jobs

if [[ -n "${KESTREL_E2E_DIR:-}" ]]; then
  work=$KESTREL_E2E_DIR
  mkdir -p "$work"
else
  work=$(mktemp -d /tmp/kestrel-e2e.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi
work=$(cd "$work" && pwd)

toolchain=${KESTREL_E2E_TOOLCHAIN:-nightly}
mode=time-passes
if [[ "$toolchain" == none ]] || ! cargo "+$toolchain" --version >/dev/null 2>&1; then
  mode=wall
  toolchain=
fi

load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "e2e: $(nproc) cores, load average $(load) at the start; $rounds rounds; work directory $work"

# ---- generated sources ------------------------------------------------------

manifest() {  # name, dependency lines
  printf '[package]\nname = "%s"\nversion = "0.1.0"\nedition = "2021"\n\n' "$1"
  printf '[lib]\npath = "src/lib.rs"\n\n[dependencies]\n%s\n' "$2"
}

macro_crate() {  # name, dependency lines; the attribute's source on stdin
  mkdir -p "$work/$1/src"
  printf '[package]\nname = "%s"\nversion = "0.1.0"\nedition = "2021"\n\n[lib]\nproc-macro = true\n\n[dependencies]\n%s\n' \
    "$1" "$2" >"$work/$1/Cargo.toml"
  cat >"$work/$1/src/lib.rs"
}

macro_crate identity_attr '' <<'RS'
use proc_macro::TokenStream;

#[proc_macro_attribute]
pub fn identity(_args: TokenStream, item: TokenStream) -> TokenStream {
    item
}
RS

# Rebuilds every token from its parts, the way any macro that converts the
# compiler's tokens must touch each one. With KESTREL_E2E_COUNT set to a file
# name it appends the number of token trees of each call there.
macro_crate walk_attr '' <<'RS'
use proc_macro::{Group, Ident, Literal, Punct, TokenStream, TokenTree};
use std::io::Write;

fn rebuild(stream: TokenStream, count: &mut usize) -> TokenStream {
    stream
        .into_iter()
        .map(|tree| {
            *count += 1;
            match tree {
                TokenTree::Group(g) => {
                    let mut out = Group::new(g.delimiter(), rebuild(g.stream(), count));
                    out.set_span(g.span());
                    TokenTree::Group(out)
                }
                TokenTree::Ident(i) => {
                    let text = i.to_string();
                    let out = match text.strip_prefix("r#") {
                        Some(raw) => Ident::new_raw(raw, i.span()),
                        None => Ident::new(&text, i.span()),
                    };
                    TokenTree::Ident(out)
                }
                TokenTree::Punct(p) => {
                    let mut out = Punct::new(p.as_char(), p.spacing());
                    out.set_span(p.span());
                    TokenTree::Punct(out)
                }
                TokenTree::Literal(l) => {
                    let mut out: Literal = l.to_string().parse().expect("a literal");
                    out.set_span(l.span());
                    TokenTree::Literal(out)
                }
            }
        })
        .collect()
}

#[proc_macro_attribute]
pub fn walk(args: TokenStream, item: TokenStream) -> TokenStream {
    let mut count = 0;
    let _ = rebuild(args, &mut count);
    let out = rebuild(item, &mut count);
    if let Ok(path) = std::env::var("KESTREL_E2E_COUNT") {
        let mut file = std::fs::OpenOptions::new().create(true).append(true).open(path).unwrap();
        writeln!(file, "{}", count).unwrap();
    }
    out
}
RS

# The replay floors: what building kestrel's own output costs the compiler
# when nothing is computed. One proc-macro crate, `replay_attr`, is
# kestrel's bridge (src/lib.rs, copied) with the C call wrapped: with
# KESTREL_E2E_REPLAY_RECORD set, each call runs the C++ core and appends its
# reply to $work/replies.bin (and `text` appends the output's text to
# $work/texts.bin); without it, the `kestrel` attribute decodes the next
# recorded reply through the bridge's own decoder, no C++ run, and `text`
# hands the next recorded text to `TokenStream::from_str`. Calls come in the
# order of the items, the same in every check of a crate.
replay_crate() {
  local dir=$work/replay_attr
  mkdir -p "$dir/src"
  printf '[package]\nname = "replay_attr"\nversion = "0.1.0"\nedition = "2021"\nbuild = "build.rs"\n\n[lib]\nproc-macro = true\n' \
    >"$dir/Cargo.toml"
  printf '#[path = "%s/build_cxx.rs"]\nmod build_cxx;\n\nfn main() {\n    build_cxx::build(&build_cxx::Library {\n        name: "kestrel_core",\n        source_dirs: &["%s/src"],\n        include_dirs: &["%s/src"],\n        leave_out: &[],\n        rust_side: "src/lib.rs",\n    });\n}\n' \
    "$root" "$root" "$root" >"$dir/build.rs"
  grep -q '^fn call_core(request: &\[u8\], stack: i32) -> (i32, ReplyGuard) {$' "$root/src/lib.rs" ||
    { echo "e2e: src/lib.rs has no call_core to wrap for the replay floor" >&2; exit 1; }
  { sed -e '/^#!\[doc = include_str!/d' \
        -e 's/^fn call_core(request: &\[u8\], stack: i32) -> (i32, ReplyGuard) {$/fn core_call(request: \&[u8], stack: i32) -> (i32, ReplyGuard) {/' \
        "$root/src/lib.rs"
    cat <<'RS'

// ---- the replay wrapper (benches/e2e/run.sh) ----

use std::io::Write as _;
use std::sync::Mutex;

fn replay_dir() -> std::path::PathBuf {
    std::env::var_os("KESTREL_E2E_REPLAY_DIR").expect("KESTREL_E2E_REPLAY_DIR").into()
}

fn recording() -> bool {
    std::env::var_os("KESTREL_E2E_REPLAY_RECORD").is_some()
}

fn record(file: &str, bytes: &[u8]) {
    let mut out = std::fs::OpenOptions::new().create(true).append(true).open(replay_dir().join(file)).unwrap();
    out.write_all(&(bytes.len() as u32).to_le_bytes()).unwrap();
    out.write_all(bytes).unwrap();
}

/// The records of one file, loaded at the first call, and the next to hand out.
struct Recorded {
    items: Vec<Vec<u8>>,
    next: usize,
}

static REPLIES: Mutex<Option<Recorded>> = Mutex::new(None);
static TEXTS: Mutex<Option<Recorded>> = Mutex::new(None);

/// The next record of `file`; the bytes stay alive for the whole compilation.
fn next_record(slot: &Mutex<Option<Recorded>>, file: &str) -> (*const u8, usize) {
    let mut guard = slot.lock().unwrap();
    let recorded = guard.get_or_insert_with(|| {
        let all = std::fs::read(replay_dir().join(file)).expect("recorded replies");
        let mut items = Vec::new();
        let mut at = 0;
        while at < all.len() {
            let len = u32::from_le_bytes([all[at], all[at + 1], all[at + 2], all[at + 3]]) as usize;
            items.push(all[at + 4..at + 4 + len].to_vec());
            at += 4 + len;
        }
        Recorded { items, next: 0 }
    });
    let item = &recorded.items[recorded.next % recorded.items.len()];
    recorded.next += 1;
    (item.as_ptr(), item.len())
}

fn call_core(request: &[u8], stack: i32) -> (i32, ReplyGuard) {
    if recording() {
        let (status, reply) = core_call(request, stack);
        record("replies.bin", reply.bytes());
        return (status, reply);
    }
    let (data, len) = next_record(&REPLIES, "replies.bin");
    (STATUS_OK, ReplyGuard(Reply { data, len, owner: std::ptr::null_mut() }))
}

/// kestrel's output, parsed from its recorded text.
#[proc_macro_attribute]
pub fn text(args: TokenStream, item: TokenStream) -> TokenStream {
    if recording() {
        let out = kestrel(args, item);
        record("texts.bin", out.to_string().as_bytes());
        return out;
    }
    let (data, len) = next_record(&TEXTS, "texts.bin");
    // SAFETY: the record lives in TEXTS until the compilation ends.
    let bytes = unsafe { std::slice::from_raw_parts(data, len) };
    std::str::from_utf8(bytes).unwrap().parse().unwrap()
}
RS
  } >"$dir/src/lib.rs"
}
replay_crate
export KESTREL_E2E_REPLAY_DIR=$work

# The parse-and-print anchor: syn parses the whole item (trait or impl, with
# every body) into its syntax tree and quote prints it back. No rewrite.
# Debian packages one major version of each crate; whichever is installed is
# used (the version line below takes any).
pp_crates=()
for crate in syn quote proc-macro2 unicode-ident; do
  compgen -G "$registry/$crate-[0-9]*/Cargo.toml" >/dev/null || pp_crates+=("$crate")
done
if [[ ${#pp_crates[@]} -eq 0 ]]; then
  have_pp=1
  syn_version=$(basename "$(compgen -G "$registry/syn-[0-9]*" | sort -V | tail -n 1)")
  macro_crate parse_print_attr 'proc-macro2 = "1"
quote = "1"
syn = { version = ">= 1", features = ["full"] }' <<'RS'
use proc_macro::TokenStream;
use quote::quote;

#[proc_macro_attribute]
pub fn parse_print(_args: TokenStream, item: TokenStream) -> TokenStream {
    match syn::parse::<syn::Item>(item) {
        Ok(item) => quote!(#item).into(),
        Err(e) => e.to_compile_error().into(),
    }
}
RS
  # Crates come from Debian's packaged registry instead of the network.
  mkdir -p "$work/.cargo"
  printf '[source.crates-io]\nreplace-with = "debian"\n\n[source.debian]\ndirectory = "%s"\n\n[net]\noffline = true\n' \
    "$registry" >"$work/.cargo/config.toml"
else
  have_pp=0
  echo "e2e: no ${pp_crates[*]} under $registry (apt-get install librust-syn-dev librust-quote-dev" \
    "librust-proc-macro2-dev): the parse-and-print anchor is skipped"
fi

# Figure 1's tokio service: a small program on tokio's multi-threaded
# runtime and its `#[tokio::main]` (whose macro crate brings syn), alone and
# with one async trait and its impl under each attribute. kestrel's is used
# through `Arc<dyn Store>`; the others compile as native async fns in a
# trait, used through a generic. Built only when Debian's tokio and the
# parse-and-print anchor's crates are installed.
have_svc=0
if ((have_pp)) && compgen -G "$registry/tokio-1.*/Cargo.toml" >/dev/null &&
  compgen -G "$registry/tokio-macros-*/Cargo.toml" >/dev/null; then
  have_svc=1
fi
service_crate() {  # variant: none | kestrel | parse-print
  local v=$1 dir=$work/svc-$1 dep='' attr='' store=Mem
  case $v in
    kestrel) dep="kestrel = { path = \"$root\" }"; attr='#[kestrel::kestrel]'; store='dyn Store' ;;
    parse-print) dep="parse_print_attr = { path = \"$work/parse_print_attr\" }"; attr='#[parse_print_attr::parse_print]' ;;
  esac
  mkdir -p "$dir/src"
  printf '[package]\nname = "svc_%s"\nversion = "0.1.0"\nedition = "2021"\n\n[dependencies]\n%s\n%s\n\n[workspace]\n' \
    "${v//-/_}" 'tokio = { version = "1", features = ["macros", "rt-multi-thread"] }' "$dep" >"$dir/Cargo.toml"
  cat >"$dir/src/main.rs" <<RS
use std::sync::Arc;

$attr
trait Store: Send + Sync {
    async fn get(&self, key: u32) -> u32;
}

struct Mem;

$attr
impl Store for Mem {
    async fn get(&self, key: u32) -> u32 {
        key + 1
    }
}

#[tokio::main]
async fn main() {
    let store: Arc<$store> = Arc::new(Mem);
    let task = tokio::spawn(async move { store.get(1).await });
    println!("{}", task.await.unwrap());
}
RS
}
svc_variants=()
if ((have_svc)); then
  svc_variants=(none kestrel parse-print)
  for v in "${svc_variants[@]}"; do service_crate "$v"; done
fi

# One trait and its impl; $1 is the index, $2 the attribute line (may be
# empty), $3 a third of the types rotating with the index.
trait_and_impl() {
  local t=$1 attr=$2 int=$3
  cat <<EOF
${attr}
pub trait Service$t: Send + Sync {
    async fn get_$t(&self, key: &str) -> Option<String>;
    async fn put_$t(&mut self, key: String, value: &[u8]) -> Result<usize, String>;
    async fn len_$t(&self) -> usize {
        let mut total = 0;
        for key in ["a", "b", "c"] {
            if let Some(v) = self.get_$t(key).await {
                total += v.len();
            }
        }
        total
    }
    async fn total_$t(self: Box<Self>, extra: $int) -> u64;
    async fn create_$t(seed: u64, count: usize) -> Vec<u64>
    where
        Self: Sized,
    {
        let mut out = Vec::with_capacity(count);
        let mut x = seed;
        for i in 0..count {
            x = x.wrapping_mul(6364136223846793005).wrapping_add(i as u64);
            if x % 3 == 0 {
                continue;
            }
            out.push(x >> 7);
        }
        out.sort_unstable();
        out.dedup();
        out
    }
    async fn check_$t(&self, text: &str, out: &mut Vec<u8>, (lo, hi): (usize, usize)) -> Result<(), String> {
        if lo > hi {
            return Err(format!("bad range {}..{} in {:?}", lo, hi, text));
        }
        let end = hi.min(text.len());
        let start = lo.min(end);
        out.extend_from_slice(&text.as_bytes()[start..end]);
        match out.len() {
            0 => Err(String::from("nothing copied")),
            n if n > 1024 => Err(format!("too long: {}", n)),
            _ => Ok(()),
        }
    }
    async fn prefix_$t<'a>(&'a self, text: &'a str, at: usize) -> &'a str {
        match text.get(..at) {
            Some(head) if !head.is_empty() => head,
            Some(_) => "",
            None => text,
        }
    }
    async fn bump_$t(&mut self, mut n: u32, step: &u32) -> u32 {
        let limit = n.saturating_add(100);
        while n % 7 != 0 && n < limit {
            n += *step;
        }
        let key = format!("bump{}", n);
        self.put_$t(key, &n.to_le_bytes()).await.map(|k| k as u32).unwrap_or(n)
    }
}

#[derive(Default)]
pub struct Mem$t {
    map: HashMap<String, String>,
    log: Vec<String>,
    hits: u64,
}

${attr}
impl Service$t for Mem$t {
    async fn get_$t(&self, key: &str) -> Option<String> {
        let found = self.map.get(key).cloned();
        match &found {
            Some(v) if v.is_empty() => None,
            _ => found,
        }
    }
    async fn put_$t(&mut self, key: String, value: &[u8]) -> Result<usize, String> {
        if key.is_empty() {
            return Err(format!("empty key for {} bytes", value.len()));
        }
        let text = String::from_utf8_lossy(value).into_owned();
        let n = text.len();
        self.log.push(format!("put {} = {:?}", key, text));
        if let Some(old) = self.map.insert(key, text) {
            self.log.push(format!("replaced {}", old));
        }
        self.hits += 1;
        Ok(n)
    }
    async fn len_$t(&self) -> usize {
        self.map.values().map(|v| v.len()).sum::<usize>() + self.log.len()
    }
    async fn total_$t(self: Box<Self>, extra: $int) -> u64 {
        let Mem$t { map, log, hits } = *self;
        let mut sum = hits + u64::from(extra);
        for (k, v) in &map {
            sum = sum.wrapping_add((k.len() * v.len()) as u64);
        }
        sum + log.iter().filter(|line| line.starts_with("put")).count() as u64
    }
    async fn create_$t(seed: u64, count: usize) -> Vec<u64> {
        (0..count as u64).map(|i| seed.rotate_left((i % 64) as u32) ^ i).collect()
    }
    async fn check_$t(&self, text: &str, out: &mut Vec<u8>, (lo, hi): (usize, usize)) -> Result<(), String> {
        let part = text.get(lo..hi).ok_or_else(|| format!("{}..{} is outside {:?}", lo, hi, text))?;
        out.extend(part.bytes().filter(|b| b.is_ascii_alphanumeric()));
        if self.map.contains_key(part) { Ok(()) } else { Err(part.to_string()) }
    }
    async fn prefix_$t<'a>(&'a self, text: &'a str, at: usize) -> &'a str {
        if at == 0 {
            return "";
        }
        let end = text.char_indices().nth(at).map(|(i, _)| i).unwrap_or(text.len());
        &text[..end]
    }
    async fn bump_$t(&mut self, n: u32, step: &u32) -> u32 {
        self.hits += u64::from(n);
        let key = format!("bump{}", n + *step);
        let next = match self.map.get(&key) {
            Some(v) => v.len() as u32,
            None => n + 1,
        };
        self.log.push(key);
        next
    }
}
EOF
}

# The attribute line and the dependency line of a variant's crates.
attr_of() {
  case $1 in
    kestrel*) echo '#[kestrel::kestrel]' ;;
    identity) echo '#[identity_attr::identity]' ;;
    walk) echo '#[walk_attr::walk]' ;;
    parse-print) echo '#[parse_print_attr::parse_print]' ;;
    replay-bridge) echo '#[replay_attr::kestrel]' ;;
    replay-text) echo '#[replay_attr::text]' ;;
    none) echo '' ;;
  esac
}
dep_of() {
  case $1 in
    kestrel*) echo "kestrel = { path = \"$root\" }" ;;
    identity) echo 'identity_attr = { path = "../identity_attr" }' ;;
    walk) echo 'walk_attr = { path = "../walk_attr" }' ;;
    parse-print) echo 'parse_print_attr = { path = "../parse_print_attr" }' ;;
    replay-*) echo 'replay_attr = { path = "../replay_attr" }' ;;
    none) echo '' ;;
  esac
}

bench_crate() {  # variant
  local v=$1 attr
  attr=$(attr_of "$v")
  mkdir -p "$work/$v/src"
  manifest "e2e_${v//-/_}" "$(dep_of "$v")" >"$work/$v/Cargo.toml"
  local ints=(u8 u16 u32)
  {
    echo '#![allow(async_fn_in_trait)]'
    echo 'use std::collections::HashMap;'
    for ((t = 0; t < traits; t++)); do
      echo
      trait_and_impl "$t" "$attr" "${ints[t % 3]}"
      # The expanded traits are used as trait objects.
      if [[ $v == kestrel ]]; then
        echo "pub fn as_dyn_$t(s: &dyn Service$t) -> &dyn Service$t { s }"
      fi
    done
  } >"$work/$v/src/lib.rs"
}

# One trait and its impl with `mem_methods` methods each, in four shapes.
mem_crate() {  # variant
  local v=$1 attr i
  attr=$(attr_of "$v")
  mkdir -p "$work/mem-$v/src"
  manifest "e2e_mem_${v//-/_}" "$(dep_of "$v")" >"$work/mem-$v/Cargo.toml"
  {
    echo '#![allow(async_fn_in_trait)]'
    echo "$attr"
    echo 'pub trait Big: Send + Sync {'
    for ((i = 0; i < mem_methods; i += 4)); do
      printf '    async fn get_%d(&self, key: &str) -> Option<String>;\n' "$i"
      printf '    async fn add_%d(&mut self, v: u64) -> u64;\n' "$i"
      printf "    async fn cut_%d<'a>(&'a self, text: &'a str, at: usize) -> &'a str;\n" "$i"
      printf '    async fn sum_%d(self: Box<Self>, (a, b): (u8, u8)) -> u16 { u16::from(a) + u16::from(b) }\n' "$i"
    done
    echo '}'
    echo 'pub struct BigMem { map: std::collections::HashMap<String, String>, hits: u64 }'
    echo "$attr"
    echo 'impl Big for BigMem {'
    for ((i = 0; i < mem_methods; i += 4)); do
      printf '    async fn get_%d(&self, key: &str) -> Option<String> { self.map.get(key).cloned() }\n' "$i"
      printf '    async fn add_%d(&mut self, v: u64) -> u64 { self.hits += v; self.hits }\n' "$i"
      printf "    async fn cut_%d<'a>(&'a self, text: &'a str, at: usize) -> &'a str { text.get(..at).unwrap_or(text) }\n" "$i"
      printf '    async fn sum_%d(self: Box<Self>, (a, b): (u8, u8)) -> u16 { u16::from(a) + u16::from(b) + self.hits as u16 }\n' "$i"
    done
    echo '}'
  } >"$work/mem-$v/src/lib.rs"
}

floors=(identity walk replay-text replay-bridge none)
((have_pp)) && floors=(identity walk replay-text replay-bridge parse-print none)
# The kestrel variants: `kestrel` at build.rs's level, `kestrel-<level>` at
# the others.
kvariants=()
for level in "${levels[@]}"; do
  if [[ $level == "$default_level" ]]; then kvariants+=(kestrel); else kvariants+=("kestrel$level"); fi
done
[[ " ${kvariants[*]} " == *" kestrel "* ]] || kvariants=(kestrel "${kvariants[@]}")
level_of() { if [[ $1 == kestrel ]]; then echo "$default_level"; else echo "${1#kestrel}"; fi; }
# The level a report line shows: build.rs compiles the files the expansion
# spends little time in at COLD_LEVEL, so its variant shows both; another
# level, given as CXXFLAGS, applies to every file.
cold_level=$(sed -n 's/^const COLD_LEVEL: &str = "\(.*\)";/\1/p' "$root/build_cxx.rs")
shown_level() {
  if [[ $1 == kestrel && -n "$cold_level" ]]; then echo "$default_level/$cold_level"; else level_of "$1"; fi
}

# Each variant builds in a target directory of its own, one for nightly
# (figure 2) and one for stable (figures 3 and 5; cargo does not rebuild for
# the wrapper of figure 5), so that neither a variant's C++ level nor the
# toolchain ever makes a timed check rebuild a macro crate. All kestrel
# variants share one crate directory.
crate_dir() { case $1 in kestrel*) echo "$work/kestrel" ;; *) echo "$work/$1" ;; esac; }
# `cargo` with the variant's C++ level and the figure's target directory.
vcargo() {  # figure, variant, cargo arguments...
  local fig=$1 v=$2 flags=
  shift 2
  [[ $v == kestrel?* ]] && flags=$(level_of "$v")
  CXXFLAGS=$flags CARGO_TARGET_DIR=$work/target/$fig-$v cargo "$@"
}

bench_crate kestrel
for v in "${floors[@]}"; do bench_crate "$v"; done
mem_variants=(kestrel walk none)
((have_pp)) && mem_variants=(kestrel walk parse-print none)
for v in "${mem_variants[@]}"; do mem_crate "$v"; done

# ---- C++ builds: core_bench and kestrel-expand ------------------------------

cmake_dir=${KESTREL_E2E_CMAKE:-$root/build-bench}
core_bench=
expand_tool=${KESTREL_EXPAND:-}
if command -v cmake >/dev/null 2>&1 &&
   cmake -S "$root" -B "$cmake_dir" -DCMAKE_BUILD_TYPE=Release \
     -DCMAKE_CXX_FLAGS_RELEASE="$default_level -DNDEBUG" >"$work/cmake.log" 2>&1; then
  targets=(kestrel-expand)
  grep -q '^benchmark_DIR:PATH=.*-NOTFOUND' "$cmake_dir/CMakeCache.txt" || targets+=(core_bench)
  if cmake --build "$cmake_dir" -j "$jobs" --target "${targets[@]}" >>"$work/cmake.log" 2>&1; then
    [[ -x "$cmake_dir/core_bench" ]] && core_bench=$cmake_dir/core_bench
    [[ -z "$expand_tool" ]] && expand_tool=$cmake_dir/kestrel-expand
  else
    echo "e2e: building ${targets[*]} failed (see $work/cmake.log)"
  fi
else
  echo "e2e: cannot configure the CMake build (see $work/cmake.log): no core_bench, no kestrel-expand"
fi
[[ -z "$core_bench" ]] && echo "e2e: no core_bench (needs libbenchmark-dev): figure 4 is skipped"

# Where kestrel's time goes: its output is several times the size of its
# input, and rustc pays for every output token (building it through the
# proc-macro bridge, then parsing it).
breakdown=()
if [[ -n "$expand_tool" && -x "$expand_tool" ]]; then
  for v in expanded expanded-walk; do
    mkdir -p "$work/$v/src"
    dep=''
    [[ $v == expanded-walk ]] && dep='walk_attr = { path = "../walk_attr" }'
    manifest "e2e_${v/-/_}" "$dep" >"$work/$v/Cargo.toml"
  done
  # Written out as source, kestrel's lint names would each draw a warning
  # that is not given for macro output.
  { echo '#![allow(renamed_and_removed_lints, unknown_lints)]'
    "$expand_tool" "$work/kestrel/src/lib.rs"; } >"$work/expanded/src/lib.rs"
  sed -e 's/pub trait Service/#[walk_attr::walk] pub trait Service/g' \
      -e 's/impl Service\([0-9]*\) for /#[walk_attr::walk] impl Service\1 for /g' \
      "$work/expanded/src/lib.rs" >"$work/expanded-walk/src/lib.rs"
  breakdown=(expanded expanded-walk)
  # The same for figure 5: how much of kestrel's added memory is rustc
  # holding the larger code.
  mkdir -p "$work/mem-expanded/src"
  manifest e2e_mem_expanded '' >"$work/mem-expanded/Cargo.toml"
  { echo '#![allow(renamed_and_removed_lints, unknown_lints)]'
    "$expand_tool" "$work/mem-kestrel/src/lib.rs"; } >"$work/mem-expanded/src/lib.rs"
  mem_variants+=(expanded)
else
  echo "e2e: no kestrel-expand: the breakdown of kestrel's expansion is skipped"
fi

# ---- measuring --------------------------------------------------------------

median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f\n", b - a }'; }
fails() {  # what, log
  echo "e2e: $1 failed; see $2" >&2
  tail -n 20 "$2" >&2
  exit 1
}
declare -A med ir_total ir_lib

# Figure 2, one check of a variant; prints the seconds.
expansion() {
  local v=$1 log=$work/$1.expansion.log dir start
  dir=$(crate_dir "$v")
  touch "$dir/src/lib.rs"
  if [[ $mode == time-passes ]]; then
    # An empty -Z allow-features keeps the packaged proc-macro2 from
    # turning on unstable features on nightly, which it can no longer
    # build with; the same flags go to every variant.
    (cd "$dir" && RUSTFLAGS=-Zallow-features= vcargo exp "$v" "+$toolchain" rustc --offline --lib --profile=check -q \
       -- -Z time-passes) \
      >"$log" 2>&1 || fails "the $v check" "$log"
    awk '$NF == "macro_expand_crate" { sub(";", "", $2); print $2; exit }' "$log"
  else
    start=$(now)
    (cd "$dir" && vcargo exp "$v" check --offline --lib -q) >"$log" 2>&1 || fails "the $v check" "$log"
    since "$start"
  fi
}

# Figure 3, one edit and check of a variant; prints the seconds. The edit
# turns the first `None => n + K,` (in the first impl's bump method) into
# `None => n + ROUND,` (rounds start at 2, so every round changes it).
edit_check() {
  local v=$1 round=$2 log=$work/$1.edit.log dir start
  dir=$(crate_dir "$v")
  sed -i "0,/None => n + [0-9]*,/s//None => n + $round,/" "$dir/src/lib.rs"
  start=$(now)
  (cd "$dir" && vcargo edit "$v" check --offline --lib -q) >"$log" 2>&1 || fails "the $v edit-check" "$log"
  since "$start"
}

# Figure 2b, once per variant: the instructions rustc executes (callgrind)
# for the crate up to expansion and name resolution (`--emit=dep-info`, no
# incremental state), and those of them in the macro's library. Counted
# instructions do not swing with the machine's load as seconds do. Prints
# "TOTAL MACRO".
instructions() {
  local v=$1 dir cmd lib
  dir=$(crate_dir "$v")
  case $v in
    kestrel*) lib=libkestrel- ;;
    parse-print) lib=libparse_print_attr- ;;
    walk) lib=libwalk_attr- ;;
    replay-*) lib=libreplay_attr- ;;
    *) lib=none ;;
  esac
  touch "$dir/src/lib.rs"
  # The check's own rustc command line, as cargo runs it.
  (cd "$dir" && vcargo ir "$v" check --offline --lib -v) >"$work/$v.ir.log" 2>&1 ||
    fails "the $v check for callgrind" "$work/$v.ir.log"
  cmd=$(sed -n 's/^ *Running `\(.*--crate-name e2e_.*\)`$/\1/p' "$work/$v.ir.log" | tail -n 1)
  [[ -n "$cmd" ]] || fails "the $v check for callgrind (no rustc command line)" "$work/$v.ir.log"
  cmd=$(sed -E 's/--emit=[^ ]*/--emit=dep-info/; s/-C incremental=[^ ]*//; s/--error-format=json//; s/--json=[^ ]*//; s/--out-dir [^ ]*//' <<<"$cmd")
  mkdir -p "$work/ir-out"
  (cd "$dir" && eval "valgrind --tool=callgrind --callgrind-out-file=$work/$v.cg $cmd --out-dir $work/ir-out") \
    >"$work/$v.ir.log" 2>&1 || fails "callgrind on the $v check" "$work/$v.ir.log"
  awk '/^summary:/ { t = $2 } END { printf "%s ", t }' "$work/$v.cg"
  callgrind_annotate --inclusive=no "$work/$v.cg" 2>/dev/null |
    awk -v lib="$lib" 'index($0, lib) { gsub(",", "", $1); s += $1 } END { print s + 0 }'
}

# Figure 2b's split of kestrel's cost by the bridge's steps: the inclusive
# instructions of each step's function in the callgrind file $1, beside the
# cost $2 (instructions over no attribute). A step whose function is not
# found (renamed) shows as 0.
bridge_split() {
  callgrind_annotate --inclusive=yes "$1" 2>/dev/null | awk -v cost="$2" '
    function take(key, pattern) { if (!(key in m) && index($0, pattern)) { x = $1; gsub(",", "", x); m[key] = x } }
    { take("enc", "kestrel::Encoder::stream ["); take("iter", "TokenStream as core::iter::traits::collect::IntoIterator>::into_iter")
      take("cxx", "kestrel_bridge_expand ["); take("core", "kestrel::kestrel(kestrel::tok::TokenStream const&")
      take("wire", "kestrel::bridge::encode_reply("); take("dec", "kestrel::Decoder::stream [")
      take("from", "TokenStream as core::iter::traits::collect::FromIterator<proc_macro::TokenTree>>::from_iter") }
    END {
      M = 1e6
      printf "   kestrel %.0f M = request %.0f (of which the compiler handing out the input %.0f)\n", cost / M, m["enc"] / M, m["iter"] / M
      printf "                  + C++ call %.0f (of which the core %.0f, the reply written %.0f)\n", m["cxx"] / M, m["core"] / M, m["wire"] / M
      printf "                  + reply read %.0f (of which the streams built, mostly the compiler'"'"'s, %.0f)\n", m["dec"] / M, m["from"] / M
      printf "                  + rustc on the rest (parsing and resolving the larger output) %.0f\n", (cost - m["enc"] - m["cxx"] - m["dec"]) / M
    }'
}

# Figure 5: rustc's peak resident set, in KiB, through a wrapper that
# measures only the benchmark crate's rustc (not the macro crates'), with its
# outputs cut down to dep-info, after which rustc stops.
cat >"$work/rss-wrapper" <<'SH'
#!/bin/sh
case " $* " in
  *" --crate-name e2e_mem_"*)
    prog=$1
    shift
    for a in "$@"; do
      shift
      case $a in --emit=*) a=--emit=dep-info ;; esac
      set -- "$@" "$a"
    done
    exec /usr/bin/time -f %M -o "$KESTREL_E2E_RSS" "$prog" "$@" ;;
esac
exec "$@"
SH
chmod +x "$work/rss-wrapper"
peak_rss() {
  local v=$1 log=$work/mem-$1.log
  touch "$work/mem-$v/src/lib.rs"
  (cd "$work/mem-$v" && KESTREL_E2E_RSS=$work/mem-$v.rss RUSTC_WRAPPER=$work/rss-wrapper \
     vcargo edit "$v" check --offline --lib -q) >"$log" 2>&1 || fails "the mem-$v check" "$log"
  tail -n 1 "$work/mem-$v.rss"
}

# Figure 1, one cold build with JOBS jobs (default 2); prints the seconds.
cold_build() {
  local v=$1 jobs=${2:-2} manifest_path target=$work/cold-target start
  case $v in
    parse-print) manifest_path=$work/parse_print_attr/Cargo.toml ;;
    svc-*) manifest_path=$work/$v/Cargo.toml ;;
    *) manifest_path=$root/Cargo.toml ;;
  esac
  rm -rf "$target"
  start=$(now)
  (cd "$work" && CXXFLAGS=$( [[ $v == kestrel?* ]] && level_of "$v" ) CARGO_TARGET_DIR=$target \
     cargo build --offline -j "$jobs" -q --manifest-path "$manifest_path") >"$work/cold.log" 2>&1 ||
    fails "the cold build of $v" "$work/cold.log"
  since "$start"
  rm -rf "$target"
}

expansion_variants=("${kvariants[@]}" "${floors[@]}" "${breakdown[@]}")
edit_variants=(kestrel walk none)
((have_pp)) && edit_variants=(kestrel walk parse-print none)
cold_variants=("${kvariants[@]}")
((have_pp)) && cold_variants+=(parse-print)

# The replay floors' records, untimed: the texts first, then the replies
# (recording the texts runs the core, whose replies are not kept).
rm -f "$work/texts.bin" "$work/replies.bin"
KESTREL_E2E_REPLAY_RECORD=1 expansion replay-text >/dev/null
rm -f "$work/replies.bin"
KESTREL_E2E_REPLAY_RECORD=1 expansion replay-bridge >/dev/null

# Warm-up, untimed: builds the macro crates and shows every variant compiles.
for v in "${expansion_variants[@]}"; do expansion "$v" >/dev/null; done
for v in "${edit_variants[@]}"; do edit_check "$v" 1 >/dev/null; done
for v in "${mem_variants[@]}"; do peak_rss "$v" >/dev/null; done
rm -f "$work/count"
KESTREL_E2E_COUNT=$work/count expansion walk >/dev/null
tokens=$(awk '{ s += $1 } END { print s }' "$work/count")

for v in "${expansion_variants[@]}"; do : >"$work/$v.expansion.times"; done
for v in "${edit_variants[@]}"; do : >"$work/$v.edit.times"; done
for v in "${mem_variants[@]}"; do : >"$work/$v.rss.values"; done
for v in "${cold_variants[@]}"; do : >"$work/$v.cold.times"; done
all_cores=$(nproc)
cold_all_variants=(kestrel)
((have_pp)) && cold_all_variants+=(parse-print)
for v in "${cold_all_variants[@]}"; do : >"$work/$v.cold-all.times"; done
for v in "${svc_variants[@]}"; do : >"$work/svc-$v.cold.times"; : >"$work/svc-$v.cold-all.times"; done
# The service's first build, untimed, shows every variant builds and runs.
for v in "${svc_variants[@]}"; do
  (cd "$work/svc-$v" && CARGO_TARGET_DIR=$work/cold-target cargo run --offline -q) >"$work/svc.log" 2>&1 ||
    fails "the tokio service with $v" "$work/svc.log"
  rm -rf "$work/cold-target"
done
for ((r = 1; r <= rounds; r++)); do
  for v in "${cold_variants[@]}"; do cold_build "$v" >>"$work/$v.cold.times"; done
  for v in "${cold_all_variants[@]}"; do cold_build "$v" "$all_cores" >>"$work/$v.cold-all.times"; done
  for v in "${svc_variants[@]}"; do
    cold_build "svc-$v" >>"$work/svc-$v.cold.times"
    cold_build "svc-$v" "$all_cores" >>"$work/svc-$v.cold-all.times"
  done
  for v in "${expansion_variants[@]}"; do expansion "$v" >>"$work/$v.expansion.times"; done
  for v in "${edit_variants[@]}"; do edit_check "$v" $((r + 1)) >>"$work/$v.edit.times"; done
  for v in "${mem_variants[@]}"; do peak_rss "$v" >>"$work/$v.rss.values"; done
done
# Figure 2b: deterministic, so once; with valgrind, unless KESTREL_E2E_CALLGRIND=0.
ir_variants=()
if [[ ${KESTREL_E2E_CALLGRIND:-1} != 0 ]] && command -v valgrind >/dev/null 2>&1; then
  ir_variants=(none walk replay-text replay-bridge kestrel)
  ((have_pp)) && ir_variants=(none walk replay-text replay-bridge parse-print kestrel)
  for v in "${ir_variants[@]}"; do read -r "ir_total[$v]" "ir_lib[$v]" < <(instructions "$v"); done
fi
for v in "${cold_variants[@]}"; do med[cold:$v]=$(median <"$work/$v.cold.times"); done
for v in "${cold_all_variants[@]}"; do med[cold-all:$v]=$(median <"$work/$v.cold-all.times"); done
for v in "${svc_variants[@]}"; do
  med[svc:$v]=$(median <"$work/svc-$v.cold.times")
  med[svc-all:$v]=$(median <"$work/svc-$v.cold-all.times")
done
for v in "${expansion_variants[@]}"; do med[exp:$v]=$(median <"$work/$v.expansion.times"); done
for v in "${edit_variants[@]}"; do med[edit:$v]=$(median <"$work/$v.edit.times"); done
for v in "${mem_variants[@]}"; do med[rss:$v]=$(median <"$work/$v.rss.values"); done

# Figure 4: google-benchmark's csv, one row per repetition; the median of the
# rows of each benchmark. core_bench runs on one thread; KESTREL_E2E_PIN=CPU
# pins it to that CPU (on a machine shared with other work a fixed CPU may
# be a busy one, so it is not pinned by default).
if [[ -n "$core_bench" ]]; then
  pin=()
  [[ -n "${KESTREL_E2E_PIN:-}" ]] && pin=(taskset -c "$KESTREL_E2E_PIN")
  "${pin[@]}" "$core_bench" --benchmark_filter='^BM_(CopyTokens|ParsePrint|Entry)/(trait|impl)/methods:(400|800)$' \
    --benchmark_repetitions="$rounds" --benchmark_out="$work/core.csv" --benchmark_out_format=csv \
    >"$work/core.log" 2>&1 || fails "core_bench" "$work/core.log"
  # name -> median cpu time (ns) and median items/s; the counter `tokens`.
  while IFS=, read -r name cpu ips ntok; do
    med[core_cpu:$name]=$cpu
    med[core_ips:$name]=$ips
    med[core_tok:$name]=$ntok
  done < <(awk -F, '
    /^"BM_/ {
      name = $1; gsub(/"/, "", name)
      if (name ~ /_(mean|median|stddev|cv)$/) next
      unit = $5; gsub(/"/, "", unit)
      scale = unit == "ms" ? 1e6 : unit == "us" ? 1e3 : unit == "s" ? 1e9 : 1
      n[name]++; cpu[name, n[name]] = $4 * scale; ips[name, n[name]] = $7; tok[name] = $NF
    }
    function med(a, name, k,   i, j, t, v) {
      for (i = 1; i <= k; i++) v[i] = a[name, i]
      for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
      return k % 2 ? v[(k + 1) / 2] : (v[k / 2] + v[k / 2 + 1]) / 2
    }
    END { for (name in n) printf "%s,%s,%s,%s\n", name, med(cpu, name, n[name]), med(ips, name, n[name]), tok[name] }
  ' "$work/core.csv")
fi

# ---- report -----------------------------------------------------------------

f() { awk -v x="$1" -v p="${2:-3}" 'BEGIN { printf "%.*f", p, x }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "n/a" }'; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a - b }'; }
pp() { ((have_pp)); }

echo
echo "==== kestrel end to end, $rounds rounds, medians; $(nproc) cores, load average $(load) at the end"
echo "rustc $(rustc --version | cut -d' ' -f2), c++ $(c++ --version | head -n 1)"
pp && echo "parse-print anchor: $syn_version, $(basename "$(compgen -G "$registry/quote-[0-9]*" | tail -n 1)")," \
  "$(basename "$(compgen -G "$registry/proc-macro2-[0-9]*" | tail -n 1)") (Debian)"

echo
echo "1. cold cargo build -j 2, fresh target dir (dev profile)"
for v in "${kvariants[@]}"; do
  mark=; [[ $v == kestrel ]] && mark="  <- build.rs"
  line="   kestrel $(shown_level "$v")   $(f "${med[cold:$v]}" 2) s"
  pp && line+="   / parse-print $(ratio "${med[cold:$v]}" "${med[cold:parse-print]}")"
  echo "$line$mark"
done
pp && echo "   parse-print (syn + quote + proc-macro2)   $(f "${med[cold:parse-print]}" 2) s   (goal: kestrel at most this)"
echo "   the same with all cores (-j $all_cores):"
line="   kestrel $(shown_level kestrel)   $(f "${med[cold-all:kestrel]}" 2) s"
pp && line+="   / parse-print $(ratio "${med[cold-all:kestrel]}" "${med[cold-all:parse-print]}")"
echo "$line"
pp && echo "   parse-print (syn + quote + proc-macro2)   $(f "${med[cold-all:parse-print]}" 2) s   (goal: kestrel at most this)"
if ((have_svc)); then
  echo "   a tokio service (macros + rt-multi-thread), cold cargo build; added = variant - tokio alone:"
  for jobs in 2 "$all_cores"; do
    key=svc; [[ $jobs == 2 ]] || key=svc-all
    echo "   -j $jobs: tokio alone $(f "${med[$key:none]}" 2) s;" \
      "kestrel +$(f "$(minus "${med[$key:kestrel]}" "${med[$key:none]}")" 2) s;" \
      "parse-print +$(f "$(minus "${med[$key:parse-print]}" "${med[$key:none]}")" 2) s (syn built already for tokio's macros)"
  done
fi

n=${med[exp:none]}
echo
echo "2. expansion: $mode$( [[ $mode == time-passes ]] && echo " macro_expand_crate, $(cargo "+$toolchain" --version | cut -d' ' -f2)" )," \
  "$traits traits + $traits impls, $tokens token trees in; cost = variant - none ($(f "$n") s)"
kc=$(minus "${med[exp:kestrel]}" "$n"); wc_=$(minus "${med[exp:walk]}" "$n")
echo "   identity      $(f "$(minus "${med[exp:identity]}" "$n")") s"
echo "   walk floor    $(f "$wc_") s"
rt=$(minus "${med[exp:replay-text]}" "$n"); rb=$(minus "${med[exp:replay-bridge]}" "$n")
echo "   replay floor  $(f "$rt") s   (kestrel's recorded output through TokenStream::from_str)"
echo "   replay bridge $(f "$rb") s   / replay $(ratio "$rb" "$rt")   (kestrel's bridge on its recorded replies, no C++)"
pp && { pc=$(minus "${med[exp:parse-print]}" "$n"); echo "   parse-print   $(f "$pc") s   / walk $(ratio "$pc" "$wc_")"; }
for v in "${kvariants[@]}"; do
  c=$(minus "${med[exp:$v]}" "$n")
  line="   kestrel $(shown_level "$v")   $(f "$c") s   / walk $(ratio "$c" "$wc_") (goal <= 2.0)   / replay $(ratio "$c" "$rt") (goal <= 1.6)"
  pp && line+="   / parse-print $(ratio "$c" "$pc") (goal <= 0.5)"
  [[ $v == kestrel ]] && line+="  <- build.rs"
  echo "$line"
done
if [[ ${#breakdown[@]} -gt 0 ]]; then
  awk -v k="$kc" -v w="$wc_" -v n="$n" -v x="${med[exp:expanded]}" -v xw="${med[exp:expanded-walk]}" 'BEGIN {
    parse = x - n; in_half = w / 2; out_half = (xw - x) / 2
    printf "   kestrel %.3f s = parsing its larger output %.3f + converting input at the floor %.3f\n", k, parse, in_half
    printf "                  + converting output at the floor %.3f + its own work (core, bridge) %.3f\n", out_half, k - parse - in_half - out_half
  }'
fi

if [[ ${#ir_variants[@]} -gt 0 ]]; then
  echo
  echo "2b. expansion in instructions: callgrind, rustc $(rustc --version | cut -d' ' -f2) up to name resolution" \
    "(--emit=dep-info), once; cost = variant - none ($(f "$(awk -v x="${ir_total[none]}" 'BEGIN { print x / 1e6 }')" 0) M)"
  in=${ir_total[none]}
  wi=$(minus "${ir_total[walk]}" "$in")
  pp && pi=$(minus "${ir_total[parse-print]}" "$in")
  ri=$(minus "${ir_total[replay-text]}" "$in")
  for v in walk replay-text replay-bridge $(pp && echo parse-print) kestrel; do
    c=$(minus "${ir_total[$v]}" "$in")
    line=$(printf '   %-12s %6s M   of which in the macro library %5s M' "$v" "$(f "$(awk -v x="$c" 'BEGIN { print x / 1e6 }')" 0)" \
      "$(f "$(awk -v x="${ir_lib[$v]}" 'BEGIN { print x / 1e6 }')" 0)")
    [[ $v != walk ]] && line+="   / walk $(ratio "$c" "$wi")"
    [[ $v == replay-bridge || $v == kestrel ]] && line+="   / replay-text $(ratio "$c" "$ri")"
    [[ $v == kestrel ]] && line+=" (goal <= 1.6)" && pp && line+="   / parse-print $(ratio "$c" "$pi") (goal <= 0.5)"
    echo "$line"
  done
  bridge_split "$work/kestrel.cg" "$(minus "${ir_total[kestrel]}" "$in")"
fi

echo
echo "3. incremental edit-check: one impl body changed, cargo check (stable), wall time / no attribute ($(f "${med[edit:none]}") s)"
for v in walk $(pp && echo parse-print) kestrel; do
  printf '   %-12s %s s   x%s\n' "$v" "$(f "${med[edit:$v]}")" "$(ratio "${med[edit:$v]}" "${med[edit:none]}")"
done

if [[ -n "$core_bench" ]]; then
  echo
  echo "4. C++ on one core (core_bench, $default_level): M token trees/s at 400 methods; time x for 2x methods (token ratio)"
  for shape in trait impl; do
    for stage in CopyTokens ParsePrint Entry; do
      a=BM_$stage/$shape/methods:400 b=BM_$stage/$shape/methods:800
      label=$stage; [[ $stage == CopyTokens ]] && label="copy floor"; [[ $stage == ParsePrint ]] && label="parse+print"
      [[ $stage == Entry ]] && label="entry"
      printf '   %-6s %-12s %7s M/s   x%s (%s)%s\n' "$shape" "$label" "$(f "$(awk -v x="${med[core_ips:$a]}" 'BEGIN { print x / 1e6 }')" 1)" \
        "$(ratio "${med[core_cpu:$b]}" "${med[core_cpu:$a]}")" "$(ratio "${med[core_tok:$b]}" "${med[core_tok:$a]}")" \
        "$( [[ $stage == Entry ]] && echo "   (goal >= 10 M/s)" )"
    done
  done
fi

echo
echo "5. peak memory of rustc (max RSS up to expansion and name resolution), one trait + impl of $mem_methods methods;" \
  "added = variant - none ($(( ${med[rss:none]%.*} / 1024 )) MiB)"
wa=$(( ${med[rss:walk]%.*} - ${med[rss:none]%.*} ))
for v in walk $(pp && echo parse-print) kestrel; do
  a=$(( ${med[rss:$v]%.*} - ${med[rss:none]%.*} ))
  printf '   %-12s +%5d MiB   / walk %s\n' "$v" $((a / 1024)) "$(ratio "$a" "$wa")"
done
if [[ -n "${med[rss:expanded]:-}" ]]; then
  printf '   of which rustc holding kestrel'"'"'s larger output (its expansion as source, no attribute): +%d MiB\n' \
    $(( (${med[rss:expanded]%.*} - ${med[rss:none]%.*}) / 1024 ))
fi
