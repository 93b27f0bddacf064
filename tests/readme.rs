// Two checks that keep README.md true.
//
// It shows some files of the repository verbatim (the expansion test of the
// `Store` trait and its golden output): the fenced code block right after a
// line `<!-- file: PATH -->` must hold exactly the text of PATH, relative to
// the repository root. When a golden file changes, the README changes with
// it:
//
//     KESTREL_UPDATE=1 cargo test --offline --test readme
//
// rewrites those blocks from the files instead of comparing them.
//
// It quotes rustc: a `compile_fail` code block followed by a `text` block
// that starts with `error` must, compiled against the macro, make rustc
// print that line as its first error. The wording is that of the rustc
// named in tests/ui/RUSTC_VERSION; under another version the check is
// skipped (the doctests still check that each block fails, with the error
// code on its fence).

use std::env;
use std::ffi::OsString;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;

#[path = "common/macro_lib.rs"]
mod macro_lib;
use macro_lib::macro_lib;

const MARKER_START: &str = "<!-- file: ";
const MARKER_END: &str = " -->";

/// A block of the README whose text is not that of its file.
#[derive(Debug, PartialEq)]
struct Stale {
    path: String,
    /// 1-based line of the README where the block first differs.
    line: usize,
    /// What the first differing line reads in the README and in the file.
    readme: Option<String>,
    file: Option<String>,
}

/// Checks every marked block of `readme` against the text `read` returns
/// for its path. Returns the README with every marked block holding its
/// file's text, and the blocks that did not.
fn sync(readme: &str, read: &dyn Fn(&str) -> Result<String, String>) -> Result<(String, Vec<Stale>), String> {
    let lines: Vec<&str> = readme.split('\n').collect();
    let mut out: Vec<String> = Vec::with_capacity(lines.len());
    let mut stale = Vec::new();
    let mut marked = 0;
    let mut i = 0;
    while i < lines.len() {
        let line = lines[i];
        out.push(line.to_string());
        i += 1;
        let path = match line.strip_prefix(MARKER_START).and_then(|rest| rest.strip_suffix(MARKER_END)) {
            Some(path) => path.trim(),
            None => continue,
        };
        marked += 1;
        let fence = match lines.get(i) {
            Some(l) if l.starts_with("```") => *l,
            _ => return Err(format!("README.md:{}: `{}` must be followed by a ``` code block", i, line)),
        };
        out.push(fence.to_string());
        i += 1;
        let start = i;
        while i < lines.len() && lines[i] != "```" {
            i += 1;
        }
        if i == lines.len() {
            return Err(format!("README.md:{}: the code block for {} is not closed by a ``` line", start, path));
        }
        let text = read(path)?;
        let wanted: Vec<&str> = text.strip_suffix('\n').unwrap_or(&text).split('\n').collect();
        if let Some(l) = wanted.iter().find(|l| l.starts_with("```")) {
            return Err(format!("{} holds a line starting with ``` ({:?}), which would end the README's block", path, l));
        }
        let shown = &lines[start..i];
        if shown != &wanted[..] {
            let k = shown.iter().zip(&wanted).take_while(|(a, b)| a == b).count();
            stale.push(Stale {
                path: path.to_string(),
                line: start + k + 1,
                readme: shown.get(k).map(|s| s.to_string()),
                file: wanted.get(k).map(|s| s.to_string()),
            });
        }
        out.extend(wanted.iter().map(|s| s.to_string()));
        // The closing fence is pushed by the next round of the loop.
    }
    if marked == 0 {
        return Err(format!("no `{}PATH{}` line found: the check has nothing to compare", MARKER_START, MARKER_END));
    }
    Ok((out.join("\n"), stale))
}

fn root() -> PathBuf {
    PathBuf::from(env!("CARGO_MANIFEST_DIR"))
}

fn read_in(root: &Path) -> impl Fn(&str) -> Result<String, String> + '_ {
    move |path: &str| fs::read_to_string(root.join(path)).map_err(|e| format!("README.md names {}: {}", path, e))
}

