// The static library: archiving the objects, and checking that the archive
// defines what the package's Rust side calls. rustc links a proc macro
// whatever the archive holds and finds a missing function only when it
// loads the macro, in the crate that uses it, as "can't find crate"
// (E0463); here the build script says which function and why instead.

use std::ffi::OsString;
use std::fs;
use std::path::Path;
use std::process::Command;

use super::report::{fail, shown_command, Report};
use super::settings::package;
use super::toolchain::Toolchain;

pub fn create(toolchain: &Toolchain, archive: &Path, objects: &[&Path]) {
    let _ = fs::remove_file(archive);
    let (ar, lib_style, origin) = toolchain.archiver();
    let mut args: Vec<OsString> = Vec::new();
    if lib_style {
        args.push(OsString::from("/NOLOGO"));
        let mut out = OsString::from("/OUT:");
        out.push(archive);
        args.push(out);
    } else {
        args.push(OsString::from("crs"));
        args.push(archive.as_os_str().to_os_string());
    }
    args.extend(objects.iter().map(|o| o.as_os_str().to_os_string()));
    let from = match &origin {
        Some(var) => format!("`{}` (from {})", ar, var),
        None => format!("`{}` (the default; AR names another)", ar),
    };
    let fix = "set AR to the archiver of this compiler (ar or llvm-ar; lib or llvm-lib for cl and clang-cl)";
    let (what, said) = match Command::new(&ar).args(&args).output() {
        Ok(out) if out.status.success() && archive.exists() => return,
        Ok(out) => {
            let mut said = String::from_utf8_lossy(&out.stderr).into_owned();
            said.push_str(&String::from_utf8_lossy(&out.stdout));
            (format!("the archiver {} failed ({})", from, out.status), said)
        }
        Err(e) => (format!("cannot run the archiver {}: {}", from, e), String::new()),
    };
    Report {
        what,
        toolchain,
        command: Some(shown_command(None, &ar, &args)),
        said_by: "it said",
        said,
        log: None,
        fix: fix.to_string(),
    }
    .fail()
}

// The functions declared in the `extern "C"` blocks of a Rust file.
pub fn declared_entry_points(rust_file: &Path) -> Vec<String> {
    let text = fs::read_to_string(rust_file)
        .unwrap_or_else(|e| fail(&format!("{}: cannot read {}: {}", package(), rust_file.display(), e)));
    let mut names = Vec::new();
    let mut inside = false;
    for line in text.lines() {
        let line = line.trim();
        if line.starts_with("//") {
            continue;
        }
        if !inside {
            // A block of declarations, not a function defined in Rust with
            // the C ABI (`extern "C" fn f() {`).
            inside = line.starts_with("extern \"C\"") && line.ends_with('{') && !line.contains("fn");
            continue;
        }
        if line.starts_with('}') {
            inside = false;
            continue;
        }
        if let Some(i) = line.find("fn ") {
            let rest = &line[i + 3..];
            let name: String = rest.chars().take_while(|c| c.is_alphanumeric() || *c == '_').collect();
            if !name.is_empty() {
                names.push(name);
            }
        }
    }
    // Nothing to check would pass every archive: the block has moved.
    if names.is_empty() {
        fail(&format!(
            "{}: {} declares no function in an `extern \"C\" {{` block: the library's `rust_side` in the build \
             script must name the Rust file that does",
            package(),
            rust_file.display()
        ));
    }
    names
}

