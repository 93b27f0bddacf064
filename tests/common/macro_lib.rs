// The proc-macro library of this package as cargo builds it, for the tests
// that run rustc themselves (tests/ui.rs, tests/readme.rs).
use std::env;
use std::ffi::OsString;
use std::path::{Path, PathBuf};
use std::process::Command;

// The proc-macro library of this package, as cargo built it for this
// profile, or the file named by `KESTREL_MACRO_LIB`.
pub fn macro_lib(manifest: &Path) -> PathBuf {
    if let Some(path) = env::var_os("KESTREL_MACRO_LIB") {
        return PathBuf::from(path);
    }
    let cargo = env::var_os("CARGO").unwrap_or_else(|| OsString::from("cargo"));
    let mut cmd = Command::new(&cargo);
    cmd.current_dir(manifest).args(["build", "--offline", "--lib", "--message-format=json"]);
    // The test binary sits in target/<profile>/deps.
    let exe = env::current_exe().unwrap();
    if exe.parent().and_then(|p| p.parent()).and_then(|p| p.file_name()).map_or(false, |n| n == "release") {
        cmd.arg("--release");
    }
    let output = cmd.output().unwrap_or_else(|e| panic!("cannot run {:?}: {}", cargo, e));
    assert!(output.status.success(), "cargo build failed:\n{}", String::from_utf8_lossy(&output.stderr));
    let stdout = String::from_utf8_lossy(&output.stdout);
    for line in stdout.lines() {
        if line.contains("\"reason\":\"compiler-artifact\"") && line.contains("\"proc-macro\"") {
            if let Some(path) = first_filename(line) {
                return PathBuf::from(path);
            }
        }
    }
    panic!("cargo build reported no proc-macro library:\n{}", stdout);
}

// The first entry of `"filenames":["..."]` in one line of cargo's JSON.
fn first_filename(line: &str) -> Option<String> {
    let key = "\"filenames\":[\"";
    let start = line.find(key)? + key.len();
    let mut path = String::new();
    let mut chars = line[start..].chars();
    while let Some(c) = chars.next() {
        match c {
            '"' => return Some(path),
            '\\' => path.push(chars.next()?),
            c => path.push(c),
        }
    }
    None
}
