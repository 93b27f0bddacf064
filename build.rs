// Builds the C++ core of kestrel into one static library and links it into
// the proc-macro crate.
//
// Every `.cpp` file under `src/` is compiled with `$CXX` (default `c++`),
// with `-std=c++17 -O2 -fPIC` and the flags in `$CXXFLAGS` after ours, so a
// user can override them. The files are grouped into one generated unity
// file per cargo job, compiled in parallel: most of the core's compile time
// is spent parsing the same headers, which a unity file parses once
// (`KESTREL_UNITY=0` compiles file by file). Objects are kept in OUT_DIR
// with the compiler's dependency files; a rerun recompiles only the objects
// whose sources or headers changed, or all of them when the flags changed.
//
// No registry crate is used, and the code sticks to APIs stable in Rust 1.63.

use std::collections::VecDeque;
use std::env;
use std::ffi::OsString;
use std::fs;
use std::io::{self, Write};
use std::path::{Path, PathBuf};
use std::process::{self, Command, Stdio};
use std::sync::{Arc, Mutex};
use std::thread;

const LIB_NAME: &str = "kestrel_core";

fn main() {
    let manifest_dir = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("CARGO_MANIFEST_DIR"));
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR"));
    let src_dir = manifest_dir.join("src");

    println!("cargo:rerun-if-changed=build.rs");
    for var in &["CXX", "CXXFLAGS", "AR", "KESTREL_CXX_STDLIB", "KESTREL_UNITY"] {
        println!("cargo:rerun-if-env-changed={}", var);
    }

    let mut sources = Vec::new();
    scan(&src_dir, &mut sources);
    if sources.is_empty() {
        fail("kestrel: no C++ sources found under src/");
    }

    let (cxx, cxx_args) = compiler();
    let mut flags: Vec<OsString> = cxx_args;
    for f in &["-std=c++17", "-O2", "-fPIC", "-DNDEBUG"] {
        flags.push(OsString::from(f));
    }
    let mut include = OsString::from("-I");
    include.push(&src_dir);
    flags.push(include);
    if let Ok(extra) = env::var("CXXFLAGS") {
        flags.extend(extra.split_whitespace().map(OsString::from));
    }
    check_compiler(&cxx);

    let obj_dir = out_dir.join("kestrel-obj");
    fs::create_dir_all(&obj_dir).unwrap_or_else(|e| fail(&format!("kestrel: cannot create {}: {}", obj_dir.display(), e)));
    // A change of compiler or flags invalidates every object.
    let stamp = format!("{:?} {:?}", cxx, flags);
    let stamp_path = obj_dir.join("flags");
    let flags_changed = fs::read_to_string(&stamp_path).map(|s| s != stamp).unwrap_or(true);

    let jobs_allowed = jobs_allowed();
    let unity = env::var("KESTREL_UNITY").map(|v| v != "0").unwrap_or(true);
    // Files found to clash in an earlier run are compiled alone from the
    // start, so a rerun does not pay for the failed attempt again.
    let alone_path = obj_dir.join("alone");
    let known_alone: Vec<PathBuf> = fs::read_to_string(&alone_path)
        .unwrap_or_default()
        .lines()
        .map(PathBuf::from)
        .filter(|p| sources.contains(p))
        .collect();
    let chunks: Vec<Vec<PathBuf>> = if unity {
        let shared: Vec<PathBuf> = sources.iter().filter(|s| !known_alone.contains(s)).cloned().collect();
        let mut chunks = chunk(&shared, jobs_allowed);
        chunks.extend(known_alone.iter().map(|s| vec![s.clone()]));
        chunks
    } else {
        sources.iter().map(|s| vec![s.clone()]).collect()
    };

    let mut units = Vec::new();
    for (k, members) in chunks.into_iter().enumerate() {
        units.push(if members.len() == 1 {
            Unit::single(&src_dir, &obj_dir, &members[0])
        } else {
            Unit::unity(&obj_dir, k, members)
        });
    }
    let stale: Vec<usize> =
        (0..units.len()).filter(|&i| flags_changed || !up_to_date(&units[i].object, &units[i].depfile)).collect();
    let failed = compile_all(&cxx, &flags, &units, &stale, jobs_allowed);

    // A unity file that fails while its members compile on their own has
    // members whose file-local names clash. The members the errors point at
    // are taken out and compiled alone, and the rest is tried again as one
    // unit; the files taken out are named in a warning, since they cost
    // build time.
    let mut pending = failed;
    let mut alone: Vec<PathBuf> = Vec::new();
    let mut errors: Vec<String> = Vec::new();
    for _round in 0..4 {
        if pending.is_empty() {
            break;
        }
        let mut again = Vec::new();
        for (i, stderr) in pending.drain(..) {
            let members = units[i].members.clone();
            if members.len() == 1 {
                errors.push(stderr);
                continue;
            }
            let blamed = blamed_members(&stderr, &units[i]);
            if blamed.is_empty() || blamed.len() + 1 >= members.len() {
                alone.extend(members);
                units[i].members.clear();
                continue;
            }
            alone.extend(blamed.iter().cloned());
            let rest: Vec<PathBuf> = members.into_iter().filter(|m| !blamed.contains(m)).collect();
            units[i] = Unit::unity(&obj_dir, i, rest);
            again.push(i);
        }
        pending = compile_all(&cxx, &flags, &units, &again, jobs_allowed);
    }
    for (i, _) in pending.drain(..) {
        alone.append(&mut units[i].members);
    }
    let mut objects: Vec<PathBuf> =
        units.iter().filter(|u| !u.members.is_empty()).map(|u| u.object.clone()).collect();
    if !alone.is_empty() {
        let singles: Vec<Unit> = alone.iter().map(|m| Unit::single(&src_dir, &obj_dir, m)).collect();
        let all: Vec<usize> = (0..singles.len()).collect();
        let failed_alone = compile_all(&cxx, &flags, &singles, &all, jobs_allowed);
        if failed_alone.is_empty() {
            let names: Vec<String> =
                alone.iter().map(|m| m.strip_prefix(&src_dir).unwrap_or(m).display().to_string()).collect();
            println!(
                "cargo:warning=kestrel: file-local names clash when these C++ files share a unit with others, so they were compiled alone (slower build): {}",
                names.join(" ")
            );
        }
        errors.extend(failed_alone.into_iter().map(|f| f.1));
        objects.extend(singles.into_iter().map(|u| u.object));
        if errors.is_empty() {
            let mut list: Vec<String> = known_alone.iter().chain(alone.iter()).map(|p| p.display().to_string()).collect();
            list.sort();
            list.dedup();
            let _ = fs::write(&alone_path, list.join("\n") + "\n");
        }
    }
    if !errors.is_empty() {
        fail(&errors.join("\n"));
    }
    fs::write(&stamp_path, &stamp).unwrap_or_else(|e| fail(&format!("kestrel: cannot write {}: {}", stamp_path.display(), e)));

    let archive = out_dir.join(format!("lib{}.a", LIB_NAME));
    let _ = fs::remove_file(&archive);
    let ar = env::var_os("AR").unwrap_or_else(|| OsString::from("ar"));
    let status = Command::new(&ar).arg("crs").arg(&archive).args(&objects).status();
    match status {
        Ok(s) if s.success() => {}
        Ok(s) => fail(&format!("kestrel: `{}` failed ({}) creating {}", ar.to_string_lossy(), s, archive.display())),
        Err(e) => fail(&format!("kestrel: cannot run `{}` (set AR to the archiver): {}", ar.to_string_lossy(), e)),
    }

    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static={}", LIB_NAME);
    println!("cargo:rustc-link-lib=dylib={}", cxx_stdlib());
}

