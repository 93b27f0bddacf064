#!/usr/bin/env bash
# Runs the checks that need a nightly compiler (`cargo +nightly test` in this
# crate). Skips with a message and exit status 77 on a machine without a
# nightly toolchain.
#
#   tests/nightly/run.sh [cargo test arguments...]
#
# Builds into the repository's target/nightly, which git ignores.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

if ! command -v rustup >/dev/null 2>&1 || ! rustup run nightly rustc --version >/dev/null 2>&1; then
  echo "tests/nightly: skipped: no nightly toolchain (rustup toolchain install nightly)"
  exit 77
fi
export CARGO_TARGET_DIR=${CARGO_TARGET_DIR:-$(cd ../.. && pwd)/target/nightly}
exec cargo +nightly test --offline "$@"