#[test]
fn readme_blocks_match_their_files() {
    let root = root();
    let readme_path = root.join("README.md");
    let readme = fs::read_to_string(&readme_path).expect("README.md");
    let (synced, stale) = sync(&readme, &read_in(&root)).unwrap_or_else(|e| panic!("{}", e));
    if env::var("KESTREL_UPDATE").map_or(false, |v| v == "1") {
        if synced != readme {
            fs::write(&readme_path, synced).expect("write README.md");
        }
        return;
    }
    let report: Vec<String> = stale
        .iter()
        .map(|s| {
            format!(
                "README.md:{}: the block differs from {}:\n      README.md: {}\n      {}: {}",
                s.line,
                s.path,
                s.readme.as_deref().unwrap_or("(block ends here)"),
                s.path,
                s.file.as_deref().unwrap_or("(file ends here)")
            )
        })
        .collect();
    assert!(
        report.is_empty(),
        "{}\nrun `KESTREL_UPDATE=1 cargo test --offline --test readme` to copy the files into README.md, then review `git diff README.md`",
        report.join("\n")
    );
}

// The checker on a small README: an up-to-date block, a stale one, a
// missing fence and a README without any marker.
#[test]
fn sync_finds_and_rewrites_stale_blocks() {
    let files = |path: &str| match path {
        "a.rs" => Ok(String::from("fn a() {}\n")),
        "b.rs" => Ok(String::from("fn b() {}\nfn c() {}\n")),
        other => Err(format!("no file {}", other)),
    };
    let readme = "# T\n<!-- file: a.rs -->\n```rust\nfn a() {}\n```\ntext\n<!-- file: b.rs -->\n```rust\nfn b() {}\nfn old() {}\n```\nend\n";
    let (synced, stale) = sync(readme, &files).unwrap();
    assert_eq!(
        synced,
        "# T\n<!-- file: a.rs -->\n```rust\nfn a() {}\n```\ntext\n<!-- file: b.rs -->\n```rust\nfn b() {}\nfn c() {}\n```\nend\n"
    );
    assert_eq!(
        stale,
        vec![Stale { path: "b.rs".into(), line: 10, readme: Some("fn old() {}".into()), file: Some("fn c() {}".into()) }]
    );
    // Rewriting is idempotent: the synced text has nothing stale.
    assert_eq!(sync(&synced, &files).unwrap(), (synced.clone(), vec![]));

    // A block shorter than its file reports where it ends.
    let (_, stale) = sync("<!-- file: b.rs -->\n```\nfn b() {}\n```\n", &files).unwrap();
    assert_eq!(stale[0].readme, None);
    assert_eq!(stale[0].file.as_deref(), Some("fn c() {}"));

    let errors = [
        ("<!-- file: a.rs -->\ntext\n", "must be followed by a ``` code block"),
        ("<!-- file: a.rs -->\n```rust\nfn a() {}\n", "is not closed"),
        ("<!-- file: gone.rs -->\n```\n```\n", "no file gone.rs"),
        ("# nothing marked\n", "nothing to compare"),
    ];
    for (text, wanted) in errors {
        let err = sync(text, &files).unwrap_err();
        assert!(err.contains(wanted), "{:?}: {:?} does not mention {:?}", text, err, wanted);
    }
}

/// A fenced code block of the README: its info string, its text and the
/// 1-based line of its opening fence.
struct Block {
    info: String,
    text: String,
    line: usize,
}

fn blocks(readme: &str) -> Vec<Block> {
    let mut blocks = Vec::new();
    let mut lines = readme.lines().enumerate();
    while let Some((n, line)) = lines.next() {
        if let Some(info) = line.strip_prefix("```") {
            let body: Vec<&str> = lines.by_ref().map(|(_, l)| l).take_while(|l| *l != "```").collect();
            blocks.push(Block { info: info.trim().to_string(), text: body.join("\n") + "\n", line: n + 1 });
        }
    }
    blocks
}

