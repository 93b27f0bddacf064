#!/usr/bin/env bash
# Runs the edition-2018 checks (`cargo test` in this crate).
#
#   tests/edition2018/run.sh [cargo test arguments...]
#
# Builds into the repository's target/edition2018, which git ignores.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
export CARGO_TARGET_DIR=${CARGO_TARGET_DIR:-$(cd ../.. && pwd)/target/edition2018}
exec cargo test --offline "$@"
