#!/usr/bin/env bash
# Runs the edition-2024 checks (`cargo test` in this crate). Skips with a
# message and exit status 77 when cargo's rustc is older than 1.85, the
# first to know the edition.
#
#   tests/edition2024/run.sh [cargo test arguments...]
#
# Builds into the repository's target/edition2024, which git ignores.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

minor=$(rustc --version 2>/dev/null | sed -nE 's/^rustc 1\.([0-9]+).*/\1/p')
if [[ -z $minor || $minor -lt 85 ]]; then
  echo "tests/edition2024: skipped: needs rustc 1.85 or newer (found: $(rustc --version 2>/dev/null || echo none))"
  exit 77
fi
export CARGO_TARGET_DIR=${CARGO_TARGET_DIR:-$(cd ../.. && pwd)/target/edition2024}
exec cargo test --offline "$@"
