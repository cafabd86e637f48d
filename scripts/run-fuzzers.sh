#!/bin/bash
# Runs every libFuzzer target of the fuzz preset for a short while (seconds per
# target as the first argument, default 20). Any crash fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
shopt -s nullglob
targets=(build/fuzz/tests/fuzz/*_fuzz)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets"
  exit 0
fi
for target in "${targets[@]}"; do
  name="$(basename "$target")"
  corpus="build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  echo "fuzzing $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -print_final_stats=1 "$corpus" 2>&1 | tail -3
done
