// The library's sources and the compiler runs they are grouped into.

use std::fs;
use std::path::{Path, PathBuf};

use super::report::fail;
use super::settings::{package, package_path};
use super::toolchain::Toolchain;

// A C++ file of the library, with the name its object gets: its path below
// its source directory, `/` as `_`, after the directory's prefix.
pub struct Source {
    pub path: PathBuf,
    name: String,
    // One of the hot files, compiled at the higher level.
    hot: bool,
}

pub struct Found {
    pub sources: Vec<Source>,
    // Every header under the source directories: what an object built
    // without a compiler-written dependency file (cl's dialect) depends on.
    pub headers: Vec<PathBuf>,
}

// The `.cpp` files under `source_dirs`, less `leave_out`, those named in
// `hot` (relative to their source directory) marked hot. Stops when a
// directory has none, or when a file to leave out is not among them: it was
// renamed or moved, and under its new name it would be built into the
// library; the same when a directory has some of the hot files but not all.
pub fn collect(manifest_dir: &Path, source_dirs: &[&str], leave_out: &[&str], hot: &[&str]) -> Found {
    let leave_out_paths: Vec<PathBuf> = leave_out.iter().map(|f| package_path(manifest_dir, f)).collect();
    let mut left_out = 0;
    let mut found = Found { sources: Vec::new(), headers: Vec::new() };
    for rel in source_dirs {
        let dir = package_path(manifest_dir, rel);
        let mut cpp = Vec::new();
        scan(&dir, &mut cpp, &mut found.headers);
        let before = cpp.len();
        cpp.retain(|s| !leave_out_paths.contains(s));
        left_out += before - cpp.len();
        if cpp.is_empty() {
            let shown = dir.strip_prefix(manifest_dir).map(|r| format!("{}/", r.display()));
            fail(&format!(
                "{}: no C++ sources found under {}",
                package(),
                shown.unwrap_or_else(|_| dir.display().to_string())
            ));
        }
        // With several directories an object's name starts with its
        // directory's, so that `src/pretty.cpp` and `tools/pretty.cpp` could
        // not share one.
        let prefix = match dir.file_name() {
            Some(name) if source_dirs.len() > 1 => format!("{}_", name.to_string_lossy()),
            _ => String::new(),
        };
        let mut hot_found = Vec::new();
        for path in cpp {
            let source = Source::new(&dir, &prefix, path, hot);
            if source.hot {
                hot_found.push(source.path.clone());
            }
            found.sources.push(source);
        }
        if !hot_found.is_empty() && hot_found.len() != hot.len() {
            let mut missing = Vec::new();
            for name in hot {
                if !hot_found.contains(&dir.join(name)) {
                    missing.push(*name);
                }
            }
            fail(&format!(
                "{}: build_cxx.rs's HOT_SOURCES names files that are not C++ sources under {}: {}",
                package(),
                dir.display(),
                missing.join(", ")
            ));
        }
    }
    if left_out != leave_out_paths.len() {
        fail(&format!("{}: build.rs leaves out a file that is not a C++ source: {:?}", package(), leave_out));
    }
    found
}

// Collects the C++ sources and headers under `dir` and asks cargo to rerun
// the build script when any C++ file or any directory (a file added or
// removed) changes. Below a package's own directory (one with a Cargo.toml)
// only its files count: its subdirectories may hold cargo's output, not
// sources.
fn scan(dir: &Path, sources: &mut Vec<PathBuf>, headers: &mut Vec<PathBuf>) {
    println!("cargo:rerun-if-changed={}", dir.display());
    let entries = match fs::read_dir(dir) {
        Ok(entries) => entries,
        Err(e) => fail(&format!("{}: cannot read {}: {}", package(), dir.display(), e)),
    };
    let mut paths: Vec<PathBuf> = entries.filter_map(|e| e.ok().map(|e| e.path())).collect();
    paths.sort();
    let package_dir = dir.join("Cargo.toml").exists();
    for path in paths {
        if path.is_dir() {
            if !package_dir {
                scan(&path, sources, headers);
            }
            continue;
        }
        let ext = path.extension().and_then(|e| e.to_str()).unwrap_or("");
        match ext {
            "cpp" => {
                println!("cargo:rerun-if-changed={}", path.display());
                sources.push(path);
            }
            "hpp" | "h" | "def" | "inc" => {
                println!("cargo:rerun-if-changed={}", path.display());
                headers.push(path);
            }
            _ => {}
        }
    }
}

impl Source {
    fn new(dir: &Path, prefix: &str, path: PathBuf, hot: &[&str]) -> Source {
        let rel = path.strip_prefix(dir).unwrap_or(&path);
        let rel = rel.to_string_lossy().replace('\\', "/");
        let mut name = prefix.to_string();
        name.push_str(&rel.replace('/', "_"));
        let hot = hot.contains(&rel.as_str());
        Source { path, name, hot }
    }
}

// One compiler run: a source file, or a generated file including several.
pub struct Unit {
    pub source: PathBuf,
    // The library's files it compiles: `source` itself, or what it includes.
    pub members: Vec<PathBuf>,
    pub object: PathBuf,
    pub depfile: PathBuf,
    // Compiled at the higher level: it holds a hot file.
    pub hot: bool,
}

