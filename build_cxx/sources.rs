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
}

pub struct Found {
    pub sources: Vec<Source>,
    // Every header under the source directories: what an object built
    // without a compiler-written dependency file (cl's dialect) depends on.
    pub headers: Vec<PathBuf>,
}

// The `.cpp` files under `source_dirs`, less `leave_out`. Stops when a
// directory has none, or when a file to leave out is not among them: it was
// renamed or moved, and under its new name it would be built into the
// library.
pub fn collect(manifest_dir: &Path, source_dirs: &[&str], leave_out: &[&str]) -> Found {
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
        found.sources.extend(cpp.into_iter().map(|path| Source::new(&dir, &prefix, path)));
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
    fn new(dir: &Path, prefix: &str, path: PathBuf) -> Source {
        let rel = path.strip_prefix(dir).unwrap_or(&path);
        let mut name = prefix.to_string();
        name.extend(rel.to_string_lossy().chars().map(|c| if c == '/' || c == '\\' { '_' } else { c }));
        Source { path, name }
    }
}

// One compiler run: a source file, or a generated file including several.
pub struct Unit {
    pub source: PathBuf,
    // The library's files it compiles: `source` itself, or what it includes.
    pub members: Vec<PathBuf>,
    pub object: PathBuf,
    pub depfile: PathBuf,
}

// The units: with `unity`, the sources in at most `jobs` generated files
// of about equal cost, else one unit per source.
pub fn plan_units(obj_dir: &Path, found: &Found, jobs: usize, unity: bool, toolchain: &Toolchain) -> Vec<Unit> {
    let ext = toolchain.object_extension();
    if !unity {
        return found.sources.iter().map(|s| Unit::single(obj_dir, s, ext)).collect();
    }
    chunk(&found.sources, jobs)
        .into_iter()
        .enumerate()
        .map(|(k, members)| {
            if members.len() == 1 {
                Unit::single(obj_dir, members[0], ext)
            } else {
                Unit::unity(obj_dir, k, &members, ext)
            }
        })
        .collect()
}

impl Unit {
    fn single(obj_dir: &Path, source: &Source, ext: &str) -> Unit {
        Unit {
            source: source.path.clone(),
            members: vec![source.path.clone()],
            object: obj_dir.join(format!("{}.{}", source.name, ext)),
            depfile: obj_dir.join(format!("{}.d", source.name)),
        }
    }

    // Writes the file only when its text changes, so its time stamp keeps
    // the objects of an unchanged chunk up to date.
    fn unity(obj_dir: &Path, k: usize, members: &[&Source], ext: &str) -> Unit {
        let source = obj_dir.join(format!("unity-{}.cpp", k));
        let mut text = String::from("// Generated by build.rs: several C++ files compiled as one unit.\n");
        for m in members {
            text.push_str(&format!("#include \"{}\"\n", m.path.display()));
        }
        if fs::read_to_string(&source).map(|old| old != text).unwrap_or(true) {
            fs::write(&source, &text)
                .unwrap_or_else(|e| fail(&format!("{}: cannot write {}: {}", package(), source.display(), e)));
        }
        Unit {
            object: obj_dir.join(format!("unity-{}.{}", k, ext)),
            depfile: obj_dir.join(format!("unity-{}.d", k)),
            members: members.iter().map(|m| m.path.clone()).collect(),
            source,
        }
    }
}

// Splits the sources into at most `n` groups of about equal compile cost,
// the costliest group first: each file, costliest first, goes to the group
// with the least cost so far. Parsing the headers once per group instead of
// once per file is most of a cold build's time saved. Files keep their
// file-local helpers in namespaces of their own, so any of them can share a
// unit; with one job (`cargo build -j1`) all of them share one.
fn chunk(sources: &[Source], n: usize) -> Vec<Vec<&Source>> {
    let n = n.max(1).min(sources.len());
    let mut weighed: Vec<(u64, &Source)> =
        sources.iter().map(|s| (compile_cost(&fs::read(&s.path).unwrap_or_default()), s)).collect();
    weighed.sort_by(|a, b| b.0.cmp(&a.0).then_with(|| a.1.path.cmp(&b.1.path)));
    let mut groups: Vec<(u64, Vec<&Source>)> = (0..n).map(|_| (0, Vec::new())).collect();
    for (cost, source) in weighed {
        if let Some(g) = groups.iter_mut().min_by_key(|g| g.0) {
            g.0 += cost;
            g.1.push(source);
        }
    }
    groups.retain(|g| !g.1.is_empty());
    groups.sort_by_key(|g| std::cmp::Reverse(g.0));
    groups.into_iter().map(|g| g.1).collect()
}

// A rough compile cost: code is dense in identifiers, calls and statements,
// while generated tables of numbers are long but cost almost nothing.
fn compile_cost(text: &[u8]) -> u64 {
    let code = text.iter().filter(|&&b| matches!(b, b'g'..=b'z' | b'G'..=b'Z' | b'_' | b';' | b'(')).count();
    code as u64 + 200
}
