#!/bin/bash
# Builds the libFuzzer targets fuzz/fuzz_TARGET.cpp with clang (AddressSanitizer,
# UndefinedBehaviorSanitizer) in their own build folder and runs them for
# SECONDS each on a corpus seeded from fuzz/corpus/TARGET (and, for the map
# readers, the map fixtures of the tests; for font and tin, the findings kept
# as fixtures). Installs clang when it is missing. The test build replays the
# kept corpus and the same fixtures (the FuzzReplay tests).
#   scripts/fuzz.sh tvd 60      one target
#   scripts/fuzz.sh tvd,dxf 300 several, one after another as cores free
#   scripts/fuzz.sh all 600     every target, FUZZ_PARALLEL (default: the
#                               number of cores) side by side
#   scripts/fuzz.sh merge all   the kept corpus made again: see merge_one
# A run keeps going past a finding (started again); crashes, leaks, time-outs and
# out-of-memory each count as findings and land in build-fuzz/findings/TARGET
# (turn them into test fixtures). The summary lists each target's executions
# and findings; the script fails when there was any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
USAGE="usage: scripts/fuzz.sh TARGET[,TARGET...]|all SECONDS, or scripts/fuzz.sh merge TARGET[,TARGET...]|all"
MODE=run
if [ "${1:-}" = merge ]; then
  MODE=merge
  shift
fi
TARGET=${1:?$USAGE}
SECONDS_TO_RUN=${2:-60}
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}

# clang and its libFuzzer runtime; the rest comes with scripts/test.sh's
# packages.
. scripts/packages.sh
install_missing clang-14 libclang-rt-14-dev
CLANG=$(command -v clang-14 || command -v clang)
CLANGXX=$(command -v clang++-14 || command -v clang++)
export CCACHE_BASEDIR="$PWD"
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

if [ "$TARGET" = all ]; then
  TARGETS=$(cd fuzz && ls fuzz_*.cpp | sed 's/^fuzz_//; s/\.cpp$//')
else
  TARGETS=${TARGET//,/ }
  for t in $TARGETS; do
    [ -f "fuzz/fuzz_$t.cpp" ] || { echo "no fuzz target fuzz/fuzz_$t.cpp" >&2; exit 2; }
  done
fi

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$CLANG" -DCMAKE_CXX_COMPILER="$CLANGXX" \
  -DTERVANDA_FUZZ=ON -DTERVANDA_TESTS=OFF -DTERVANDA_BENCH=OFF > /dev/null
cmake --build "$BUILD" -j"${FUZZ_JOBS:-3}" --target $(for t in $TARGETS; do printf 'fuzz_%s ' "$t"; done)

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export QT_QPA_PLATFORM=offscreen

# Longest input per target: the drawing targets spend their time per byte
# drawing. The shape font's seed of 17 KB is cut to half (its first glyphs
# reach every path of the reader), the maps to the few kilobytes whose
# drawing the target is after.
max_len() {
  case $1 in
    font) echo 8192 ;;
    mapdraw) echo 8192 ;;
    symbol) echo 4096 ;;
    *) echo 65536 ;;
  esac
}

