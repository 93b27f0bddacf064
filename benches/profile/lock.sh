# shellcheck shell=bash
# Sourced by the profile scripts. One profile run at a time per build
# directory: two would overwrite each other's files, and each would time the
# other's load.
lock_build_dir() {  # directory, the script's name for messages
  mkdir -p "$1"
  command -v flock >/dev/null 2>&1 || return 0
  exec 9>"$1/.profile.lock"
  flock -n 9 || { echo "$2: waiting for another profile run in $1" >&2; flock 9; }
}
