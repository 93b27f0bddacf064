// The C++ toolchain the library is built with: the compiler command and
// where it came from, the option dialect it speaks, the flags every unit
// gets, the archiver, and the C++ standard library to link.
//
// The compiler is the host's `CXX` (see `settings::host_var`), a command
// that may start with a launcher (`ccache c++`, `sccache clang++`) and
// carry arguments (`clang++ -stdlib=libc++`); without one it is `c++`, or
// `cl` when the host is MSVC. `cl` and `clang-cl` take cl's options
// (`/std:c++17 /O1 /EHsc /c /Fo...`), every other compiler GCC's
// (`-std=c++17 -O1 -fPIC -c -o ...`). MinGW is a GNU toolchain.

use std::env;
use std::ffi::OsString;
use std::path::{Path, PathBuf};

use super::settings::{host_cfg, host_var, host_var_names};

#[derive(Clone, Copy, PartialEq, Debug)]
pub enum Dialect {
    Gnu,
    Msvc,
}

pub struct Toolchain {
    // The command's words: program first, then its own arguments.
    pub command: Vec<String>,
    // The variable the command came from; None for the default.
    pub origin: Option<String>,
    pub dialect: Dialect,
    // The host's CXXFLAGS, split at whitespace, and their variable.
    pub user_flags: Vec<String>,
    pub user_flags_origin: Option<String>,
    // The host links with MSVC's tools: archives are `NAME.lib`, and the
    // C++ runtime comes with the objects.
    pub msvc_host: bool,
}

// Programs that run the compiler named after them.
const LAUNCHERS: &[&str] = &["ccache", "sccache", "distcc", "icecc", "buildcache"];

impl Toolchain {
    pub fn from_env() -> Toolchain {
        let msvc_host = host_cfg("ENV") == "msvc";
        let (command, origin) = match host_var("CXX") {
            Some((var, cxx)) if !cxx.trim().is_empty() => {
                (cxx.split_whitespace().map(str::to_string).collect(), Some(var))
            }
            _ => (vec![if msvc_host { "cl" } else { "c++" }.to_string()], None),
        };
        let (user_flags, user_flags_origin) = match host_var("CXXFLAGS") {
            Some((var, flags)) => (flags.split_whitespace().map(str::to_string).collect(), Some(var)),
            None => (Vec::new(), None),
        };
        let dialect = dialect_of(&compiler_name(&command));
        Toolchain { command, origin, dialect, user_flags, user_flags_origin, msvc_host }
    }

    pub fn program(&self) -> &str {
        &self.command[0]
    }

    // The command as a user would type it, for messages.
    pub fn shown(&self) -> String {
        self.command.join(" ")
    }

    // Where the command came from, for messages.
    pub fn origin_shown(&self) -> String {
        match &self.origin {
            Some(var) => format!("from {}", var),
            None => format!(
                "the default, since none of {} is set",
                host_var_names("CXX").iter().map(|n| format!("`{}`", n)).collect::<Vec<_>>().join(", ")
            ),
        }
    }

    // The compiler the command runs, past any launcher: `g++` for
    // `ccache g++`.
    pub fn compiler(&self) -> String {
        compiler_name(&self.command)
    }

    // Every word the compiler gets before the unit's own: the command's
    // arguments, ours, the include directories, the host's CXXFLAGS, and
    // after those the few flags that keep the macro loadable (`neutralise`).
    pub fn flags(&self, opt_level: &str, include_dirs: &[PathBuf]) -> Vec<OsString> {
        let mut flags: Vec<OsString> = self.command[1..].iter().map(OsString::from).collect();
        let include = match self.dialect {
            Dialect::Gnu => {
                flags.push(OsString::from("-std=c++17"));
                flags.push(OsString::from(opt_level));
                // Every object of a Windows target is position-independent
                // already, and MinGW's gcc warns about the flag.
                if host_cfg("OS") != "windows" {
                    flags.push(OsString::from("-fPIC"));
                }
                flags.push(OsString::from("-DNDEBUG"));
                "-I"
            }
            Dialect::Msvc => {
                // cl's `/Og` is another thing than GCC's -Og, and cl has no
                // level between none and `/O1`.
                let level = match opt_level {
                    "-Og" => "/O1".to_string(),
                    _ => format!("/{}", opt_level.trim_start_matches('-')),
                };
                // The C runtime Rust links: the DLL one unless the target
                // asks for the static one.
                let crt = if host_cfg("FEATURE").split(',').any(|f| f == "crt-static") { "/MT" } else { "/MD" };
                // `/utf-8`: the sources are UTF-8, which cl does not assume.
                flags.extend(
                    ["/nologo", "/std:c++17", level.as_str(), "/EHsc", "/DNDEBUG", "/utf-8", crt]
                        .iter()
                        .map(OsString::from),
                );
                "/I"
            }
        };
        for dir in include_dirs {
            let mut word = OsString::from(include);
            word.push(dir);
            flags.push(word);
        }
        flags.extend(self.user_flags.iter().map(OsString::from));
        flags.extend(self.neutralise().into_iter().map(|(flag, _)| OsString::from(flag)));
        flags
    }

