// Compiles C++ sources into one static library and links it into the
// package whose build script includes this file: the proc-macro crate
// (build.rs, the core under src/) and kestrel-expand (tools/build.rs, the
// core and the tool). `build` takes what differs between the two.
//
// Every `.cpp` file under the source directories is compiled with the
// host's C++ compiler (build_cxx/toolchain.rs: which one, in which option
// dialect, with which flags and archiver). The files are grouped into one
// generated unity file per cargo job, compiled in parallel: most of the
// core's compile time is spent parsing the same headers, which a unity file
// parses once (`KESTREL_UNITY=0` compiles file by file). Any two files may
// share a unit, so file-local names must not clash; CI builds both
// packages as one unit and file by file to keep it so. Objects are kept in
// OUT_DIR with their dependency files; a rerun recompiles only the objects
// whose sources or headers changed, or all of them when the compiler or
// the flags changed.
//
// Nothing reaches the user as a bare failure: before the first compile the
// compiler is probed once with a tiny C++17 program, compiled and archived
// with the flags the units get, and the archive is checked to define the
// functions the package's Rust side declares `extern "C"`, which rustc
// would otherwise fail to find only when it loads the macro (E0463). A
// failure ends the script's stderr with which compiler ran, where it came
// from, the compiler's first lines and what to do (build_cxx/report.rs).
//
// No registry crate is used, and the code sticks to APIs stable in Rust 1.63.

#[path = "build_cxx/archive.rs"]
mod archive;
#[path = "build_cxx/compile.rs"]
mod compile;
#[path = "build_cxx/probe.rs"]
mod probe;
#[path = "build_cxx/report.rs"]
mod report;
#[path = "build_cxx/settings.rs"]
mod settings;
#[path = "build_cxx/sources.rs"]
mod sources;
#[path = "build_cxx/toolchain.rs"]
mod toolchain;

use std::env;
use std::fs;
use std::path::{Path, PathBuf};

use report::fail;
use settings::package;
use toolchain::Toolchain;

// The optimisation levels of the core; the host's CXXFLAGS come after them
// and may override them. The files the expansion spends its time in
// (HOT_SOURCES: the wire format, the token cursor, the printer, the path and
// expression parsers, the arena, the keyword test) are compiled at
// OPT_LEVEL, -O1: above it the core is no longer what the expansion waits
// for, so -O2 costs compile time and buys nothing that shows, and below it
// these files run much slower, -Og leaving their small inline functions
// (token and text accessors, the cursor's peeks) as calls. Every other file
// runs a few times per call or less and is compiled at COLD_LEVEL, -Og,
// which skips most of -O1's passes and compiles in about two thirds of the
// time, for a small cost to the expansion. cl has no -Og: there both are
// `/O1`. Every user pays the cold build once per target directory, and
// every CI run pays it again. CONTRIBUTING.md has the measurements behind
// the choice (`benches/e2e/run.sh` prints them side by side).
const OPT_LEVEL: &str = "-O1";
const COLD_LEVEL: &str = "-Og";

// The core's files compiled at OPT_LEVEL, relative to the core's source
// directory. A library that has one of them must have all of them, so that
// a renamed file does not drop to COLD_LEVEL unnoticed.
const HOT_SOURCES: &[&str] = &[
    "bridge/wire.cpp",
    "syntax/cursor.cpp",
    "syntax/printer.cpp",
    "syntax/path.cpp",
    "syntax/expr_parse.cpp",
    "syntax/attr.cpp",
    "syntax/keywords.cpp",
    "base/arena.cpp",
];

// What one package builds. Directories and files are relative to the
// package's directory (CARGO_MANIFEST_DIR) and may start with `..`.
pub struct Library<'a> {
    // The library's name: `lib<name>.a` (`<name>.lib` for MSVC), linked as
    // `static=<name>`.
    pub name: &'a str,
    // Searched for `.cpp` files, subdirectories included.
    pub source_dirs: &'a [&'a str],
    // Passed as `-I`, in this order.
    pub include_dirs: &'a [&'a str],
    // Sources under `source_dirs` that are not part of the library.
    pub leave_out: &'a [&'a str],
    // The Rust file whose `extern "C"` blocks declare the functions the
    // library must define: the archive is checked for each of them.
    pub rust_side: &'a str,
}

pub fn build(lib: &Library) {
    let manifest_dir = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("CARGO_MANIFEST_DIR"));
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR"));
    let resolve = |rel: &str| settings::package_path(&manifest_dir, rel);
    println!("cargo:rerun-if-changed=build.rs");
    settings::rerun_if_settings_change();

    let toolchain = Toolchain::from_env();
    let include_dirs: Vec<PathBuf> = lib.include_dirs.iter().map(|d| resolve(d)).collect();
    let flags = compile::Flags {
        hot: toolchain.flags(OPT_LEVEL, &include_dirs),
        cold: toolchain.flags(COLD_LEVEL, &include_dirs),
    };
    for (undo, flag) in toolchain.neutralise() {
        println!(
            "cargo:warning={} builds its C++ core with {} after the user's {}: the macro runs inside rustc, which \
             could not load it otherwise",
            package(),
            undo,
            flag
        );
    }
    let obj_dir = out_dir.join("kestrel-obj");
    create_dir(&obj_dir);
    let stamp = compile::Stamp::new(&obj_dir, &toolchain, &flags);
    let rust_side = resolve(lib.rust_side);
    println!("cargo:rerun-if-changed={}", rust_side.display());
    let entry_points = archive::declared_entry_points(&rust_side);
    if stamp.changed() {
        probe::run(&toolchain, &flags.hot, &obj_dir.join("probe"));
    }

    let found = sources::collect(&manifest_dir, lib.source_dirs, lib.leave_out, HOT_SOURCES);
    let units = sources::plan_units(&obj_dir, &found, settings::jobs_allowed(), settings::unity(), &toolchain);
    compile::compile_stale(&toolchain, &flags, &obj_dir, &units, &found.headers, stamp.changed());
    stamp.write();

    let archive_path = out_dir.join(toolchain.archive_file_name(lib.name));
    let objects: Vec<&Path> = units.iter().map(|u| u.object.as_path()).collect();
    archive::create(&toolchain, &archive_path, &objects);
    archive::check_defines(&toolchain, &flags.hot, &archive_path, &entry_points, lib.rust_side);
    archive::check_internal(&toolchain, &archive_path, lib.leave_out);

    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static={}", lib.name);
    if let Some(stdlib) = toolchain.stdlib() {
        println!("cargo:rustc-link-lib=dylib={}", stdlib);
    }
}

fn create_dir(dir: &Path) {
    fs::create_dir_all(dir).unwrap_or_else(|e| fail(&format!("{}: cannot create {}: {}", package(), dir.display(), e)));
}
