#!/bin/bash
# A longer fuzzing campaign, for people (CI runs run-fuzzers.sh): every target
# of the fuzz preset at once, each from its seeds and dictionary for MINUTES
# minutes, then one line per target with its executions, coverage and
# findings. New inputs stay in build/fuzz/corpus/<target>, findings go to
# build/fuzz/findings/, logs to build/fuzz/campaign/<target>.log. A target
# stops at its first finding; the exit status is 1 when any target found one.
# FUZZ_JOBS bounds how many run at once (default: all of them), for a machine
# whose memory does not hold every target at its bound together; the others
# wait for a place.
#   scripts/fuzz-campaign.sh MINUTES
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz-lib.sh
if [[ $# -ne 1 || ! $1 =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 MINUTES" >&2
  exit 2
fi
seconds=$(($1 * 60))
fuzz_find_targets
logs="$FUZZ_BUILD/campaign"
mkdir -p "$logs"
start="$logs/.start"
touch "$start"

jobs="${FUZZ_JOBS:-${#FUZZ_TARGETS[@]}}"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null' INT TERM
running=0
for target in "${FUZZ_TARGETS[@]}"; do
  name="$(basename "$target")"
  fuzz_args "$name"
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  # Memory per target is bounded: many run at once.
  "$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=25 -rss_limit_mb=1536 \
    "${FUZZ_ARGS[@]}" > "$logs/$name.log" 2>&1 &
  pids+=($!)
  running=$((running + 1))
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

found=0
printf '%-22s %14s %8s %8s %9s %8s  %s\n' target executions exec/s cov features corpus findings
for target in "${FUZZ_TARGETS[@]}"; do
  name="$(basename "$target")"
  log="$logs/$name.log"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<< "$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<< "$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<< "$last")
  findings=$(find "$FUZZ_BUILD/findings" -name "$name-*" -newer "$start" -printf '%f ' | sed 's/ $//')
  if [ -n "$findings" ]; then found=1; else findings=none; fi
  printf '%-22s %14s %8s %8s %9s %8s  %s\n' "$name" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$findings"
done
exit "$found"
