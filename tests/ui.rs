// Compile-fail cases: rustc compiles every `tests/ui/NAME.rs` against the
// freshly built macro and its stderr, with the case directory replaced by
// `$DIR`, must equal `tests/ui/NAME.stderr`. A case without a `.stderr`
// file must compile with no output at all; one whose `.stderr` holds an
// error must fail to compile. `KESTREL_UPDATE=1` rewrites the `.stderr`
// files from what rustc printed (review the diff before committing).
//
// A case is compiled as edition 2021 unless its first line names another,
// `// edition:2015`.
//
// The macro library is the one `cargo build` reports for this package, or
// the file named by `KESTREL_MACRO_LIB`; rustc is `$RUSTC` or `rustc`.
//
// The `.stderr` files hold what the rustc named in `tests/ui/RUSTC_VERSION`
// prints. Under another version, whose wording and notes differ, only the
// error headlines and their `-->` locations are compared.
//
// A case named `twin_NAME.rs` writes its attribute as
// `#[cfg_attr(kestrel, kestrel::kestrel)]` and is compiled twice: with
// `--cfg kestrel`, which is the run compared with its `.stderr`, and
// without, as native `async fn`. Both runs must report the same
// diagnostics, word for word and at the same places, in any order.

use std::env;
use std::ffi::OsString;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;

#[path = "common/macro_lib.rs"]
mod macro_lib;
use macro_lib::macro_lib;

#[test]
fn ui() {
    let manifest = PathBuf::from(env!("CARGO_MANIFEST_DIR"));
    let dir = manifest.join("tests").join("ui");
    let update = env::var("KESTREL_UPDATE").map(|v| v == "1").unwrap_or(false);
    let lib = macro_lib(&manifest);
    let deps = lib.parent().expect("the macro library lives in a directory").to_path_buf();
    let out = PathBuf::from(env!("CARGO_TARGET_TMPDIR")).join("ui");
    fs::create_dir_all(out.join("native")).unwrap();

    let mut cases: Vec<PathBuf> = fs::read_dir(&dir)
        .unwrap_or_else(|e| panic!("cannot read {}: {}", dir.display(), e))
        .map(|e| e.unwrap().path())
        .filter(|p| p.extension().map_or(false, |e| e == "rs"))
        .collect();
    cases.sort();
    // With no case found the harness itself is broken, not the macro.
    assert!(!cases.is_empty(), "no cases in {}", dir.display());

    // rustc runs once per case, several at a time; results are reported in
    // the cases' order.
    let version = rustc_version();
    let version_path = dir.join("RUSTC_VERSION");
    let recorded = fs::read_to_string(&version_path).unwrap_or_default().trim().to_string();
    let exact = update || recorded == version;
    if update {
        fs::write(&version_path, format!("{}\n", version)).unwrap();
    } else if !exact {
        eprintln!("ui: rustc {} is not {}: comparing error lines and locations only", version, recorded);
    }
    let runs = compile_all(&cases, &lib, &deps, &out);
    let mut failures = Vec::new();
    for (case, run) in cases.iter().zip(runs) {
        let name = case.file_stem().unwrap().to_string_lossy().into_owned();
        let actual = normalize(&run.stderr, &dir);
        if let Some(native) = &run.native {
            let native_stderr = normalize(&native.stderr, &dir);
            if native.success != run.success || diagnostics(&native_stderr) != diagnostics(&actual) {
                failures.push(format!(
                    "{}: the macro's diagnostics differ from native async fn's\n{}",
                    name,
                    diff(&diagnostics(&native_stderr).join("\n"), &diagnostics(&actual).join("\n"))
                ));
            }
        }
        let expected_path = dir.join(format!("{}.stderr", name));
        if update {
            if actual.is_empty() {
                let _ = fs::remove_file(&expected_path);
            } else {
                fs::write(&expected_path, &actual).unwrap();
            }
            continue;
        }
        let expected = fs::read_to_string(&expected_path).unwrap_or_default();
        let must_fail = expected.lines().any(|l| l.starts_with("error"));
        if run.success == must_fail {
            failures.push(format!(
                "{}: rustc {} but the case expects it to {}\n{}",
                name,
                if run.success { "compiled it" } else { "rejected it" },
                if must_fail { "fail" } else { "compile" },
                actual
            ));
        } else if exact && actual != expected {
            failures.push(format!("{}: stderr differs\n{}", name, diff(&expected, &actual)));
        } else if !exact && headlines(&actual) != headlines(&expected) {
            failures.push(format!("{}: errors differ\n{}", name, diff(&headlines(&expected), &headlines(&actual))));
        }
    }
    if !failures.is_empty() {
        panic!(
            "{} of {} ui cases failed (KESTREL_UPDATE=1 rewrites the .stderr files):\n\n{}",
            failures.len(),
            cases.len(),
            failures.join("\n")
        );
    }
}

struct Run {
    success: bool,
    stderr: String,
    // A twin case's run without the macro.
    native: Option<Box<Run>>,
}

