#!/usr/bin/env bash
# Builds the VBScript fuzz targets with clang (libFuzzer, ASan, UBSan) in build-fuzz/ and
# runs each for a bounded time from its committed seed corpus:
#   vbscript_fuzz      the lexer and parser alone (tests/fuzz/vbscript-corpus)
#   vbscript_run_fuzz  compiles and runs, in a step and memory budget (tests/fuzz/vbscript-run-corpus)
# Fails when a fuzzer finds an input that crashes, hangs or leaks; the input is left in
# build-fuzz/.
#   scripts/fuzz.sh [SECONDS]   (seconds for each target, 50 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-50}

if [ ! -f build-fuzz/build.ninja ]; then
  cmake -S tests/fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ > /dev/null
fi
cmake --build build-fuzz > /dev/null

# New inputs go to scratch folders; the committed seeds are only read.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd build-fuzz
status=0
for target in vbscript_fuzz vbscript_run_fuzz; do
  case $target in
    vbscript_fuzz) corpus=../tests/fuzz/vbscript-corpus ;;
    vbscript_run_fuzz) corpus=../tests/fuzz/vbscript-run-corpus ;;
  esac
  mkdir -p "$scratch/$target"
  rc=0
  ./$target -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 -max_len=4096 \
    -dict=../tests/fuzz/vbscript.dict -print_final_stats=1 "$scratch/$target" "$corpus" \
    > "$target.log" 2>&1 || rc=$?
  if [ "$rc" -ne 0 ]; then
    tail -n 80 "$target.log"
    echo "$target found a failing input (see build-fuzz/$target.log)"
    status=$rc
    continue
  fi
  echo "$target: $(grep -E '^stat::number_of_executed_units' "$target.log" | awk '{print $2}') runs in ${seconds}s"
done
exit "$status"
