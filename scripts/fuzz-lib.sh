# What run-fuzzers.sh and fuzz-campaign.sh share; sourced from the
# repository's root.
FUZZ_BUILD=build/fuzz

# FUZZ_TARGETS: every target the fuzz preset built. None is a failure: a run
# that fuzzed nothing must not pass.
fuzz_find_targets() {
  shopt -s nullglob
  FUZZ_TARGETS=("$FUZZ_BUILD"/tests/fuzz/*_fuzz)
  shopt -u nullglob
  if [ ${#FUZZ_TARGETS[@]} -eq 0 ]; then
    echo "no fuzz targets in $FUZZ_BUILD/tests/fuzz: build the fuzz preset first" >&2
    exit 1
  fi
}

# FUZZ_ARGS for target $1: its dictionary when the format has one, where
# findings go, the corpus that keeps new inputs, then its seeds.
fuzz_args() {
  local name=$1
  local seeds="$FUZZ_BUILD/seeds/$name" dict="tests/fuzz/dict/$name.dict"
  if [ ! -d "$seeds" ]; then
    echo "$name has no seed corpus in $seeds (tests/fuzz/make_seeds.sh writes it)" >&2
    exit 1
  fi
  mkdir -p "$FUZZ_BUILD/corpus/$name" "$FUZZ_BUILD/findings"
  FUZZ_ARGS=(-artifact_prefix="$FUZZ_BUILD/findings/$name-" "$FUZZ_BUILD/corpus/$name" "$seeds")
  if [ -f "$dict" ]; then FUZZ_ARGS=(-dict="$dict" "${FUZZ_ARGS[@]}"); fi
}
