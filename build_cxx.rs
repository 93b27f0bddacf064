// Compiles C++ sources into one static library and links it into the
// package whose build script includes this file: the proc-macro crate
// (build.rs, the core under src/) and kestrel-expand (tools/build.rs, the
// core and the tool). `build` takes what differs between the two.
//
// Every `.cpp` file under the source directories is compiled with the
// host's C++ compiler (see `host_var`; default `c++`), with `-std=c++17`,
// the optimisation level of `OPT_LEVEL`, `-fPIC`, the include directories
// and the host's CXXFLAGS after ours, so a user can override them. The
// files are grouped into one generated unity file per cargo job, compiled
// in parallel: most of the core's compile time is spent parsing the same
// headers, which a unity file parses once (`KESTREL_UNITY=0` compiles file
// by file). Any two files may share a unit, so file-local names must not
// clash; CI builds both packages as one unit and file by file to keep it
// so. Objects are kept in OUT_DIR with the compiler's dependency files; a
// rerun recompiles only the objects whose sources or headers changed, or
// all of them when the flags changed. Messages start with the package's
// name.
//
// No registry crate is used, and the code sticks to APIs stable in Rust 1.63.

use std::collections::VecDeque;
use std::env;
use std::ffi::OsString;
use std::fs;
use std::io::{self, Write};
use std::path::{Component, Path, PathBuf};
use std::process::{self, Command, Stdio};
use std::sync::{Arc, Mutex};
use std::thread;

// The optimisation level of the core; the host's CXXFLAGS come after it and
// may override it. -O1, chosen on benches/e2e/run.sh, which measures each
// level side by side. With the core's tokens and nodes in a per-call arena
// (3 rounds, medians, 15 shared cores) the cold `cargo build -j 2` took
// 10.2 s at -O1, 12.8 s at -O2, 10.1 s at -Os and 6.2 s at -O0, and the
// expansion of the 400-call benchmark crate cost 0.74 s, 0.79 s, 0.78 s and
// 1.56 s: above -O1 the core is no longer what the expansion waits for
// (the compiler's side of the token conversions is), so -O2 buys nothing
// that shows, and -O0 doubles the expansion. Every user pays the cold
// build once per target directory, and every CI run pays it again.
const OPT_LEVEL: &str = "-O1";

// What one package builds. Directories and files are relative to the
// package's directory (CARGO_MANIFEST_DIR) and may start with `..`.
pub struct Library<'a> {
    // The library's name: `lib<name>.a`, linked as `static=<name>`.
    pub name: &'a str,
    // Searched for `.cpp` files, subdirectories included.
    pub source_dirs: &'a [&'a str],
    // Passed as `-I`, in this order.
    pub include_dirs: &'a [&'a str],
    // Sources under `source_dirs` that are not part of the library.
    pub leave_out: &'a [&'a str],
}

