// Compiling the units: which are stale, running the compiler on them in
// parallel, and reporting the first failure.

use std::collections::VecDeque;
use std::ffi::OsString;
use std::fs;
use std::io::{self, Write};
use std::path::{Path, PathBuf};
use std::process::Command;
use std::sync::{Arc, Mutex};
use std::thread;

use super::report::{compiler_fix, fail, shown_command, Report};
use super::settings::{jobs_allowed, package};
use super::sources::Unit;
use super::toolchain::{Dialect, Toolchain};

// The words every unit gets before its own: the hot units' (hot files at
// the higher level) and the others'.
pub struct Flags {
    pub hot: Vec<OsString>,
    pub cold: Vec<OsString>,
}

impl Flags {
    fn of(&self, unit: &Unit) -> &[OsString] {
        if unit.hot {
            &self.hot
        } else {
            &self.cold
        }
    }
}

// The compiler and flags the objects in a directory were built with. A
// change of either invalidates every object, and is when the compiler is
// probed again.
pub struct Stamp {
    path: PathBuf,
    text: String,
    changed: bool,
}

impl Stamp {
    pub fn new(obj_dir: &Path, toolchain: &Toolchain, flags: &Flags) -> Stamp {
        let text = format!("{:?} {:?} {:?}", toolchain.command, flags.hot, flags.cold);
        let path = obj_dir.join("flags");
        let changed = fs::read_to_string(&path).map(|s| s != text).unwrap_or(true);
        Stamp { path, text, changed }
    }

    pub fn changed(&self) -> bool {
        self.changed
    }

    pub fn write(&self) {
        fs::write(&self.path, &self.text)
            .unwrap_or_else(|e| fail(&format!("{}: cannot write {}: {}", package(), self.path.display(), e)));
    }
}

// Compiles every unit that is out of date (all of them when `all`), and
// stops with a report on the first unit that fails. The compiler runs in
// `obj_dir` and names the files there relative to it, so that the command
// of a unit and what it preprocesses to are the same in every target
// directory, and a compiler cache (`CXX="ccache c++"`) finds its objects
// for a new one.
pub fn compile_stale(
    toolchain: &Toolchain,
    flags: &Flags,
    obj_dir: &Path,
    units: &[Unit],
    headers: &[PathBuf],
    all: bool,
) {
    let stale: Vec<usize> =
        (0..units.len()).filter(|&i| all || !up_to_date(obj_dir, &units[i].object, &units[i].depfile)).collect();
    let failures = compile_all(toolchain, flags, obj_dir, units, &stale, jobs_allowed());
    if let Some(failure) = failures.first() {
        report_failure(toolchain, units, failure, failures.len());
    }
    // cl writes no dependency file: its objects depend on their members and
    // on every header of the library.
    if toolchain.dialect == Dialect::Msvc {
        for &i in &stale {
            write_depfile(&units[i], headers);
        }
    }
}

struct Failure {
    unit: usize,
    command: String,
    // How it ended: the exit status, or why it did not start.
    status: String,
    said: String,
}

fn report_failure(toolchain: &Toolchain, units: &[Unit], failure: &Failure, count: usize) -> ! {
    let unit = &units[failure.unit];
    // A unity unit is named by its first files.
    let mut shown = String::new();
    for (k, member) in unit.members.iter().take(3).enumerate() {
        if k > 0 {
            shown.push_str(", ");
        }
        shown.push_str(&member.file_name().map(|n| n.to_string_lossy().into_owned()).unwrap_or_default());
    }
    if unit.members.len() > 3 {
        shown.push_str(&format!(" and {} more", unit.members.len() - 3));
    }
    let others = if count > 1 {
        format!("; {} of {} units failed, this is the first", count, units.len())
    } else {
        String::new()
    };
    Report {
        what: format!("the C++ compiler failed on {} ({}{})", shown, failure.status, others),
        toolchain,
        command: Some(failure.command.clone()),
        said_by: "it said",
        fix: compiler_fix(toolchain, &failure.said),
        log: Some(unit.object.with_extension("log")),
        said: failure.said.clone(),
    }
    .fail()
}