# Copies into folder $2 the inputs of target $1 that live outside its kept
# corpus: the maps of the tests, and the inputs earlier runs found, kept as
# fixtures (fuzz/CMakeLists.txt replays the same files in the tests).
copy_fixtures() {
  case "$1" in
    tvd|insert|mapdraw) find tests -name '*.tvd' -exec cp -n {} "$2/" \; ;;
    font) cp -n tests/document/fixtures/fuzz/*.fnt "$2/" 2>/dev/null || true ;;
    tin) cp -n tests/geodesy/tin/fixtures/fuzz/* "$2/" 2>/dev/null || true ;;
  esac
}

# A kept input that a merge wrote is named by the SHA-1 of its bytes;
# every other name in fuzz/corpus/TARGET is a seed made by hand.
is_merged_name() {
  [[ $1 =~ ^[0-9a-f]{40}$ ]]
}

run_one() {
  local t=$1
  local corpus="$BUILD/corpus/$t" findings="$BUILD/findings/$t" log="$BUILD/logs/$t.log"
  mkdir -p "$corpus" "$findings" "$BUILD/logs"
  touch "$log.start"
  [ -d "fuzz/corpus/$t" ] && cp -n fuzz/corpus/"$t"/* "$corpus/" 2>/dev/null || true
  copy_fixtures "$t" "$corpus"
  # A finding ends the fuzzer after writing it to the findings folder; it
  # starts again on the grown corpus for the time left. (libFuzzer's fork
  # mode goes on by itself, but spends seconds on each of its short jobs,
  # which cost a slow target most of its runs.)
  local end=$((SECONDS + SECONDS_TO_RUN)) left
  : > "$log"
  while left=$((end - SECONDS)); [ "$left" -gt 0 ]; do
    "$BUILD/bin/fuzz_$t" "$corpus" -max_total_time="$left" -max_len="$(max_len "$t")" -timeout=10 \
      -rss_limit_mb=2048 -artifact_prefix="$findings/" -print_final_stats=1 >> "$log" 2>&1 || sleep 1
  done
}

# The kept corpus of a target made again from what runs reached: the
# hand-made seeds and the fixtures go first, then libFuzzer's merge adds,
# from the inputs kept before and the corpus the runs grew in
# $BUILD/corpus/TARGET, one by one (smallest first), each input that
# reaches a branch of the code the others do not. Branches only, not how
# often a loop went round (-use_counters=0): that keeps a few hundred
# inputs per reader instead of thousands. What the merge added replaces
# the merged inputs kept before; seeds stay, fixtures stay where they are.
# Inputs are cut to the run's longest (max_len). So a refresh is: run the
# targets a while (scripts/fuzz.sh all 300), then scripts/fuzz.sh merge
# all, and commit fuzz/corpus.
merge_one() {
  local t=$1 kept="fuzz/corpus/$1" work="$BUILD/merge/$1"
  local log="$BUILD/logs/$t.merge.log" f name
  rm -rf "$work"
  mkdir -p "$work/first" "$work/before" "$BUILD/logs" "$BUILD/corpus/$t"
  if [ -d "$kept" ]; then
    for f in "$kept"/*; do
      [ -f "$f" ] || continue
      name=$(basename "$f")
      if is_merged_name "$name"; then cp "$f" "$work/before/"; else cp "$f" "$work/first/"; fi
    done
  fi
  copy_fixtures "$t" "$work/first"
  ls "$work/first" | sort > "$work/first.list"
  "$BUILD/bin/fuzz_$t" -merge=1 -use_counters=0 -max_len="$(max_len "$t")" -timeout=10 \
    -rss_limit_mb=2048 -merge_control_file="$work/control" -artifact_prefix="$work/" \
    "$work/first" "$work/before" "$BUILD/corpus/$t" > "$log" 2>&1 ||
    { echo "merge of $t failed, fuzz/corpus/$t left as it was (log: $log)" >&2; return 1; }
  mkdir -p "$kept"
  find "$kept" -maxdepth 1 -type f -regextype posix-extended -regex '.*/[0-9a-f]{40}' -delete
  ls "$work/first" | sort | comm -23 - "$work/first.list" | grep -E '^[0-9a-f]{40}$' |
    sed "s|^|$work/first/|" | xargs -r cp -t "$kept/"
  printf '%-10s %5s inputs, %6s bytes\n' "$t" "$(ls "$kept" | wc -l)" \
    "$(cat "$kept"/* | wc -c)"
}

if [ "$MODE" = merge ]; then
  failed=0
  for t in $TARGETS; do
    merge_one "$t" || failed=1
  done
  exit "$failed"
fi

PARALLEL=${FUZZ_PARALLEL:-$(nproc)}
running=0
for t in $TARGETS; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$PARALLEL" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

total=0
printf '%-10s %14s %9s\n' target executions findings
for t in $TARGETS; do
  log="$BUILD/logs/$t.log"
  # Each start of the fuzzer ends with its count of runs.
  execs=$(awk '/^stat::number_of_executed_units:/ { n += $2; seen = 1 } END { if (seen) print n }' "$log")
  n=$(find "$BUILD/findings/$t" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
      -o -name 'oom-*' \) -newer "$log.start" 2>/dev/null | wc -l)
  printf '%-10s %14s %9s\n' "$t" "${execs:-?}" "$n"
  total=$((total + n))
done
echo "findings: $total (logs in $BUILD/logs, inputs in $BUILD/findings)"
[ "$total" -eq 0 ]