fn compile_all(cases: &[PathBuf], lib: &Path, deps: &Path, out: &Path) -> Vec<Run> {
    let workers = std::thread::available_parallelism().map(|n| n.get()).unwrap_or(2).min(8).min(cases.len());
    let next = std::sync::atomic::AtomicUsize::new(0);
    let results: std::sync::Mutex<Vec<Option<Run>>> = std::sync::Mutex::new((0..cases.len()).map(|_| None).collect());
    std::thread::scope(|scope| {
        for _ in 0..workers {
            scope.spawn(|| loop {
                let i = next.fetch_add(1, std::sync::atomic::Ordering::SeqCst);
                if i >= cases.len() {
                    return;
                }
                let name = cases[i].file_stem().unwrap().to_string_lossy().into_owned();
                let mut run = compile(&cases[i], &name, lib, deps, out, false);
                if name.starts_with("twin_") {
                    run.native = Some(Box::new(compile(&cases[i], &name, lib, deps, out, true)));
                }
                results.lock().unwrap()[i] = Some(run);
            });
        }
    });
    results.into_inner().unwrap().into_iter().map(|r| r.expect("every case ran")).collect()
}

// `rustc 1.95.0 (59807616e 2026-04-14)` as `1.95`.
fn rustc_version() -> String {
    let rustc = env::var_os("RUSTC").unwrap_or_else(|| OsString::from("rustc"));
    let output = Command::new(&rustc).arg("--version").output().unwrap_or_else(|e| panic!("cannot run {:?}: {}", rustc, e));
    let text = String::from_utf8_lossy(&output.stdout);
    let number = text.split_whitespace().nth(1).unwrap_or("");
    number.split('.').take(2).collect::<Vec<_>>().join(".")
}

// The lines that say what is wrong and where: each error headline and the
// first location after it.
fn headlines(stderr: &str) -> String {
    let mut out = String::new();
    let mut want_location = false;
    for line in stderr.lines() {
        if line.starts_with("error") {
            out.push_str(line);
            out.push('\n');
            want_location = true;
        } else if want_location && line.trim_start().starts_with("--> ") {
            out.push_str(line);
            out.push('\n');
            want_location = false;
        }
    }
    out
}

// With `native`, a twin case without `--cfg kestrel`, into its own
// directory so that the two runs of one case do not share an output file.
fn compile(case: &Path, name: &str, lib: &Path, deps: &Path, out: &Path, native: bool) -> Run {
    let rustc = env::var_os("RUSTC").unwrap_or_else(|| OsString::from("rustc"));
    let mut extern_arg = OsString::from("kestrel=");
    extern_arg.push(lib);
    let mut deps_arg = OsString::from("dependency=");
    deps_arg.push(deps);
    let output = Command::new(&rustc)
        .args(["--edition", &edition(case)])
        .args(["--crate-type", "lib", "--emit", "metadata", "--color", "never"])
        .arg("--crate-name")
        .arg(name.replace('-', "_"))
        .args(if name.starts_with("twin_") && !native { &["--cfg", "kestrel"][..] } else { &[] })
        .arg("--out-dir")
        .arg(if native { out.join("native") } else { out.to_path_buf() })
        .arg("--extern")
        .arg(extern_arg)
        .arg("-L")
        .arg(deps_arg)
        .arg(case)
        .env_remove("RUSTFLAGS")
        .output()
        .unwrap_or_else(|e| panic!("cannot run {:?}: {}", rustc, e));
    Run { success: output.status.success(), stderr: String::from_utf8_lossy(&output.stderr).into_owned(), native: None }
}

// The diagnostics of a stderr, each with its notes and snippets (they are
// separated by blank lines), sorted, without the closing count.
fn diagnostics(stderr: &str) -> Vec<String> {
    let mut out: Vec<String> = stderr
        .split("\n\n")
        .map(|d| d.trim().to_string())
        .filter(|d| !d.is_empty())
        .filter(|d| !(d.starts_with("warning: ") && d.ends_with(" emitted")))
        .collect();
    out.sort();
    out
}

// The edition named by a first line `// edition:YEAR`, else 2021.
fn edition(case: &Path) -> String {
    let text = fs::read_to_string(case).unwrap_or_else(|e| panic!("cannot read {}: {}", case.display(), e));
    let first = text.lines().next().unwrap_or("");
    match first.strip_prefix("// edition:") {
        Some(year) => year.trim().to_string(),
        None => "2021".to_string(),
    }
}

// Paths become `$DIR`; the closing "aborting due to ..." line is dropped,
// since its wording changes between compiler versions and the errors above
// it already say everything.
fn normalize(stderr: &str, dir: &Path) -> String {
    let dir = dir.display().to_string();
    let mut out = String::new();
    let mut lines = stderr.lines().peekable();
    while let Some(line) = lines.next() {
        if line.starts_with("error: aborting due to") {
            if lines.peek() == Some(&"") {
                lines.next();
            }
            continue;
        }
        out.push_str(&line.replace(&dir, "$DIR"));
        out.push('\n');
    }
    while out.ends_with("\n\n") {
        out.pop();
    }
    out
}

fn diff(expected: &str, actual: &str) -> String {
    let mut text = String::new();
    let e: Vec<&str> = expected.lines().collect();
    let a: Vec<&str> = actual.lines().collect();
    for i in 0..e.len().max(a.len()) {
        match (e.get(i), a.get(i)) {
            (Some(x), Some(y)) if x == y => text.push_str(&format!("  {}\n", x)),
            (x, y) => {
                if let Some(x) = x {
                    text.push_str(&format!("- {}\n", x));
                }
                if let Some(y) = y {
                    text.push_str(&format!("+ {}\n", y));
                }
            }
        }
    }
    text
}

