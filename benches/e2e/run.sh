#!/usr/bin/env bash
# End-to-end cost of #[kestrel] inside rustc, and the cold build of the crate.
#
#   benches/e2e/run.sh [RUNS]      (default 5 runs)
#
# 1. Expansion. Generates one crate of TRAITS traits (default 200) with 8
#    async methods each plus an impl of each (2 x TRAITS attribute calls:
#    shared, mutable and boxed receivers, an associated function, reference
#    and pattern arguments, explicit lifetimes, default bodies), in four
#    variants that differ only in the attribute on those items:
#
#      kestrel   #[kestrel::kestrel]
#      identity  an attribute that returns its input unchanged (the traits
#                compile as they are, with async fn in traits)
#      walk      an attribute that walks and rebuilds every token, the floor
#                of any macro that converts tokens
#      none      no attribute at all
#
#    The variants are checked once each (they must compile), then RUNS
#    rounds re-check each variant in turn, so load changes hit all alike.
#    The figure is rustc's `macro_expand_crate` time from
#    `cargo +nightly rustc -- -Z time-passes` when a nightly toolchain is
#    installed, the wall time of `cargo check` otherwise. Printed: the median
#    per variant, kestrel/identity, and the attributes' own cost (variant
#    minus `none`), kestrel's against the walk floor.
#
# 2. Cold build. `cargo build --offline -j 2` of kestrel itself (C++ core,
#    build script and bridge, dev profile as a dependency gets it), COLD_RUNS
#    times (default 3), each into a new target directory; prints the median.
#
# Environment: KESTREL_E2E_TRAITS (traits, default 200), KESTREL_E2E_COLD_RUNS
# (default 3; 0 skips the cold build), KESTREL_E2E_DIR (work directory, kept
# afterwards; default a temporary one, removed), KESTREL_E2E_TOOLCHAIN
# (`nightly` by default; `none` forces the wall-clock mode).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
runs=${1:-5}
traits=${KESTREL_E2E_TRAITS:-200}
cold_runs=${KESTREL_E2E_COLD_RUNS:-3}
variants=(kestrel identity walk none)

if [[ -n "${KESTREL_E2E_DIR:-}" ]]; then
  work=$KESTREL_E2E_DIR
  mkdir -p "$work"
else
  work=$(mktemp -d /tmp/kestrel-e2e.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi

toolchain=${KESTREL_E2E_TOOLCHAIN:-nightly}
mode=time-passes
if [[ "$toolchain" == none ]] || ! cargo "+$toolchain" --version >/dev/null 2>&1; then
  mode=wall
  toolchain=
fi

# ---- generated sources ------------------------------------------------------

manifest() {  # name, dependency line
  printf '[package]\nname = "%s"\nversion = "0.1.0"\nedition = "2021"\n\n' "$1"
  printf '[lib]\npath = "src/lib.rs"\n\n[dependencies]\n%s\n' "$2"
}

macro_crate() {  # name, body of the attribute function
  mkdir -p "$work/$1/src"
  printf '[package]\nname = "%s"\nversion = "0.1.0"\nedition = "2021"\n\n[lib]\nproc-macro = true\n' \
    "$1" >"$work/$1/Cargo.toml"
  cat >"$work/$1/src/lib.rs"
}

macro_crate identity_attr <<'EOF'
use proc_macro::TokenStream;

#[proc_macro_attribute]
pub fn identity(_args: TokenStream, item: TokenStream) -> TokenStream {
    item
}
EOF

# Rebuilds every token from its parts, the way any macro that converts the
# compiler's tokens must touch each one. With KESTREL_E2E_COUNT set to a file
# name it appends the number of token trees of each call there.
macro_crate walk_attr <<'EOF'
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
EOF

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

bench_crate() {  # variant
  local v=$1 attr dep
  case $v in
    kestrel) attr='#[kestrel::kestrel]'; dep="kestrel = { path = \"$root\" }" ;;
    identity) attr='#[identity_attr::identity]'; dep='identity_attr = { path = "../identity_attr" }' ;;
    walk) attr='#[walk_attr::walk]'; dep='walk_attr = { path = "../walk_attr" }' ;;
    none) attr=''; dep='' ;;
  esac
  mkdir -p "$work/$v/src"
  manifest "e2e_$v" "$dep" >"$work/$v/Cargo.toml"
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

for v in "${variants[@]}"; do bench_crate "$v"; done

# Where kestrel's time goes, when kestrel-expand is at hand: its output is
# several times the size of its input, and rustc pays for every output token
# (building it through the proc-macro bridge, then parsing it). Two more
# variants carry kestrel's expansion as source text:
#
#   expanded       the expansion, no attribute (rustc parses the larger code)
#   expanded-walk  the expansion with the walk attribute on each item (the
#                  floor for converting that many tokens)
#
# From them follows what a macro converting kestrel's input and output at
# the floor's rate would cost; what kestrel costs beyond that is its own.
expand_tool=${KESTREL_EXPAND:-$root/build/kestrel-expand}
if [[ -x "$expand_tool" ]]; then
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
  variants+=(expanded expanded-walk)
