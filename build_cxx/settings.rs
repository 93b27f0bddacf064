// What the build reads from its environment: the package's name, paths
// below the package, the host's settings and cargo's job count.

use std::env;
use std::path::{Component, Path, PathBuf};
use std::thread;

// The name messages start with: `kestrel` or `kestrel-expand`.
pub fn package() -> String {
    env::var("CARGO_PKG_NAME").unwrap_or_else(|_| "kestrel".to_string())
}

// `rel` under the package's directory, with `.` and `..` taken away, so
// that paths in flags and messages read `/repo/src`, not `/repo/tools/../src`.
pub fn package_path(manifest_dir: &Path, rel: &str) -> PathBuf {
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

pub fn rerun_if_settings_change() {
    for var in &["CXX", "CXXFLAGS", "AR"] {
        for name in host_var_names(var) {
            println!("cargo:rerun-if-env-changed={}", name);
        }
    }
    for var in &["KESTREL_CXX_STDLIB", "KESTREL_UNITY"] {
        println!("cargo:rerun-if-env-changed={}", var);
    }
}

// The names under which a tool's setting is looked up, in order. The code
// runs on the host (the macro inside the compiler, the viewer as a host
// tool), so the host's setting comes first: when cross-compiling, a plain
// `CXX` or `CXXFLAGS` is usually the target's. `NAME_<host>` is also tried
// with `-` replaced by `_`, since not every shell can set a name with `-` in
// it.
pub fn host_var_names(name: &str) -> Vec<String> {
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

// The first of `host_var_names(name)` that is set, with its value. A blank
// value counts: `CXXFLAGS_<host>=` keeps a plain CXXFLAGS off the host.
pub fn host_var(name: &str) -> Option<(String, String)> {
    host_var_names(name).into_iter().find_map(|n| env::var(&n).ok().map(|v| (n, v)))
}

// Both packages run on the host, and cargo builds their build scripts for
// it, so the target cargo describes here is the host.
pub fn host_cfg(key: &str) -> String {
    env::var(format!("CARGO_CFG_TARGET_{}", key)).unwrap_or_default()
}

pub fn jobs_allowed() -> usize {
    env::var("NUM_JOBS")
        .ok()
        .and_then(|n| n.parse::<usize>().ok())
        .or_else(|| thread::available_parallelism().ok().map(|n| n.get()))
        .unwrap_or(1)
        .max(1)
}

pub fn unity() -> bool {
    env::var("KESTREL_UNITY").map(|v| v != "0").unwrap_or(true)
}
