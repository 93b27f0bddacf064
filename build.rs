// Builds the C++ core of kestrel (every `.cpp` file under `src/`) into one
// static library and links it into the proc-macro crate. How, and with which
// compiler, flags and settings: build_cxx.rs, which kestrel-expand's build
// script shares.

mod build_cxx;

fn main() {
    build_cxx::build(&build_cxx::Library {
        name: "kestrel_core",
        source_dirs: &["src"],
        include_dirs: &["src"],
        leave_out: &[],
    });
}