// Stops when the archive's symbol table lacks one of `entry_points`, or
// when its objects hold compiler IR instead of machine code (link-time
// optimisation), which no symbol of the table is then backed by. An
// archive whose format is not known here (neither GNU's, BSD's nor
// MSVC's) is not checked.
pub fn check_defines(
    toolchain: &Toolchain,
    flags: &[OsString],
    archive: &Path,
    entry_points: &[String],
    declared_in: &str,
) {
    let bytes = match fs::read(archive) {
        Ok(bytes) => bytes,
        Err(e) => fail(&format!("{}: cannot read {}: {}", package(), archive.display(), e)),
    };
    let contents = match read_archive(&bytes) {
        Some(contents) => contents,
        None => return,
    };
    let ir: Vec<&str> = contents.ir_members.iter().map(|s| s.as_str()).collect();
    let lto_symbol = contents.symbols.iter().any(|s| s.starts_with("__gnu_lto_"));
    let missing: Vec<&str> = entry_points
        .iter()
        .map(|s| s.as_str())
        .filter(|name| !contents.symbols.iter().any(|s| s == name || s.strip_prefix('_') == Some(name)))
        .collect();
    if missing.is_empty() && ir.is_empty() && !lto_symbol {
        return;
    }
    let name = archive.file_name().map(|n| n.to_string_lossy().into_owned()).unwrap_or_default();
    let flags_shown: Vec<String> = flags.iter().map(|f| f.to_string_lossy().into_owned()).collect();
    let command = Some(format!("{} {}", toolchain.shown(), flags_shown.join(" ")));
    if !ir.is_empty() || lto_symbol {
        let members = if ir.is_empty() { "(GCC's LTO objects)".to_string() } else { ir.join(", ") };
        Report {
            what: format!(
                "the objects in {} hold compiler IR (LLVM bitcode or GCC's link-time optimisation objects), not \
                 machine code, so rustc could not load the macro (E0463)",
                name
            ),
            toolchain,
            command,
            said_by: "the members in question",
            said: members,
            log: None,
            fix: "remove the flag that makes such objects (an -flto in CXX, -emit-llvm, -fembed-bitcode) from CXX \
                  or CXXFLAGS"
                .to_string(),
        }
        .fail();
    }
    Report {
        what: format!(
            "{} does not define {}, which {} declares: a proc macro that lacks a function fails to load, as \
             \"can't find crate\" (E0463)",
            name,
            missing.join(", "),
            declared_in
        ),
        toolchain,
        command,
        said_by: "its symbol table",
        said: format!("{} symbols, none of them {}", contents.symbols.len(), missing.join(", ")),
        log: None,
        fix: "define the function in a C++ file of the library, `extern \"C\"`, and keep that file out of the \
              leave-out list of build.rs; if the flags above drop code, remove the flag"
            .to_string(),
    }
    .fail()
}

// Stops when a member of the archive refers to a function or object of
// the library's own (namespace `kestrel`, in the Itanium C++ ABI's names)
// that no member defines: the file defining it is missing or left out
// (build.rs's leave-out list), and rustc would fail to load the macro.
// Uses `nm` (or `llvm-nm`); without one, or for cl's objects, whose names
// are mangled another way, nothing is checked.
pub fn check_internal(toolchain: &Toolchain, archive: &Path, leave_out: &[&str]) {
    if toolchain.dialect != super::toolchain::Dialect::Gnu {
        return;
    }
    let listing = ["nm", "llvm-nm"].iter().find_map(|nm| match Command::new(nm).arg(archive).output() {
        Ok(out) if out.status.success() => Some(String::from_utf8_lossy(&out.stdout).into_owned()),
        _ => None,
    });
    let listing = match listing {
        Some(listing) => listing,
        None => return,
    };
    let mut defined = Vec::new();
    let mut undefined = Vec::new();
    for line in listing.lines() {
        let words: Vec<&str> = line.split_whitespace().collect();
        match words[..] {
            [kind, name] if kind == "U" => undefined.push(name),
            [_, _, name] => defined.push(name),
            _ => {}
        }
    }
    let mut missing: Vec<&str> = Vec::new();
    for name in undefined {
        if name.contains("_Z") && name.contains("7kestrel") && !missing.contains(&name) && !defined.contains(&name) {
            missing.push(name);
        }
    }
    if missing.is_empty() {
        return;
    }
    let name = archive.file_name().map(|n| n.to_string_lossy().into_owned()).unwrap_or_default();
    let them = if missing.len() == 1 { "it" } else { "them" };
    Report {
        what: format!(
            "{} uses {} of its own that none of its files defines, so rustc could not load the macro (E0463)",
            name,
            if missing.len() == 1 { "a function" } else { "functions" }
        ),
        toolchain,
        command: None,
        said_by: "undefined",
        said: demangled(&missing).join("\n"),
        log: None,
        fix: if leave_out.is_empty() {
            format!("add the C++ file that defines {} to the library's sources", them)
        } else {
            format!(
                "if the file that defines {} is on the leave-out list in build.rs ({}), take it off",
                them,
                leave_out.join(", ")
            )
        },
    }
    .fail()
}