// Compiles the units at the indices `todo` on up to `workers` threads and
// returns the failures, in unit order.
fn compile_all(
    toolchain: &Toolchain,
    flags: &Flags,
    obj_dir: &Path,
    units: &[Unit],
    todo: &[usize],
    workers: usize,
) -> Vec<Failure> {
    if todo.is_empty() {
        return Vec::new();
    }
    let queue = Arc::new(Mutex::new(todo.iter().copied().collect::<VecDeque<usize>>()));
    let failures: Arc<Mutex<Vec<Failure>>> = Arc::new(Mutex::new(Vec::new()));
    let commands: Arc<Vec<(PathBuf, String, Vec<OsString>)>> = Arc::new(
        units
            .iter()
            .map(|u| {
                let local = |path: &Path| path.strip_prefix(obj_dir).unwrap_or(path).to_path_buf();
                let args =
                    toolchain.compile_args(flags.of(u), &local(&u.source), &local(&u.object), Some(&local(&u.depfile)));
                let name = u.source.file_name().map(|n| n.to_string_lossy().into_owned()).unwrap_or_default();
                (u.object.clone(), name, args)
            })
            .collect(),
    );
    let program = toolchain.program().to_string();
    let msvc = toolchain.dialect == Dialect::Msvc;
    let mut handles = Vec::new();
    for _ in 0..workers.min(todo.len()) {
        let queue = Arc::clone(&queue);
        let failures = Arc::clone(&failures);
        let commands = Arc::clone(&commands);
        let program = program.clone();
        let dir = obj_dir.to_path_buf();
        handles.push(thread::spawn(move || loop {
            let i = match queue.lock().unwrap().pop_front() {
                Some(i) => i,
                None => return,
            };
            let (object, source_name, args) = &commands[i];
            let command = || shown_command(Some(&dir), &program, args);
            match Command::new(&program).args(args).current_dir(&dir).output() {
                Ok(out) if out.status.success() => {
                    // Warnings show only when cargo shows this script's
                    // output, which is when the build fails. cl prints its
                    // messages on stdout, and the name of the file first.
                    let _ = io::stderr().write_all(&out.stderr);
                    if msvc {
                        let text = String::from_utf8_lossy(&out.stdout);
                        for line in text.lines().filter(|l| l.trim() != source_name) {
                            eprintln!("{}", line);
                        }
                    }
                }
                Ok(out) => {
                    let _ = fs::remove_file(object);
                    let mut said = String::from_utf8_lossy(&out.stderr).into_owned();
                    said.push_str(&String::from_utf8_lossy(&out.stdout));
                    let status = out.status.to_string();
                    failures.lock().unwrap().push(Failure { unit: i, command: command(), status, said });
                }
                Err(e) => failures.lock().unwrap().push(Failure {
                    unit: i,
                    command: command(),
                    status: format!("it could not be started: {}", e),
                    said: String::new(),
                }),
            }
        }));
    }
    for handle in handles {
        let _ = handle.join();
    }
    let mut failures = std::mem::take(&mut *failures.lock().unwrap());
    failures.sort_by_key(|f| f.unit);
    failures
}

fn write_depfile(unit: &Unit, headers: &[PathBuf]) {
    let mut text = format!("{}:", escape(&unit.object));
    for dep in unit.members.iter().chain(headers) {
        text.push_str(" \\\n ");
        text.push_str(&escape(dep));
    }
    text.push('\n');
    fs::write(&unit.depfile, text)
        .unwrap_or_else(|e| fail(&format!("{}: cannot write {}: {}", package(), unit.depfile.display(), e)));
}

fn escape(path: &Path) -> String {
    path.display().to_string().replace(' ', "\\ ")
}

// An object is up to date when it is newer than its source and every header
// listed in the dependency file next to it (whose relative paths are
// relative to `dir`, where the compiler ran).
fn up_to_date(dir: &Path, object: &Path, depfile: &Path) -> bool {
    let built = match fs::metadata(object).and_then(|m| m.modified()) {
        Ok(t) => t,
        Err(_) => return false,
    };
    let deps = match fs::read_to_string(depfile) {
        Ok(text) => text,
        Err(_) => return false,
    };
    let deps = parse_depfile(&deps);
    if deps.is_empty() {
        return false;
    }
    deps.iter().all(|dep| match fs::metadata(dir.join(dep)).and_then(|m| m.modified()) {
        Ok(t) => t <= built,
        Err(_) => false,
    })
}

// Make-style dependency list `obj.o: a.cpp b.hpp \` with `\ ` for spaces;
// returns every prerequisite.
fn parse_depfile(text: &str) -> Vec<PathBuf> {
    let body = match text.find(": ") {
        Some(i) => &text[i + 2..],
        None => return Vec::new(),
    };
    let mut deps = Vec::new();
    let mut word = String::new();
    let mut chars = body.chars().peekable();
    while let Some(c) = chars.next() {
        match c {
            '\\' => match chars.peek() {
                Some(' ') => {
                    word.push(' ');
                    chars.next();
                }
                Some('\n') | Some('\r') => {
                    chars.next();
                }
                _ => word.push('\\'),
            },
            ' ' | '\t' | '\n' | '\r' => {
                if !word.is_empty() {
                    deps.push(PathBuf::from(std::mem::take(&mut word)));
                }
            }
            _ => word.push(c),
        }
    }
    if !word.is_empty() {
        deps.push(PathBuf::from(word));
    }
    deps
}
