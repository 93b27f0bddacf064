// Compiles kestrel's C++ core (../src) and the kestrel-expand tool (the
// .cpp files here, but main.cpp) into one static library for main.rs.
//
// `$CXX` (default `c++`) with `-std=c++17 -O2`, then `$CXXFLAGS`; the files
// are compiled in parallel, one cargo job each, and a rerun recompiles only
// the objects whose source or headers changed (from the compiler's
// dependency files), or all when the compiler or flags changed. The C++
// standard library linked is libstdc++, or libc++ on macOS and the BSDs or
// with `-stdlib=libc++` in CXXFLAGS; `KESTREL_CXX_STDLIB` names another.
//
// No registry crate, and APIs stable in Rust 1.63 only.

use std::env;
use std::ffi::OsString;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{self, Command};
use std::sync::{Arc, Mutex};
use std::thread;

fn main() {
    let tools = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("CARGO_MANIFEST_DIR"));
    let core = tools.parent().expect("tools/ lies in the repository").join("src");
    let out = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR"));

    println!("cargo:rerun-if-changed=build.rs");
    for var in &["CXX", "CXXFLAGS", "AR", "KESTREL_CXX_STDLIB"] {
        println!("cargo:rerun-if-env-changed={}", var);
    }
    let mut sources = Vec::new();
    scan(&core, &mut sources);
    if sources.is_empty() {
        fail(&format!("kestrel-expand: no C++ sources under {}", core.display()));
    }
    scan(&tools, &mut sources);
    // CMake's entry point; main.rs is this build's.
    sources.retain(|s| s != &tools.join("main.cpp"));

    let (cxx, mut flags) = compiler();
    for f in &["-std=c++17", "-O2", "-fPIC", "-DNDEBUG"] {
        flags.push(OsString::from(f));
    }
    for dir in &[&core, &tools] {
        let mut include = OsString::from("-I");
        include.push(dir.as_os_str());
        flags.push(include);
    }
    if let Ok(extra) = env::var("CXXFLAGS") {
        flags.extend(extra.split_whitespace().map(OsString::from));
    }

    let obj_dir = out.join("obj");
    fs::create_dir_all(&obj_dir).unwrap_or_else(|e| fail(&format!("cannot create {}: {}", obj_dir.display(), e)));
    let stamp = format!("{:?} {:?}", cxx, flags);
    let stamp_path = obj_dir.join("flags");
    let flags_changed = fs::read_to_string(&stamp_path).map(|s| s != stamp).unwrap_or(true);

    let root = core.parent().unwrap_or(&core).to_path_buf();
    let units: Vec<(PathBuf, PathBuf, PathBuf)> = sources
        .iter()
        .map(|s| {
            let rel = s.strip_prefix(&root).unwrap_or(s).to_string_lossy().replace(|c| c == '/' || c == '\\', "_");
            (s.clone(), obj_dir.join(format!("{}.o", rel)), obj_dir.join(format!("{}.d", rel)))
        })
        .collect();
    let stale: Vec<usize> = (0..units.len()).filter(|&i| flags_changed || !up_to_date(&units[i].1, &units[i].2)).collect();
    let errors = compile_all(&cxx, &flags, &units, stale);
    if !errors.is_empty() {
        fail(&errors.join("\n"));
    }
    fs::write(&stamp_path, &stamp).unwrap_or_else(|e| fail(&format!("cannot write {}: {}", stamp_path.display(), e)));

    let archive = out.join("libkestrel_expand.a");
    let _ = fs::remove_file(&archive);
    let ar = env::var_os("AR").unwrap_or_else(|| OsString::from("ar"));
    match Command::new(&ar).arg("crs").arg(&archive).args(units.iter().map(|u| &u.1)).status() {
        Ok(s) if s.success() => {}
        Ok(s) => fail(&format!("`{}` failed ({}) creating {}", ar.to_string_lossy(), s, archive.display())),
        Err(e) => fail(&format!("cannot run `{}` (set AR to the archiver): {}", ar.to_string_lossy(), e)),
    }
    println!("cargo:rustc-link-search=native={}", out.display());
    println!("cargo:rustc-link-lib=static=kestrel_expand");
    println!("cargo:rustc-link-lib=dylib={}", cxx_stdlib());
}