pub fn build(lib: &Library) {
    let manifest_dir = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("CARGO_MANIFEST_DIR"));
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR"));
    let resolve = |rel: &str| package_path(&manifest_dir, rel);

    println!("cargo:rerun-if-changed=build.rs");
    for var in &["CXX", "CXXFLAGS", "AR"] {
        for name in host_var_names(var) {
            println!("cargo:rerun-if-env-changed={}", name);
        }
    }
    for var in &["KESTREL_CXX_STDLIB", "KESTREL_UNITY"] {
        println!("cargo:rerun-if-env-changed={}", var);
    }

    let leave_out: Vec<PathBuf> = lib.leave_out.iter().map(|f| resolve(f)).collect();
    let mut left_out = 0;
    let mut sources = Vec::new();
    for rel in lib.source_dirs {
        let dir = resolve(rel);
        let mut found = Vec::new();
        scan(&dir, &mut found);
        let before = found.len();
        found.retain(|s| !leave_out.contains(s));
        left_out += before - found.len();
        if found.is_empty() {
            let shown = dir.strip_prefix(&manifest_dir).map(|r| format!("{}/", r.display()));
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
            Some(name) if lib.source_dirs.len() > 1 => format!("{}_", name.to_string_lossy()),
            _ => String::new(),
        };
        sources.extend(found.into_iter().map(|path| Source::new(&dir, &prefix, path)));
    }
    // A file to leave out that is not among the sources was renamed or
    // moved, and under its new name it would be built into the library.
    if left_out != leave_out.len() {
        fail(&format!("{}: build.rs leaves out a file that is not a C++ source: {:?}", package(), lib.leave_out));
    }

    let (cxx, cxx_args, cxx_var) = compiler();
    let mut flags: Vec<OsString> = cxx_args;
    for f in &["-std=c++17", OPT_LEVEL, "-fPIC", "-DNDEBUG"] {
        flags.push(OsString::from(f));
    }
    for rel in lib.include_dirs {
        let mut include = OsString::from("-I");
        include.push(resolve(rel));
        flags.push(include);
    }
    let user_flags = host_var("CXXFLAGS").map(|(_, v)| v).unwrap_or_default();
    flags.extend(user_flags.split_whitespace().map(OsString::from));
    check_compiler(&cxx, cxx_var.as_deref());

    let obj_dir = out_dir.join("kestrel-obj");
    fs::create_dir_all(&obj_dir)
        .unwrap_or_else(|e| fail(&format!("{}: cannot create {}: {}", package(), obj_dir.display(), e)));
    // A change of compiler or flags invalidates every object.
    let stamp = format!("{:?} {:?}", cxx, flags);
    let stamp_path = obj_dir.join("flags");
    let flags_changed = fs::read_to_string(&stamp_path).map(|s| s != stamp).unwrap_or(true);

    let jobs_allowed = jobs_allowed();
    let unity = env::var("KESTREL_UNITY").map(|v| v != "0").unwrap_or(true);
    let units: Vec<Unit> = if unity {
        chunk(&sources, jobs_allowed)
            .into_iter()
            .enumerate()
            .map(|(k, members)| {
                if members.len() == 1 {
                    Unit::single(&obj_dir, members[0])
                } else {
                    Unit::unity(&obj_dir, k, &members)
                }
            })
            .collect()
    } else {
        sources.iter().map(|s| Unit::single(&obj_dir, s)).collect()
    };
    let stale: Vec<usize> =
        (0..units.len()).filter(|&i| flags_changed || !up_to_date(&units[i].object, &units[i].depfile)).collect();
    let errors = compile_all(&cxx, &flags, &units, &stale, jobs_allowed);
    if !errors.is_empty() {
        fail(&errors.join("\n"));
    }
    fs::write(&stamp_path, &stamp)
        .unwrap_or_else(|e| fail(&format!("{}: cannot write {}: {}", package(), stamp_path.display(), e)));

    let archive = out_dir.join(format!("lib{}.a", lib.name));
    let _ = fs::remove_file(&archive);
    let ar = host_var("AR").map(|(_, v)| v).filter(|v| !v.trim().is_empty()).unwrap_or_else(|| "ar".to_string());
    let objects: Vec<&PathBuf> = units.iter().map(|u| &u.object).collect();
    let status = Command::new(&ar).arg("crs").arg(&archive).args(&objects).status();
    match status {
        Ok(s) if s.success() => {}
        Ok(s) => fail(&format!("{}: `{}` failed ({}) creating {}", package(), ar, s, archive.display())),
        Err(e) => fail(&format!("{}: cannot run `{}` (set AR to the archiver): {}", package(), ar, e)),
    }

    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static={}", lib.name);
    println!("cargo:rustc-link-lib=dylib={}", cxx_stdlib(&user_flags));
}

// The name messages start with: `kestrel` or `kestrel-expand`.
fn package() -> String {
    env::var("CARGO_PKG_NAME").unwrap_or_else(|_| "kestrel".to_string())
}

// `rel` under the package's directory, with `.` and `..` taken away, so
// that paths in flags and messages read `/repo/src`, not `/repo/tools/../src`.
fn package_path(manifest_dir: &Path, rel: &str) -> PathBuf {
    let mut path = manifest_dir.to_path_buf();
    for part in Path::new(rel).components() {
        match part {
            Component::CurDir => {}
            Component::ParentDir => {
                path.pop();
            }
            other => path.push(other),
        }
    }
    path
}

// Collects the C++ sources under `dir` and asks cargo to rerun this script
// when any C++ file or any directory (a file added or removed) changes.
// Below a package's own directory (one with a Cargo.toml) only its files
// count: its subdirectories may hold cargo's output, not sources.
fn scan(dir: &Path, sources: &mut Vec<PathBuf>) {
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
                scan(&path, sources);
            }
            continue;
        }
        let ext = path.extension().and_then(|e| e.to_str()).unwrap_or("");
        match ext {
            "cpp" => {
                println!("cargo:rerun-if-changed={}", path.display());
                sources.push(path);
            }
            "hpp" | "h" | "def" | "inc" => println!("cargo:rerun-if-changed={}", path.display()),
            _ => {}
        }
    }
}

