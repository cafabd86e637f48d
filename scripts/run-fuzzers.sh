#!/bin/bash
# Runs every libFuzzer target of the fuzz preset for a short while (seconds per
# target as the first argument, default 20), from its seed corpus and with its
# dictionary. Any crash fails the run (the finding is kept in
# build/fuzz/findings/), and so does a build without targets.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz-lib.sh
seconds="${1:-20}"
fuzz_find_targets
mkdir -p "$FUZZ_BUILD/logs"
for target in "${FUZZ_TARGETS[@]}"; do
  name="$(basename "$target")"
  fuzz_args "$name"
  log="$FUZZ_BUILD/logs/$name.log"
  echo "fuzzing $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -print_final_stats=1 "${FUZZ_ARGS[@]}" > "$log" 2>&1; then
    tail -60 "$log"
    echo "$name failed (log: $log)"
    exit 1
  fi
  tail -3 "$log"
done