// Collects the C++ sources under `dir` and asks cargo to rerun this script
// when any C++ file or any directory (a file added or removed) changes.
fn scan(dir: &Path, sources: &mut Vec<PathBuf>) {
    println!("cargo:rerun-if-changed={}", dir.display());
    let entries = match fs::read_dir(dir) {
        Ok(entries) => entries,
        Err(e) => fail(&format!("kestrel: cannot read {}: {}", dir.display(), e)),
    };
    let mut paths: Vec<PathBuf> = entries.filter_map(|e| e.ok().map(|e| e.path())).collect();
    paths.sort();
    for path in paths {
        if path.is_dir() {
            scan(&path, sources);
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

// `$CXX`, which may carry arguments of its own (`ccache g++`), else `c++`.
fn compiler() -> (OsString, Vec<OsString>) {
    match env::var("CXX") {
        Ok(cxx) if !cxx.trim().is_empty() => {
            let mut words = cxx.split_whitespace().map(OsString::from);
            let program = words.next().unwrap();
            (program, words.collect())
        }
        _ => (OsString::from("c++"), Vec::new()),
    }
}

fn check_compiler(cxx: &OsString) {
    let probe = Command::new(cxx).arg("--version").stdout(Stdio::null()).stderr(Stdio::null()).status();
    if let Err(e) = probe {
        if e.kind() == io::ErrorKind::NotFound {
            fail(&format!(
                "error: kestrel needs a C++17 compiler to build, and `{}` was not found: install one (g++ or clang++) or set CXX to its path",
                cxx.to_string_lossy()
            ));
        }
        fail(&format!("error: kestrel cannot run the C++ compiler `{}` (set CXX): {}", cxx.to_string_lossy(), e));
    }
}

// The C++ standard library to link: `KESTREL_CXX_STDLIB` when set, libc++ on
// the platforms whose compiler uses it or when CXXFLAGS asks for it, else
// libstdc++.
fn cxx_stdlib() -> String {
    if let Ok(lib) = env::var("KESTREL_CXX_STDLIB") {
        if !lib.is_empty() {
            return lib;
        }
    }
    let os = env::var("CARGO_CFG_TARGET_OS").unwrap_or_default();
    let flags = env::var("CXXFLAGS").unwrap_or_default();
    let libcxx = matches!(os.as_str(), "macos" | "ios" | "freebsd" | "openbsd")
        || flags.split_whitespace().any(|f| f == "-stdlib=libc++");
    if libcxx { "c++".to_string() } else { "stdc++".to_string() }
}

// The members of a unity unit that its compiler diagnostics put an error
// in: the member the error's file is, or the member through which the file
// was included ("In file included from ...unity-K.cpp:LINE"; line 2 of a
// unity file includes its first member).
fn blamed_members(stderr: &str, unit: &Unit) -> Vec<PathBuf> {
    let unity = format!("{}:", unit.source.display());
    let mut current: Option<usize> = None;
    let mut blamed: Vec<PathBuf> = Vec::new();
    for line in stderr.lines() {
        if let Some(at) = line.find(&unity) {
            let digits: String = line[at + unity.len()..].chars().take_while(|c| c.is_ascii_digit()).collect();
            if let Ok(n) = digits.parse::<usize>() {
                current = n.checked_sub(2);
            }
            continue;
        }
        if !line.contains(" error: ") && !line.contains(" fatal error: ") {
            continue;
        }
        let direct = unit.members.iter().position(|m| line.starts_with(&format!("{}:", m.display())));
        if let Some(i) = direct.or(current) {
            if let Some(m) = unit.members.get(i) {
                if !blamed.contains(m) {
                    blamed.push(m.clone());
                }
            }
        }
    }
    blamed
}

// One compiler run: a source file, or a generated file including several.
struct Unit {
    source: PathBuf,
    object: PathBuf,
    depfile: PathBuf,
    members: Vec<PathBuf>,
}

impl Unit {
    fn single(src_dir: &Path, obj_dir: &Path, source: &Path) -> Unit {
        let rel = source.strip_prefix(src_dir).unwrap_or(source);
        let name: String =
            rel.to_string_lossy().chars().map(|c| if c == '/' || c == '\\' { '_' } else { c }).collect();
        Unit {
            source: source.to_path_buf(),
            object: obj_dir.join(format!("{}.o", name)),
            depfile: obj_dir.join(format!("{}.d", name)),
            members: vec![source.to_path_buf()],
        }
    }

    // Writes the file only when its text changes, so its time stamp keeps
    // the objects of an unchanged chunk up to date.
    fn unity(obj_dir: &Path, k: usize, members: Vec<PathBuf>) -> Unit {
        let source = obj_dir.join(format!("unity-{}.cpp", k));
        let mut text = String::from("// Generated by build.rs: several C++ files compiled as one unit.\n");
        for m in &members {
            text.push_str(&format!("#include \"{}\"\n", m.display()));
        }
        if fs::read_to_string(&source).map(|old| old != text).unwrap_or(true) {
            fs::write(&source, &text).unwrap_or_else(|e| fail(&format!("kestrel: cannot write {}: {}", source.display(), e)));
        }
        Unit {
            object: obj_dir.join(format!("unity-{}.o", k)),
            depfile: obj_dir.join(format!("unity-{}.d", k)),
            source,
            members,
        }
    }
}

// Splits the sources into at most `n` groups of about equal compile cost,
// the costliest group first: each file, costliest first, goes to the group
// with the least cost so far. Parsing the headers once per group instead of
// once per file is most of a cold build's time saved. Files keep their
// file-local helpers in namespaces of their own, so any of them can share a
// unit; one that does not compile with the others is split off after the
// first try (see `main`).
fn chunk(sources: &[PathBuf], n: usize) -> Vec<Vec<PathBuf>> {
    let n = n.max(1).min(sources.len());
    let mut weighed: Vec<(u64, &PathBuf)> =
        sources.iter().map(|s| (compile_cost(&fs::read(s).unwrap_or_default()), s)).collect();
    weighed.sort_by(|a, b| b.0.cmp(&a.0).then_with(|| a.1.cmp(b.1)));
    let mut groups: Vec<(u64, Vec<PathBuf>)> = (0..n).map(|_| (0, Vec::new())).collect();
    for (cost, source) in weighed {
        if let Some(g) = groups.iter_mut().min_by_key(|g| g.0) {
            g.0 += cost;
            g.1.push(source.clone());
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
// returns the index and diagnostics of every unit that failed.
fn compile_all(cxx: &OsString, flags: &[OsString], units: &[Unit], todo: &[usize], workers: usize) -> Vec<(usize, String)> {
    if todo.is_empty() {
        return Vec::new();
    }
    let queue = Arc::new(Mutex::new(todo.iter().copied().collect::<VecDeque<usize>>()));
    let failures: Arc<Mutex<Vec<(usize, String)>>> = Arc::new(Mutex::new(Vec::new()));
    // A unity unit stops at its first error: it is then retried in parts,
    // and the rest of its diagnostics would only cost time.
    let commands: Arc<Vec<(PathBuf, PathBuf, PathBuf, bool)>> = Arc::new(
        units.iter().map(|u| (u.source.clone(), u.object.clone(), u.depfile.clone(), u.members.first().map_or(false, |m| m != &u.source))).collect(),
    );
    let mut handles = Vec::new();
    for _ in 0..workers.min(todo.len()) {
        let queue = Arc::clone(&queue);
        let failures = Arc::clone(&failures);
        let commands = Arc::clone(&commands);
        let cxx = cxx.clone();
        let flags = flags.to_vec();
        handles.push(thread::spawn(move || loop {
            let i = match queue.lock().unwrap().pop_front() {
                Some(i) => i,
                None => return,
            };
            let (source, object, depfile, unity) = &commands[i];
            let output = Command::new(&cxx)
                .args(&flags)
                .args(if *unity { &["-Wfatal-errors"][..] } else { &[][..] })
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
                    text.push_str(&format!("kestrel: failed to compile {}", source.display()));
                    failures.lock().unwrap().push((i, text));
                }
                Err(e) => failures.lock().unwrap().push((
                    i,
                    format!("kestrel: cannot run `{}` on {}: {}", cxx.to_string_lossy(), source.display(), e),
                )),
            }
        }));
    }
    for handle in handles {
        let _ = handle.join();
    }
    let mut failures = std::mem::take(&mut *failures.lock().unwrap());
    failures.sort_by_key(|f| f.0);
    failures
}

fn fail(message: &str) -> ! {
    eprintln!("{}", message);
    process::exit(1);
}
