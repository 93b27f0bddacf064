// How the build stops. Whatever failed, the last lines on stderr say what
// failed, which compiler ran and where it came from, the command, the
// first lines of what the tool said (all of it is kept in a log file when
// it is longer) and what to do. Cargo shows a failed build script's stdout
// first and its stderr last, so these lines end what the user sees.

use std::ffi::OsString;
use std::fs;
use std::io::{self, Write};
use std::path::{Path, PathBuf};
use std::process;

use super::settings::package;
use super::toolchain::Toolchain;

// Lines of a tool's output quoted in the report.
const QUOTED_LINES: usize = 12;

pub struct Report<'a> {
    // What failed, after "error: <package>: ".
    pub what: String,
    pub toolchain: &'a Toolchain,
    pub command: Option<String>,
    // What the failing tool printed, and whose words those are.
    pub said_by: &'a str,
    pub said: String,
    // Where the whole of `said` is written when it is longer than the
    // quote.
    pub log: Option<PathBuf>,
    pub fix: String,
}

impl<'a> Report<'a> {
    pub fn fail(&self) -> ! {
        let mut text = format!("error: {}: {}\n", package(), self.what);
        text.push_str(&format!(
            "  compiler: `{}` ({}){}\n",
            self.toolchain.shown(),
            self.toolchain.origin_shown(),
            if self.toolchain.compiler() == super::toolchain::stem_of(self.toolchain.program()) {
                String::new()
            } else {
                format!(", which runs `{}`", self.toolchain.compiler())
            }
        ));
        if let Some(var) = &self.toolchain.user_flags_origin {
            text.push_str(&format!("  flags from {}: {}\n", var, self.toolchain.user_flags.join(" ")));
        }
        if let Some(command) = &self.command {
            text.push_str(&format!("  command: {}\n", command));
        }
        let lines: Vec<&str> = self.said.lines().filter(|l| !l.trim().is_empty()).collect();
        if lines.is_empty() {
            if self.command.is_some() {
                text.push_str("  it printed nothing\n");
            }
        } else {
            text.push_str(&format!("  {}:\n", self.said_by));
            for line in lines.iter().take(QUOTED_LINES) {
                text.push_str(&format!("    {}\n", line));
            }
            if lines.len() > QUOTED_LINES {
                let more = lines.len() - QUOTED_LINES;
                match self.log.as_ref().filter(|log| fs::write(log, &self.said).is_ok()) {
                    Some(log) => text.push_str(&format!("    ... {} more lines, all in {}\n", more, log.display())),
                    None => text.push_str(&format!("    ... {} more lines\n", more)),
                }
            }
        }
        text.push_str(&format!("  to fix: {}", self.fix));
        fail(&text)
    }
}

pub fn fail(message: &str) -> ! {
    let _ = io::stdout().flush();
    eprintln!("{}", message);
    process::exit(1);
}

// What to do when the compiler failed on `said` (its output): the cases
// seen in the field first, then the general advice.
pub fn compiler_fix(toolchain: &Toolchain, said: &str) -> String {
    let compiler = toolchain.compiler();
    let flags_var = toolchain.user_flags_origin.clone().unwrap_or_else(|| "CXXFLAGS".to_string());
    let host_flags = super::settings::host_var_names("CXXFLAGS").remove(0);
    if said.contains("cc1plus") {
        return format!(
            "`{}` is installed without its C++ compiler (cc1plus): install g++ (Debian, Ubuntu: apt-get install g++; \
             Fedora: dnf install gcc-c++), or set CXX to another C++17 compiler",
            compiler
        );
    }
    if said.trim().is_empty() {
        return format!(
            "`{}` failed without a word, so it is not a C++ compiler: set CXX to a C++17 compiler (g++, clang++, \
             cl), with its launcher first if it has one (`ccache c++`)",
            toolchain.shown()
        );
    }
    let std_refused = said.lines().any(|l| {
        (l.contains("-std=c++17") || l.contains("/std:c++17"))
            && (l.contains("unrecognized") || l.contains("invalid value") || l.contains("unknown"))
    });
    if std_refused {
        return format!("`{}` does not know C++17: set CXX to a newer compiler", compiler);
    }
    if missing_header(said) {
        return format!(
            "`{}` runs but does not find the C++ standard library's headers: install them (Debian, Ubuntu: \
             libstdc++-12-dev, or libc++-dev and libc++abi-dev for -stdlib=libc++), or set CXX to another compiler",
            compiler
        );
    }
    format!(
        "if a flag above is named in the message, remove it from {} (set {} for this host's C++ alone, which \
         outranks it), or set CXX to another C++17 compiler",
        flags_var, host_flags
    )
}

fn missing_header(said: &str) -> bool {
    said.lines().any(|l| {
        l.contains("fatal error") && (l.contains("No such file") || l.contains("file not found") || l.contains("C1083"))
    })
}

// A command line as a shell would take it back, for messages: run in
// `dir` when given.
pub fn shown_command(dir: Option<&Path>, program: &str, args: &[OsString]) -> String {
    let mut text = match dir {
        Some(dir) => format!("cd {} && {}", dir.display(), program),
        None => program.to_string(),
    };
    for arg in args {
        let arg = arg.to_string_lossy();
        text.push(' ');
        if arg.is_empty() || arg.contains(|c: char| c.is_whitespace() || c == '"' || c == '\'') {
            text.push('\'');
            text.push_str(&arg.replace('\'', "'\\''"));
            text.push('\'');
        } else {
            text.push_str(&arg);
        }
    }
    text
}
