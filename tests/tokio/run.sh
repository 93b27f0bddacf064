#!/usr/bin/env bash
# Runs the tokio test crate against the tokio that Debian packages
# (librust-tokio-dev). Skips with exit status 77 on a machine without it;
# .ci/run installs it, so CI always runs these tests.
#
#   tests/tokio/run.sh [cargo test arguments...]
#
# Environment: KESTREL_JOBS (parallel build jobs, default: cores, at most 8).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

registry=/usr/share/cargo/registry
missing=()
for crate in tokio tokio-macros; do
  if ! compgen -G "$registry/$crate-1.*/Cargo.toml" >/dev/null; then
    missing+=("$crate")
  fi
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "tests/tokio: skipped: no ${missing[*]} under $registry (apt-get install librust-tokio-dev)"
  exit 77
fi

cores=$(nproc 2>/dev/null || echo 2)
jobs=${KESTREL_JOBS:-$((cores < 8 ? cores : 8))}
# Debian's registry holds one version of each crate, so a lock file left
# from another machine's registry could name versions that are not here.
rm -f Cargo.lock
# The generated code must pass clippy's default lints too (the tests deny
# warnings); checked where clippy is installed.
if cargo clippy -V >/dev/null 2>&1; then
  cargo clippy --offline -j "$jobs" --tests
else
  echo "tests/tokio: cargo clippy is not installed; lint check skipped"
fi
exec cargo test --offline -j "$jobs" "$@"