// The units: with `unity`, the sources in a few generated files of about
// equal cost (`chunk`), else one unit per source.
pub fn plan_units(obj_dir: &Path, found: &Found, jobs: usize, unity: bool, toolchain: &Toolchain) -> Vec<Unit> {
    let ext = toolchain.object_extension();
    let mut units = Vec::new();
    if !unity {
        for s in &found.sources {
            units.push(Unit::single(obj_dir, s, s.hot, ext));
        }
        return units;
    }
    for (k, group) in chunk(&found.sources, jobs).into_iter().enumerate() {
        if group.members.len() == 1 {
            units.push(Unit::single(obj_dir, group.members[0], group.hot, ext));
        } else {
            units.push(Unit::unity(obj_dir, k, &group.members, group.hot, ext));
        }
    }
    units
}

impl Unit {
    fn single(obj_dir: &Path, source: &Source, hot: bool, ext: &str) -> Unit {
        Unit {
            source: source.path.clone(),
            members: vec![source.path.clone()],
            object: obj_dir.join(format!("{}.{}", source.name, ext)),
            depfile: obj_dir.join(format!("{}.d", source.name)),
            hot,
        }
    }

    // Writes the file only when its text changes, so its time stamp keeps
    // the objects of an unchanged chunk up to date.
    fn unity(obj_dir: &Path, k: usize, members: &[&Source], hot: bool, ext: &str) -> Unit {
        let source = obj_dir.join(format!("unity-{}.cpp", k));
        let mut text = String::from("// Generated by build.rs: several C++ files compiled as one unit.\n");
        let mut paths = Vec::new();
        for m in members {
            text.push_str("#include \"");
            text.push_str(&m.path.display().to_string());
            text.push_str("\"\n");
            paths.push(m.path.clone());
        }
        if fs::read_to_string(&source).map(|old| old != text).unwrap_or(true) {
            fs::write(&source, &text)
                .unwrap_or_else(|e| fail(&format!("{}: cannot write {}: {}", package(), source.display(), e)));
        }
        Unit {
            object: obj_dir.join(format!("unity-{}.{}", k, ext)),
            depfile: obj_dir.join(format!("unity-{}.d", k)),
            members: paths,
            source,
            hot,
        }
    }
}

// A unit costs about this many halves as much to compile at the hot level
// as at the cold one, its headers included.
const HOT_HALVES: u64 = 3;

struct Group<'a> {
    cost: u64,
    hot: bool,
    members: Vec<&'a Source>,
}

// Splits the sources into `n` groups of about equal compile cost, the
// costliest group first. A group is compiled at one level: the hot files
// get as many hot groups as their share of the cost, at least one, and the
// other files at least one group of their own. Costliest first, each hot
// file goes to the hot group with the least cost so far, and each other
// file to the group, of either level, whose cost with it is least; in a
// hot group it is compiled at the hot level, which balances the groups and
// costs the expansion nothing. With one job (`cargo build -j1`) all files
// share one group, hot if any file is: CI builds the packages so, to check
// that no two files' file-local names clash, whichever unit they share.
// Parsing the headers once per group instead of once per file is most of a
// cold build's time saved. Files keep their file-local helpers in
// namespaces of their own, so any of them can share a unit.
fn chunk(sources: &[Source], n: usize) -> Vec<Group<'_>> {
    let mut weighed: Vec<(u64, &Source)> = Vec::new();
    let mut hot_cost = 0;
    let mut cold_cost = 0;
    for s in sources {
        let cost = compile_cost(&fs::read(&s.path).unwrap_or_default());
        if s.hot {
            hot_cost += cost * HOT_HALVES / 2;
        } else {
            cold_cost += cost;
        }
        weighed.push((cost, s));
    }
    weighed.sort_by(|a, b| b.0.cmp(&a.0).then_with(|| a.1.path.cmp(&b.1.path)));
    let levels = (hot_cost > 0) as usize + (cold_cost > 0) as usize;
    if n <= 1 {
        let mut all = Vec::new();
        for (_, source) in weighed {
            all.push(source);
        }
        return vec![Group { cost: hot_cost + cold_cost, hot: hot_cost > 0, members: all }];
    }
    let n = n.min(sources.len()).max(levels);
    let mut hot_groups = 0;
    if hot_cost > 0 {
        let share = (n as u64 * hot_cost + (hot_cost + cold_cost) / 2) / (hot_cost + cold_cost);
        hot_groups = (share as usize).max(1).min(n + 1 - levels);
    }
    let mut groups: Vec<Group> = Vec::new();
    for k in 0..n {
        groups.push(Group { cost: 0, hot: k < hot_groups, members: Vec::new() });
    }
    for (cost, source) in weighed {
        let mut best = usize::MAX;
        let mut best_cost = u64::MAX;
        for (k, g) in groups.iter().enumerate() {
            if source.hot && !g.hot {
                continue;
            }
            let added = if g.hot { cost * HOT_HALVES / 2 } else { cost };
            if g.cost + added < best_cost {
                best = k;
                best_cost = g.cost + added;
            }
        }
        groups[best].cost = best_cost;
        groups[best].members.push(source);
    }
    groups.retain(|g| !g.members.is_empty());
    groups.sort_by(|a, b| b.cost.cmp(&a.cost));
    groups
}

// A rough compile cost: code is dense in identifiers, calls and statements,
// while generated tables of numbers are long but cost almost nothing.
fn compile_cost(text: &[u8]) -> u64 {
    let code = text.iter().filter(|&&b| matches!(b, b'g'..=b'z' | b'G'..=b'Z' | b'_' | b';' | b'(')).count();
    code as u64 + 200
}