// The names under which a tool's setting is looked up, in order. The code
// runs on the host (the macro inside the compiler, the viewer as a host
// tool), so the host's setting comes first: when cross-compiling, a plain
// `CXX` or `CXXFLAGS` is usually the target's. `NAME_<host>` is also tried
// with `-` replaced by `_`, since not every shell can set a name with `-` in
// it.
fn host_var_names(name: &str) -> Vec<String> {
    let host = env::var("HOST").unwrap_or_default();
    let mut names = Vec::new();
    if !host.is_empty() {
        names.push(format!("{}_{}", name, host));
        let underscored = host.replace('-', "_");
        if underscored != host {
            names.push(format!("{}_{}", name, underscored));
        }
    }
    names.push(format!("HOST_{}", name));
    names.push(name.to_string());
    names
}

// The first of `host_var_names(name)` that is set, with its value.
fn host_var(name: &str) -> Option<(String, String)> {
    host_var_names(name).into_iter().find_map(|n| env::var(&n).ok().map(|v| (n, v)))
}

// The host's C++ compiler, which may carry arguments of its own
// (`ccache g++`), else `c++`; with the name of the variable it came from.
fn compiler() -> (OsString, Vec<OsString>, Option<String>) {
    match host_var("CXX") {
        Some((var, cxx)) if !cxx.trim().is_empty() => {
            let mut words = cxx.split_whitespace().map(OsString::from);
            let program = words.next().unwrap();
            (program, words.collect(), Some(var))
        }
        _ => (OsString::from("c++"), Vec::new(), None),
    }
}

fn check_compiler(cxx: &OsString, var: Option<&str>) {
    let probe = Command::new(cxx).arg("--version").stdout(Stdio::null()).stderr(Stdio::null()).status();
    if let Err(e) = probe {
        let from = var.map(|v| format!(" (from {})", v)).unwrap_or_default();
        if e.kind() == io::ErrorKind::NotFound {
            fail(&format!(
                "error: {} needs a C++17 compiler to build, and `{}`{} was not found: install one (g++ or clang++) or set CXX to its path",
                package(),
                cxx.to_string_lossy(),
                from
            ));
        }
        fail(&format!(
            "error: {} cannot run the C++ compiler `{}`{} (set CXX): {}",
            package(),
            cxx.to_string_lossy(),
            from,
            e
        ));
    }
}

// The C++ standard library to link: `KESTREL_CXX_STDLIB` when set, libc++ on
// the platforms whose compiler uses it or when the host's CXXFLAGS ask for
// it, else libstdc++. Both packages are built for the host, so the target OS
// cargo reports here is the host's.
fn cxx_stdlib(flags: &str) -> String {
    if let Ok(lib) = env::var("KESTREL_CXX_STDLIB") {
        if !lib.is_empty() {
            return lib;
        }
    }
    let os = env::var("CARGO_CFG_TARGET_OS").unwrap_or_default();
    let libcxx = matches!(os.as_str(), "macos" | "ios" | "freebsd" | "openbsd")
        || flags.split_whitespace().any(|f| f == "-stdlib=libc++");
    if libcxx { "c++".to_string() } else { "stdc++".to_string() }
}

// A C++ file of the library, with the name its object gets: its path below
// its source directory, `/` as `_`, after the directory's prefix.
struct Source {
    path: PathBuf,
    name: String,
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
struct Unit {
    source: PathBuf,
    object: PathBuf,
    depfile: PathBuf,
}

impl Unit {
    fn single(obj_dir: &Path, source: &Source) -> Unit {
        Unit {
            source: source.path.clone(),
            object: obj_dir.join(format!("{}.o", source.name)),
            depfile: obj_dir.join(format!("{}.d", source.name)),
        }
    }

