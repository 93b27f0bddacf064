//! kestrel-expand as a cargo binary: the command line is handed to the C++
//! tool (tools/cli.cpp), which prints through C stdio and returns the exit
//! status.

use std::ffi::{CString, OsString};
use std::os::raw::{c_char, c_int};

extern "C" {
    // tools/cli.hpp: argv[1..argc) are the arguments; it throws nothing.
    fn kestrel_expand_main(argc: c_int, argv: *const *const c_char) -> c_int;
}

#[cfg(unix)]
fn bytes(arg: OsString) -> Vec<u8> {
    use std::os::unix::ffi::OsStringExt;
    arg.into_vec()
}

#[cfg(not(unix))]
fn bytes(arg: OsString) -> Vec<u8> {
    arg.to_string_lossy().into_owned().into_bytes()
}

fn main() {
    // An argument cannot hold a NUL byte on the platforms that pass C
    // strings; elsewhere such an argument is cut at the NUL.
    let args: Vec<CString> = std::env::args_os()
        .map(|arg| {
            let mut b = bytes(arg);
            if let Some(nul) = b.iter().position(|&c| c == 0) {
                b.truncate(nul);
            }
            CString::new(b).expect("no NUL byte is left")
        })
        .collect();
    let mut argv: Vec<*const c_char> = args.iter().map(|a| a.as_ptr()).collect();
    argv.push(std::ptr::null());
    // SAFETY: argv holds args.len() valid C strings, which outlive the
    // call, and a terminating null pointer.
    let status = unsafe { kestrel_expand_main(args.len() as c_int, argv.as_ptr()) };
    // `exit` flushes C stdio too, and runs no Rust destructors that matter.
    std::process::exit(status);
}