// The names as C++ writes them, by c++filt when there is one.
fn demangled(names: &[&str]) -> Vec<String> {
    match Command::new("c++filt").args(names).output() {
        Ok(out) if out.status.success() => {
            let text = String::from_utf8_lossy(&out.stdout).into_owned();
            let lines: Vec<String> = text.lines().map(str::to_string).collect();
            if lines.len() == names.len() {
                return lines;
            }
        }
        _ => {}
    }
    names.iter().map(|n| n.to_string()).collect()
}

struct Contents {
    symbols: Vec<String>,
    // Members that are LLVM bitcode.
    ir_members: Vec<String>,
}

// Reads the symbol table and the members of an `ar` archive: the GNU and
// MSVC format (a `/` member, or `/SYM64/`, listing the symbols) and the BSD
// one (`__.SYMDEF`, names of members maybe in `#1/LEN` form). None when
// the bytes are no archive of these.
fn read_archive(bytes: &[u8]) -> Option<Contents> {
    let mut pos = b"!<arch>\n".len();
    if !bytes.starts_with(b"!<arch>\n") {
        return None;
    }
    let mut contents = Contents { symbols: Vec::new(), ir_members: Vec::new() };
    let mut seen_table = false;
    while pos + 60 <= bytes.len() {
        let header = &bytes[pos..pos + 60];
        let raw_name = String::from_utf8_lossy(&header[..16]).trim_end().to_string();
        let size: usize = String::from_utf8_lossy(&header[48..58]).trim().parse().ok()?;
        let start = pos + 60;
        let end = start.checked_add(size)?;
        if end > bytes.len() {
            return None;
        }
        let mut data = &bytes[start..end];
        let mut name = raw_name.clone();
        if let Some(len) = raw_name.strip_prefix("#1/").and_then(|l| l.parse::<usize>().ok()) {
            if len > data.len() {
                return None;
            }
            name = String::from_utf8_lossy(&data[..len]).trim_end_matches('\0').to_string();
            data = &data[len..];
        }
        if name == "/" && !seen_table {
            contents.symbols.extend(gnu_symbols(data, 4)?);
            seen_table = true;
        } else if name == "/SYM64/" {
            contents.symbols.extend(gnu_symbols(data, 8)?);
            seen_table = true;
        } else if name == "__.SYMDEF" || name == "__.SYMDEF SORTED" {
            contents.symbols.extend(bsd_symbols(data)?);
            seen_table = true;
        } else if name != "/"
            && name != "//"
            && (data.starts_with(b"BC\xC0\xDE") || data.starts_with(b"\xDE\xC0\x17\x0B"))
        {
            // GNU ends a short name with `/`.
            contents.ir_members.push(name.trim_end_matches('/').to_string());
        }
        pos = end + (end & 1);
    }
    Some(contents)
}

// GNU's and MSVC's first table: a big-endian count, that many member
// offsets of `width` bytes, then the names, each ended by a NUL.
fn gnu_symbols(data: &[u8], width: usize) -> Option<Vec<String>> {
    let count = be(data.get(..width)?) as usize;
    let names = data.get(width + count.checked_mul(width)?..)?;
    Some(
        names
            .split(|&b| b == 0)
            .filter(|n| !n.is_empty())
            .take(count)
            .map(|n| String::from_utf8_lossy(n).into_owned())
            .collect(),
    )
}

// BSD's table: the byte length of (string index, member offset) pairs, the
// pairs, the byte length of the strings, the strings; little-endian.
fn bsd_symbols(data: &[u8]) -> Option<Vec<String>> {
    let pairs_len = le(data.get(..4)?) as usize;
    let pairs = data.get(4..4 + pairs_len)?;
    let strings_at = 4 + pairs_len;
    let strings_len = le(data.get(strings_at..strings_at + 4)?) as usize;
    let strings = data.get(strings_at + 4..strings_at + 4 + strings_len)?;
    let mut names = Vec::new();
    for pair in pairs.chunks(8) {
        let at = le(pair.get(..4)?) as usize;
        let name = strings.get(at..)?.split(|&b| b == 0).next().unwrap_or(&[]);
        names.push(String::from_utf8_lossy(name).into_owned());
    }
    Some(names)
}

fn be(bytes: &[u8]) -> u64 {
    bytes.iter().fold(0, |n, &b| (n << 8) | b as u64)
}

fn le(bytes: &[u8]) -> u64 {
    bytes.iter().rev().fold(0, |n, &b| (n << 8) | b as u64)
}