/// Each `compile_fail` block whose next block quotes an error, with the
/// quoted line.
fn quoted_errors(readme: &str) -> Vec<(Block, String)> {
    let mut pairs = Vec::new();
    let mut blocks = blocks(readme).into_iter().peekable();
    while let Some(block) = blocks.next() {
        let compile_fail = block.info.starts_with("rust") && block.info.split(',').any(|w| w == "compile_fail");
        if !compile_fail {
            continue;
        }
        if let Some(next) = blocks.peek() {
            if next.info == "text" && next.text.starts_with("error") {
                let quoted = next.text.lines().next().unwrap().to_string();
                pairs.push((block, quoted));
            }
        }
    }
    pairs
}

#[test]
fn readme_quotes_what_rustc_prints() {
    let root = root();
    let readme = fs::read_to_string(root.join("README.md")).expect("README.md");
    let pairs = quoted_errors(&readme);
    assert!(!pairs.is_empty(), "README.md has no compile_fail block followed by a quoted error");
    let pinned = fs::read_to_string(root.join("tests/ui/RUSTC_VERSION")).unwrap_or_default().trim().to_string();
    let rustc = env::var_os("RUSTC").unwrap_or_else(|| OsString::from("rustc"));
    let version = Command::new(&rustc).arg("--version").output().expect("rustc --version");
    let version = String::from_utf8_lossy(&version.stdout).split_whitespace().nth(1).unwrap_or("").to_string();
    if version.split('.').take(2).collect::<Vec<_>>().join(".") != pinned {
        eprintln!("readme: rustc {} is not {}; the quoted messages are not compared", version, pinned);
        return;
    }
    let lib = macro_lib(&root);
    let out = PathBuf::from(env!("CARGO_TARGET_TMPDIR")).join("readme");
    fs::create_dir_all(&out).unwrap();
    let mut extern_arg = OsString::from("kestrel=");
    extern_arg.push(&lib);
    let mut failures = Vec::new();
    for (block, quoted) in &pairs {
        let source = out.join(format!("readme_{}.rs", block.line));
        fs::write(&source, &block.text).unwrap();
        let output = Command::new(&rustc)
            .args(["--edition", "2021", "--crate-type", "lib", "--emit", "metadata", "--color", "never"])
            .arg("--out-dir")
            .arg(&out)
            .arg("--extern")
            .arg(&extern_arg)
            .arg(&source)
            .env_remove("RUSTFLAGS")
            .output()
            .unwrap_or_else(|e| panic!("cannot run {:?}: {}", rustc, e));
        let stderr = String::from_utf8_lossy(&output.stderr);
        let first = stderr.lines().find(|l| l.starts_with("error"));
        if output.status.success() || first != Some(quoted.as_str()) {
            failures.push(format!(
                "README.md:{}: the block should fail with\n      {}\n    rustc printed:\n{}",
                block.line,
                quoted,
                if output.status.success() { "      (nothing: it compiled)".to_string() } else { stderr.to_string() }
            ));
        }
    }
    assert!(failures.is_empty(), "{}", failures.join("\n"));
}


// The pairing of blocks on a small README: a compile_fail block is taken
// when the next block (prose may come between) is a text block that starts
// with an error line.
#[test]
fn quoted_errors_pairs_blocks() {
    let readme = "```rust,compile_fail,E0195\nfail one\n```\nprose\n```text\nerror[E0195]: one\nmore\n```\n\
                  ```rust\nfine\n```\n```text\nerror: not after a compile_fail block\n```\n\
                  ```rust,compile_fail\nfail two\n```\n```text\nnote: not an error\n```\n\
                  ```rust,compile_fail\nfail three\n```\n```text\nerror: three\n```\n";
    let pairs: Vec<(String, usize, String)> =
        quoted_errors(readme).into_iter().map(|(b, q)| (b.text, b.line, q)).collect();
    assert_eq!(
        pairs,
        vec![("fail one\n".to_string(), 1, "error[E0195]: one".to_string()), ("fail three\n".to_string(), 21, "error: three".to_string())]
    );
}