    // Flags of the user's that would build objects the macro cannot be
    // loaded from, each with the flag that undoes it after the user's.
    // Link-time optimisation leaves compiler IR in the objects, which
    // rustc's link of the macro does not read (the functions end up
    // undefined); a sanitizer's instrumentation calls a runtime that rustc,
    // the process the macro runs in, does not have. Both end in E0463.
    pub fn neutralise(&self) -> Vec<(&'static str, String)> {
        if self.dialect != Dialect::Gnu {
            return Vec::new();
        }
        let words = || self.command[1..].iter().chain(self.user_flags.iter());
        let mut undo = Vec::new();
        let lto = words().filter(|w| w.starts_with("-flto") || *w == "-fno-lto").last();
        if let Some(flag) = lto.filter(|w| *w != "-fno-lto") {
            undo.push(("-fno-lto", flag.clone()));
        }
        let sanitize = words().find(|w| w.starts_with("-fsanitize="));
        if let Some(flag) = sanitize {
            undo.push(("-fno-sanitize=all", flag.clone()));
        }
        undo
    }

    // The words of one compile: `source` into `object`, with the
    // dependency file for GCC's dialect (cl's is written by compile.rs).
    pub fn compile_args(
        &self,
        flags: &[OsString],
        source: &Path,
        object: &Path,
        depfile: Option<&Path>,
    ) -> Vec<OsString> {
        let mut args = flags.to_vec();
        match self.dialect {
            Dialect::Gnu => {
                if let Some(depfile) = depfile {
                    args.push(OsString::from("-MMD"));
                    args.push(OsString::from("-MF"));
                    args.push(depfile.as_os_str().to_os_string());
                }
                args.push(OsString::from("-c"));
                args.push(source.as_os_str().to_os_string());
                args.push(OsString::from("-o"));
                args.push(object.as_os_str().to_os_string());
            }
            Dialect::Msvc => {
                // `/Tp` marks the C++ source: a bare path that starts with
                // `/` reads as an option to clang-cl off Windows.
                args.push(OsString::from("/c"));
                let mut input = OsString::from("/Tp");
                input.push(source);
                args.push(input);
                let mut out = OsString::from("/Fo");
                out.push(object);
                args.push(out);
            }
        }
        args
    }

    pub fn object_extension(&self) -> &'static str {
        match self.dialect {
            Dialect::Gnu => "o",
            Dialect::Msvc => "obj",
        }
    }

    pub fn archive_file_name(&self, name: &str) -> String {
        if self.msvc_host {
            format!("{}.lib", name)
        } else {
            format!("lib{}.a", name)
        }
    }

    // The archiver, whether it takes lib.exe's options, and the variable
    // it came from: the host's `AR`, else `lib` for MSVC (`llvm-lib` beside
    // clang-cl), else `ar`.
    pub fn archiver(&self) -> (String, bool, Option<String>) {
        if let Some((var, ar)) = host_var("AR").filter(|(_, v)| !v.trim().is_empty()) {
            let ar = ar.trim().to_string();
            let lib_style = is_lib_exe(&stem_of(&ar));
            return (ar, lib_style, Some(var));
        }
        if self.dialect == Dialect::Msvc || self.msvc_host {
            let ar = if self.compiler().starts_with("clang") { "llvm-lib" } else { "lib" };
            return (ar.to_string(), true, None);
        }
        ("ar".to_string(), false, None)
    }

    // The C++ standard library to link, if any: `KESTREL_CXX_STDLIB` when
    // set (as `libc++`, `c++`, `libstdc++`, `stdc++` or `-lc++`), none for
    // MSVC, whose objects name their runtime themselves, else what the
    // last `-stdlib=` of the command or the CXXFLAGS says, else libc++ on
    // the platforms whose compiler uses it and libstdc++ elsewhere.
    pub fn stdlib(&self) -> Option<String> {
        if let Ok(lib) = env::var("KESTREL_CXX_STDLIB") {
            if !lib.trim().is_empty() {
                return Some(link_name(lib.trim()));
            }
        }
        if self.msvc_host {
            return None;
        }
        let words = self.command[1..].iter().chain(self.user_flags.iter());
        if let Some(lib) = words.filter_map(|w| w.strip_prefix("-stdlib=")).last() {
            return Some(link_name(lib));
        }
        let os = host_cfg("OS");
        let libcxx = matches!(os.as_str(), "macos" | "ios" | "freebsd" | "openbsd");
        Some(if libcxx { "c++" } else { "stdc++" }.to_string())
    }
}

// `libc++` as the linker's `c++`: the name without `-l` and `lib`.
pub fn link_name(lib: &str) -> String {
    let lib = lib.strip_prefix("-l").unwrap_or(lib);
    lib.strip_prefix("lib").unwrap_or(lib).to_string()
}

// The file name of a program without directory, `.exe` and case.
pub fn stem_of(program: &str) -> String {
    let name = Path::new(program).file_name().map(|n| n.to_string_lossy().into_owned()).unwrap_or_default();
    let name = name.to_ascii_lowercase();
    name.strip_suffix(".exe").map(str::to_string).unwrap_or(name)
}

fn compiler_name(command: &[String]) -> String {
    command.iter().map(|w| stem_of(w)).find(|s| !LAUNCHERS.contains(&s.as_str())).unwrap_or_default()
}

// `cl`, `clang-cl`, and the versioned `clang-cl-14` take cl's options.
pub fn dialect_of(compiler: &str) -> Dialect {
    if compiler == "cl" || compiler == "clang-cl" || compiler.starts_with("clang-cl-") {
        Dialect::Msvc
    } else {
        Dialect::Gnu
    }
}

fn is_lib_exe(name: &str) -> bool {
    name == "lib" || name == "llvm-lib" || name.starts_with("llvm-lib-")
}
