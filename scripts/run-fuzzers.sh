#!/bin/bash
# Runs every libFuzzer target of the fuzz preset for a short while (seconds per
# target as the first argument, default 20), from its seed corpus and with its
# dictionary, as many at once as there are cores (FUZZ_JOBS overrides). Any
# crash fails the run (the finding is kept in build/fuzz/findings/), and so
# does a build without targets.
#
# The stage's wall time is kept to FUZZ_ROUNDS (default 4) rounds of SECONDS:
# when the targets need more rounds than that on this many jobs, each gets an
# equal share of those rounds instead, so that a new target costs the others
# a little time rather than CI a round (31 targets on 8 cores took 4 rounds).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz-lib.sh
seconds="${1:-20}"
jobs="${FUZZ_JOBS:-$(nproc)}"
fuzz_find_targets
rounds=$(((${#FUZZ_TARGETS[@]} + jobs - 1) / jobs))
most_rounds="${FUZZ_ROUNDS:-4}"
if [ "$rounds" -gt "$most_rounds" ]; then
  seconds=$((seconds * most_rounds / rounds))
  [ "$seconds" -ge 1 ] || seconds=1
fi
echo "${#FUZZ_TARGETS[@]} targets, $jobs at once: ${seconds}s each"
mkdir -p "$FUZZ_BUILD/logs"
status="$FUZZ_BUILD/logs/status"
: > "$status"

running=0
for target in "${FUZZ_TARGETS[@]}"; do
  name="$(basename "$target")"
  fuzz_args "$name"
  log="$FUZZ_BUILD/logs/$name.log"
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  echo "fuzzing $name for ${seconds}s"
  (
    rc=0
    "$target" -max_total_time="$seconds" -print_final_stats=1 "${FUZZ_ARGS[@]}" > "$log" 2>&1 || rc=$?
    echo "$name $rc" >> "$status"
  ) &
  running=$((running + 1))
done
wait

failed=0
for target in "${FUZZ_TARGETS[@]}"; do
  name="$(basename "$target")"
  log="$FUZZ_BUILD/logs/$name.log"
  rc=$(awk -v n="$name" '$1 == n { print $2 }' "$status")
  if [ "${rc:-missing}" != 0 ]; then
    tail -60 "$log"
    echo "$name failed with status ${rc:-missing} (log: $log)"
    failed=1
  else
    echo "$name: $(grep -E '^stat::number_of_executed_units' "$log" | tail -1)"
  fi
done
exit "$failed"