// Adds the .cpp files under `dir` to `sources` and has cargo rerun this
// script when any C++ file or directory there changes.
fn scan(dir: &Path, sources: &mut Vec<PathBuf>) {
    println!("cargo:rerun-if-changed={}", dir.display());
    let mut paths: Vec<PathBuf> = match fs::read_dir(dir) {
        Ok(entries) => entries.filter_map(|e| e.ok().map(|e| e.path())).collect(),
        Err(e) => fail(&format!("cannot read {}: {}", dir.display(), e)),
    };
    paths.sort();
    for path in paths {
        if path.is_dir() {
            // tools/ holds no C++ below it; cargo's own output may.
            if dir.join("Cargo.toml").exists() {
                continue;
            }
            scan(&path, sources);
            continue;
        }
        match path.extension().and_then(|e| e.to_str()) {
            Some("cpp") => {
                println!("cargo:rerun-if-changed={}", path.display());
                sources.push(path);
            }
            Some("hpp") | Some("h") | Some("def") | Some("inc") => {
                println!("cargo:rerun-if-changed={}", path.display())
            }
            _ => {}
        }
    }
}

// `$CXX`, which may carry arguments of its own (`ccache g++`), else `c++`.
fn compiler() -> (OsString, Vec<OsString>) {
    match env::var("CXX") {
        Ok(cxx) if !cxx.trim().is_empty() => {
            let mut words = cxx.split_whitespace().map(OsString::from);
            let program = words.next().unwrap_or_else(|| OsString::from("c++"));
            (program, words.collect())
        }
        _ => (OsString::from("c++"), Vec::new()),
    }
}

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
    if libcxx {
        "c++".to_string()
    } else {
        "stdc++".to_string()
    }
}

// An object is up to date when it is newer than every file its dependency
// file lists (`obj.o: a.cpp b.hpp \`, spaces in names as `\ `).
fn up_to_date(object: &Path, depfile: &Path) -> bool {
    let built = match fs::metadata(object).and_then(|m| m.modified()) {
        Ok(t) => t,
        Err(_) => return false,
    };
    let text = match fs::read_to_string(depfile) {
        Ok(t) => t,
        Err(_) => return false,
    };
    let body = match text.find(": ") {
        Some(i) => text[i + 2..].replace("\\\n", " ").replace("\\ ", "\u{0}"),
        None => return false,
    };
    let deps: Vec<PathBuf> = body.split_whitespace().map(|w| PathBuf::from(w.replace('\u{0}', " "))).collect();
    !deps.is_empty()
        && deps.iter().all(|d| fs::metadata(d).and_then(|m| m.modified()).map(|t| t <= built).unwrap_or(false))
}

// Compiles the units at `todo` on up to NUM_JOBS threads; returns the
// diagnostics of the ones that failed.
fn compile_all(cxx: &OsString, flags: &[OsString], units: &[(PathBuf, PathBuf, PathBuf)], todo: Vec<usize>) -> Vec<String> {
    let workers = env::var("NUM_JOBS").ok().and_then(|n| n.parse::<usize>().ok()).unwrap_or(1).max(1);
    let queue = Arc::new(Mutex::new(todo));
    let errors = Arc::new(Mutex::new(Vec::new()));
    let units = Arc::new(units.to_vec());
    let mut handles = Vec::new();
    for _ in 0..workers {
        let (queue, errors, units) = (Arc::clone(&queue), Arc::clone(&errors), Arc::clone(&units));
        let (cxx, flags) = (cxx.clone(), flags.to_vec());
        handles.push(thread::spawn(move || loop {
            let next = queue.lock().unwrap().pop();
            let i = match next {
                Some(i) => i,
                None => return,
            };
            let (source, object, depfile) = &units[i];
            let run = Command::new(&cxx)
                .args(&flags)
                .arg("-MMD")
                .arg("-MF")
                .arg(depfile)
                .arg("-c")
                .arg(source)
                .arg("-o")
                .arg(object)
                .output();
            match run {
                Ok(out) if out.status.success() => {}
                Ok(out) => {
                    let _ = fs::remove_file(object);
                    errors.lock().unwrap().push(format!(
                        "{}kestrel-expand: failed to compile {}",
                        String::from_utf8_lossy(&out.stderr),
                        source.display()
                    ));
                }
                Err(e) => errors.lock().unwrap().push(format!(
                    "kestrel-expand needs a C++17 compiler: cannot run `{}` (install g++ or clang++, or set CXX): {}",
                    cxx.to_string_lossy(),
                    e
                )),
            }
        }));
    }
    for handle in handles {
        let _ = handle.join();
    }
    let mut errors = std::mem::take(&mut *errors.lock().unwrap());
    errors.sort();
    errors.dedup();
    errors
}

fn fail(message: &str) -> ! {
    eprintln!("{}", message);
    process::exit(1);
}
