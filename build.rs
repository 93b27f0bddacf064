// Builds the C++ core of kestrel (the `.cpp` files under `src/`) into one
// static library and links it into the proc-macro crate. How, and with which
// compiler, flags and settings: build_cxx.rs, which kestrel-expand's build
// script shares.

mod build_cxx;

fn main() {
    build_cxx::build(&build_cxx::Library {
        name: "kestrel_core",
        source_dirs: &["src"],
        include_dirs: &["src"],
        // The macro gets its tokens from the compiler and never reads Rust
        // as text: the lexer with its Unicode tables and source map, the
        // printing of tokens as text, and the template quoter serve the
        // unit tests, the fuzzers and kestrel-expand, which build them; so
        // do the C++ mirror of the Rust half of the wire format, the call
        // that throws its errors, the token count and the re-parse of an
        // impl function written with `;`.
        // Leaving them out spares every user's cold build their compile
        // time. A file listed here that the macro comes to need leaves a
        // symbol undefined: rustc then cannot load the macro (E0463, "can't
        // find crate") in any crate that uses it, the tests here first.
        leave_out: &[
            "src/token/lexer.cpp",
            "src/token/source_map.cpp",
            "src/token/unicode.cpp",
            "src/token/unicode_tables.cpp",
            "src/token/print.cpp",
            "src/rewrite/quote.cpp",
            "src/bridge/wire_peer.cpp",
            "src/bridge/expand_call.cpp",
            "src/token/count.cpp",
            "src/rewrite/verbatim_parse.cpp",
            "src/syntax/clone.cpp", // the structural clone: no rewrite copies a subtree
        ],
        rust_side: "src/lib.rs",
    });
}
