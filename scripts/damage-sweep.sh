#!/bin/bash
# The damaged-disc sweep: every fixture disc's damaged variants (a fixed,
# seeded list that tools/fixtures/damage/damage_variants makes), each run
# through the AddressSanitizer host with a short script of commands for its
# format under a time bound, then a table of exit 0 / clean error / crash /
# sanitizer report / leak / hang per format and, for each failure, how to
# make the variant again and run it. The status is 1 when any run crashed,
# reported, leaked or hung (or a variant could not be made).
#   scripts/damage-sweep.sh [--slice] [--jobs N] [--timeout S] [--only 'SOURCE VARIANT']...
# --slice runs CI's share: one variant of each kind per format (FIFOs,
# /dev/zero and sockets included), without those the known list below names
# while an engine fault is open. --only runs
# the variants named (as the failure lines print them). The build is
# build/ci (DAMAGE_BUILD changes it); fixtures come from its fixtures folder
# and build/default's. Work and failure logs are in build/damage-sweep/.
set -euo pipefail
cd "$(dirname "$0")/.."

slice=0
jobs=$(nproc)
limit=30
only=()
while [ $# -gt 0 ]; do
  case $1 in
    --slice) slice=1 ;;
    --jobs) jobs=$2; shift ;;
    --timeout) limit=$2; shift ;;
    --only) only+=("$2"); shift ;;
    *) echo "usage: $0 [--slice] [--jobs N] [--timeout S] [--only 'SOURCE VARIANT']..." >&2; exit 2 ;;
  esac
  shift
done

build=${DAMAGE_BUILD:-build/ci}
host=$build/host/metanav-host
gen=$build/tools/fixtures/damage/damage_variants
for tool in "$host" "$gen"; do
  if [ ! -x "$tool" ]; then
    echo "damage-sweep: no $tool; build it first: cmake --preset ci && cmake --build --preset ci" >&2
    exit 2
  fi
done

# Variants the slice leaves out until the engine's fault is mended:
# "SOURCE VARIANT" (the source below the fixtures folder), one a line.
known=""

# The commands each format's variants get: start the navigator, play, move
# and select in a menu, skip, call the menu, and quit.
declare -A words=(
  [dvd]="start dvd play wait 1000 right select wait 300 next wait 300 menu wait 300 quit"
  [bd]="start bd play wait 1500 select wait 300 next wait 300 menu wait 300 quit"
  [vcd]="start vcd wait 800 number 1 wait 800 next wait 300 return wait 300 quit"
  [cdda]="start cdda play wait 800 next wait 300 forward 4000 wait 300 quit"
)