else
  echo "e2e: no kestrel-expand at $expand_tool (set KESTREL_EXPAND): skipping the breakdown"
fi

# ---- expansion --------------------------------------------------------------

export CARGO_TARGET_DIR=$work/target

# One check of a variant; prints the measured seconds.
measure() {
  local v=$1 log=$work/$1.log
  touch "$work/$v/src/lib.rs"
  if [[ $mode == time-passes ]]; then
    if ! (cd "$work/$v" && cargo "+$toolchain" rustc --offline --lib --profile=check -q \
            -- -Z time-passes) >"$log" 2>&1; then
      echo "e2e: the $v variant does not check; see $log" >&2
      tail -n 20 "$log" >&2
      exit 1
    fi
    awk '$NF == "macro_expand_crate" { sub(";", "", $2); print $2; exit }' "$log"
  else
    local start end
    start=$(date +%s.%N)
    if ! (cd "$work/$v" && cargo check --offline --lib -q) >"$log" 2>&1; then
      echo "e2e: the $v variant does not check; see $log" >&2
      tail -n 20 "$log" >&2
      exit 1
    fi
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
  fi
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "e2e: $traits traits + $traits impls ($((2 * traits)) attribute calls), $runs runs," \
  "mode: $mode${toolchain:+ ($(cargo "+$toolchain" --version))}"
echo "e2e: work directory $work; load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

# Warm-up: builds the macro crates and shows every variant compiles.
for v in "${variants[@]}"; do measure "$v" >/dev/null; done
rm -f "$work/count"
KESTREL_E2E_COUNT=$work/count measure walk >/dev/null
tokens=$(awk '{ s += $1 } END { print s }' "$work/count")
echo "e2e: $tokens token trees handed to the attribute"

for v in "${variants[@]}"; do : >"$work/$v.times"; done
for ((r = 1; r <= runs; r++)); do
  for v in "${variants[@]}"; do measure "$v" >>"$work/$v.times"; done
done

declare -A med
for v in "${variants[@]}"; do
  med[$v]=$(median <"$work/$v.times")
  printf 'e2e: %-13s median %7.3f s   runs: %s\n' "$v" "${med[$v]}" "$(tr '\n' ' ' <"$work/$v.times")"
done
awk -v k="${med[kestrel]}" -v i="${med[identity]}" -v w="${med[walk]}" -v n="${med[none]}" 'BEGIN {
  printf "e2e: kestrel / identity = %.2f\n", k / i
  printf "e2e: attribute cost over no attribute: kestrel %.3f s, walk %.3f s, identity %.3f s\n", k - n, w - n, i - n
  if (w - n > 0) printf "e2e: kestrel / walk floor (costs over none) = %.2f  (goal: at most 1.5)\n", (k - n) / (w - n)
}'
if [[ -n "${med[expanded]:-}" ]]; then
  awk -v k="${med[kestrel]}" -v w="${med[walk]}" -v n="${med[none]}" \
      -v x="${med[expanded]}" -v xw="${med[expanded-walk]}" 'BEGIN {
    parse = x - n; in_half = (w - n) / 2; out_half = (xw - x) / 2
    printf "e2e: breakdown of kestrel'"'"'s %.3f s: parsing its larger output %.3f s, converting input at the floor %.3f s,\n", k - n, parse, in_half
    printf "e2e:   converting output at the floor %.3f s, kestrel'"'"'s own work (C++ core, bridge) %.3f s\n", out_half, k - n - parse - in_half - out_half
  }'
fi

# ---- cold build -------------------------------------------------------------

if ((cold_runs > 0)); then
  : >"$work/cold.times"
  for ((r = 1; r <= cold_runs; r++)); do
    target=$work/cold-target-$r
    rm -rf "$target"
    start=$(date +%s.%N)
    if ! CARGO_TARGET_DIR=$target cargo build --offline -j 2 -q --manifest-path "$root/Cargo.toml" \
         >"$work/cold.log" 2>&1; then
      echo "e2e: the cold build failed; see $work/cold.log" >&2
      tail -n 20 "$work/cold.log" >&2
      exit 1
    fi
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }' >>"$work/cold.times"
    rm -rf "$target"
  done
  printf 'e2e: cold build (cargo build --offline -j 2, dev profile) median %.2f s   runs: %s (goal: at most 3.3 s)\n' \
    "$(median <"$work/cold.times")" "$(tr '\n' ' ' <"$work/cold.times")"
fi