    // Writes the file only when its text changes, so its time stamp keeps
    // the objects of an unchanged chunk up to date.
    fn unity(obj_dir: &Path, k: usize, members: &[&Source]) -> Unit {
        let source = obj_dir.join(format!("unity-{}.cpp", k));
        let mut text = String::from("// Generated by build.rs: several C++ files compiled as one unit.\n");
        for m in members {
            text.push_str(&format!("#include \"{}\"\n", m.path.display()));
        }
        if fs::read_to_string(&source).map(|old| old != text).unwrap_or(true) {
            fs::write(&source, &text)
                .unwrap_or_else(|e| fail(&format!("{}: cannot write {}: {}", package(), source.display(), e)));
        }
        Unit { object: obj_dir.join(format!("unity-{}.o", k)), depfile: obj_dir.join(format!("unity-{}.d", k)), source }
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

// An object is up to date when it is newer than its source and every header
// listed in the dependency file the compiler wrote next to it.
fn up_to_date(object: &Path, depfile: &Path) -> bool {
    let built = match fs::metadata(object).and_then(|m| m.modified()) {
        Ok(t) => t,
        Err(_) => return false,
    };
    let deps = match fs::read_to_string(depfile) {
        Ok(text) => text,
        Err(_) => return false,
    };
    let deps = parse_depfile(&deps);
    if deps.is_empty() {
        return false;
    }
    deps.iter().all(|dep| match fs::metadata(dep).and_then(|m| m.modified()) {
        Ok(t) => t <= built,
        Err(_) => false,
    })
}

// Make-style dependency list `obj.o: a.cpp b.hpp \` with `\ ` for spaces;
// returns every prerequisite.
fn parse_depfile(text: &str) -> Vec<PathBuf> {
    let body = match text.find(": ") {
        Some(i) => &text[i + 2..],
        None => return Vec::new(),
    };
    let mut deps = Vec::new();
    let mut word = String::new();
    let mut chars = body.chars().peekable();
    while let Some(c) = chars.next() {
        match c {
            '\\' => match chars.peek() {
                Some(' ') => {
                    word.push(' ');
                    chars.next();
                }
                Some('\n') | Some('\r') => {
                    chars.next();
                }
                _ => word.push('\\'),
            },
            ' ' | '\t' | '\n' | '\r' => {
                if !word.is_empty() {
                    deps.push(PathBuf::from(std::mem::take(&mut word)));
                }
            }
            _ => word.push(c),
        }
    }
    if !word.is_empty() {
        deps.push(PathBuf::from(word));
    }
    deps
}

fn jobs_allowed() -> usize {
    env::var("NUM_JOBS")
        .ok()
        .and_then(|n| n.parse::<usize>().ok())
        .or_else(|| thread::available_parallelism().ok().map(|n| n.get()))
        .unwrap_or(1)
        .max(1)
}

// Compiles the units at the indices `todo` on up to `workers` threads and
// returns the diagnostics of every unit that failed, in unit order.
fn compile_all(cxx: &OsString, flags: &[OsString], units: &[Unit], todo: &[usize], workers: usize) -> Vec<String> {
    if todo.is_empty() {
        return Vec::new();
    }
    let queue = Arc::new(Mutex::new(todo.iter().copied().collect::<VecDeque<usize>>()));
    let failures: Arc<Mutex<Vec<(usize, String)>>> = Arc::new(Mutex::new(Vec::new()));
    let commands: Arc<Vec<(PathBuf, PathBuf, PathBuf)>> =
        Arc::new(units.iter().map(|u| (u.source.clone(), u.object.clone(), u.depfile.clone())).collect());
    let package = package();
    let mut handles = Vec::new();
    for _ in 0..workers.min(todo.len()) {
        let queue = Arc::clone(&queue);
        let failures = Arc::clone(&failures);
        let commands = Arc::clone(&commands);
        let cxx = cxx.clone();
        let flags = flags.to_vec();
        let package = package.clone();
        handles.push(thread::spawn(move || loop {
            let i = match queue.lock().unwrap().pop_front() {
                Some(i) => i,
                None => return,
            };
            let (source, object, depfile) = &commands[i];
            let output = Command::new(&cxx)
                .args(&flags)
                .arg("-MMD")
                .arg("-MF")
                .arg(depfile)
                .arg("-c")
                .arg(source)
                .arg("-o")
                .arg(object)
                .output();
            match output {
                Ok(out) if out.status.success() => {
                    // Warnings show only when cargo shows this script's
                    // output, which is when the build fails.
                    let _ = io::stderr().write_all(&out.stderr);
                }
                Ok(out) => {
                    let _ = fs::remove_file(object);
                    let mut text = String::from_utf8_lossy(&out.stderr).into_owned();
                    text.push_str(&format!("{}: failed to compile {}", package, source.display()));
                    failures.lock().unwrap().push((i, text));
                }
                Err(e) => failures.lock().unwrap().push((
                    i,
                    format!("{}: cannot run `{}` on {}: {}", package, cxx.to_string_lossy(), source.display(), e),
                )),
            }
        }));
    }
    for handle in handles {
        let _ = handle.join();
    }
    let mut failures = std::mem::take(&mut *failures.lock().unwrap());
    failures.sort_by_key(|f| f.0);
    failures.into_iter().map(|f| f.1).collect()
}

fn fail(message: &str) -> ! {
    eprintln!("{}", message);
    process::exit(1);
}
