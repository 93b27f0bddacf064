// README.md shows some files of the repository verbatim (the expansion test
// of the `Store` trait and its golden output): the fenced code block right
// after a line `<!-- file: PATH -->` must hold exactly the text of PATH,
// relative to the repository root. When a golden file changes, the README
// changes with it:
//
//     KESTREL_UPDATE=1 cargo test --offline --test readme
//
// rewrites those blocks from the files instead of comparing them.

use std::env;
use std::fs;
use std::path::{Path, PathBuf};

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
