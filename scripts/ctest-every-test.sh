#!/bin/bash
# Runs `ctest --preset PRESET [ARGS...]` and fails when any test did not run.
# ctest counts a skipped or disabled test as passed, so a run on a machine
# that lacks a tool would look as green as one that ran everything.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ $# -ge 1 ]] || { echo "usage: $0 PRESET [CTEST ARGS...]" >&2; exit 2; }

log=$(mktemp)
trap 'rm -f "$log"' EXIT
ctest --preset "$@" 2>&1 | tee "$log"
if grep -q '^The following tests did not run:' "$log"; then
  echo "ctest --preset $1: the tests listed above did not run; every test must run" >&2
  exit 1
fi