# Every disc of the fixture folders, once (the ASan build's first).
sources=()
declare -A seen=()
for dir in "$build/fixtures" build/default/fixtures; do
  [ -d "$dir" ] || continue
  for path in "$dir"/*.iso "$dir"/*.cue "$dir"/*/*.iso "$dir"/*/ "$dir"/*/*/; do
    path=${path%/}
    [ -e "$path" ] || continue
    if [ -d "$path" ] && [ ! -d "$path/BDMV" ] && [ ! -f "$path/VIDEO_TS/VIDEO_TS.IFO" ]; then continue; fi
    rel=${path#"$dir"/}
    [ -n "${seen[$rel]:-}" ] && continue
    seen[$rel]=1
    sources+=("$path")
  done
done
if [ ${#sources[@]} -eq 0 ]; then
  echo "damage-sweep: no fixture discs in $build/fixtures; build them: cmake --build --preset ci" >&2
  exit 2
fi

out=build/damage-sweep
rm -rf "$out"
mkdir -p "$out/work" "$out/logs" "$out/results"
# A source the generator does not damage (a bare stream, a data-only image) is left out quietly.
for s in "${sources[@]}"; do "$gen" list "$s" 2> /dev/null || true; done > "$out/all"

if [ ${#only[@]} -gt 0 ]; then
  : > "$out/chosen"
  for o in "${only[@]}"; do
    awk -v want="$o" '{ src = $1; sub(/^build\/[^\/]+\/fixtures\//, "", src) }
      ($1 " " $3) == want || (src " " $3) == want' "$out/all" >> "$out/chosen"
  done
elif [ "$slice" -eq 1 ]; then
  # One variant of each kind and format; which disc's turns with the kind, so
  # the slice spreads over the fixtures.
  awk -v known="$known" '
    BEGIN { n = split(known, k, "\n"); for (i = 1; i <= n; i++) skip[k[i]] = 1 }
    { kind = $3; sub(/[:@].*/, "", kind); src = $1; sub(/^build\/[^\/]+\/fixtures\//, "", src) }
    (src " " $3) in skip { next }
    { key = $2 " " kind; if (!(key in count)) order[++keys] = key; line[key, count[key]++] = $0 }
    END { for (i = 1; i <= keys; i++) { key = order[i]; print line[key, i % count[key]] } }' "$out/all" > "$out/chosen"
else
  cp "$out/all" "$out/chosen"
fi
total=$(wc -l < "$out/chosen")
if [ "$total" -eq 0 ]; then
  echo "damage-sweep: no variant chosen" >&2
  exit 2
fi
echo "damage-sweep: $total variants of ${#sources[@]} discs, $jobs at a time, ${limit} s each"

# A sanitizer's report ends the run with its own status; leaks are checked at exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:exitcode=86"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1"
export SWEEP_HOST=$host SWEEP_GEN=$gen SWEEP_OUT=$out SWEEP_LIMIT=$limit
for f in "${!words[@]}"; do export "SWEEP_WORDS_$f=${words[$f]}"; done

run_one() {
  local n=$1 src=$2 format=$3 variant=$4
  local dir=$SWEEP_OUT/work/$n disc rc=0 class start words_var="SWEEP_WORDS_$3"
  start=$EPOCHREALTIME
  if ! disc=$("$SWEEP_GEN" make "$src" "$variant" "$dir/disc" 2> "$SWEEP_OUT/logs/$n.log"); then
    class=generator
  else
    mkdir -p "$dir/root"
    # shellcheck disable=SC2086  # the words are split on purpose
    timeout -k 5 "$SWEEP_LIMIT" "$SWEEP_HOST" -q --root "$dir/root" --disc "$disc" ${!words_var} \
      < /dev/null > "$SWEEP_OUT/logs/$n.log" 2>&1 || rc=$?
    if grep -q 'ERROR: LeakSanitizer' "$SWEEP_OUT/logs/$n.log"; then
      class=leak
    elif [ "$rc" -eq 86 ] || grep -qE 'ERROR: AddressSanitizer|runtime error:|UndefinedBehaviorSanitizer' \
        "$SWEEP_OUT/logs/$n.log"; then
      class=sanitizer
    elif [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
      class=hang
    elif [ "$rc" -eq 0 ]; then
      class=ok
    elif [ "$rc" -eq 1 ]; then
      class=error
    else
      class=crash
    fi
  fi
  case $class in ok | error) rm -f "$SWEEP_OUT/logs/$n.log" ;; esac
  rm -rf "$dir"
  printf '%s %s %s %s %s %s %s\n' "$n" "$class" "$rc" \
    "$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')" "$src" "$format" "$variant" \
    > "$SWEEP_OUT/results/$n"
}
export -f run_one

awk '{ print NR, $1, $2, $3 }' "$out/chosen" | xargs -P "$jobs" -n 4 bash -c 'run_one "$@"' _
cat "$out"/results/* | sort -n > "$out/results.txt"

echo
awk '{ c[$6, $2]++; c["all", $2]++; f[$6] = 1 }
  END {
    n = split("ok error crash sanitizer leak hang generator", k, " ")
    printf "%-6s", "format"; for (i = 1; i <= n; i++) printf " %9s", k[i]; printf "\n"
    m = split("dvd bd vcd cdda all", r, " ")
    for (j = 1; j <= m; j++) {
      if (r[j] != "all" && !(r[j] in f)) continue
      printf "%-6s", r[j]; for (i = 1; i <= n; i++) printf " %9d", c[r[j], k[i]]; printf "\n"
    }
  }' "$out/results.txt"
printf '(ok: exit 0; error: exit 1, a clean failure; hang: past %s s; slowest run %s s)\n' "$limit" \
  "$(sort -k4 -g "$out/results.txt" | tail -1 | awk '{ print $4 }')"

failed=0
while read -r n class rc secs src format variant; do
  case $class in ok | error) continue ;; esac
  failed=1
  echo
  echo "FAILED $class (status $rc, $secs s): $src $variant"
  echo "  remake: $gen make $src $variant /tmp/damaged"
  echo "  run:    $host --disc \$(that path) ${words[$format]}"
  echo "  rerun:  bash scripts/damage-sweep.sh --only '$src $variant'"
  echo "  log:    $out/logs/$n.log"
done < "$out/results.txt"
rm -rf "$out/work"
exit "$failed"
