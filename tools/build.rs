// Builds kestrel's C++ core (../src) and the kestrel-expand tool (the .cpp
// files here) into one static library for main.rs, the way the crate's own
// build script builds the core: ../build_cxx.rs.

#[path = "../build_cxx.rs"]
mod build_cxx;

fn main() {
    build_cxx::build(&build_cxx::Library {
        name: "kestrel_expand",
        source_dirs: &["../src", "."],
        include_dirs: &["../src", "."],
        // CMake's entry point; main.rs is this build's.
        leave_out: &["main.cpp"],
        rust_side: "main.rs",
    });
}
