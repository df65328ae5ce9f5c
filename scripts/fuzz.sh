#!/usr/bin/env bash
# Builds the VBScript lexer and parser fuzz target with clang (libFuzzer, ASan, UBSan) in
# build-fuzz/ and runs it for a bounded time from the committed seed corpus. Fails when
# the fuzzer finds an input that crashes; the input is left in build-fuzz/.
#   scripts/fuzz.sh [SECONDS]   (60 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

if [ ! -f build-fuzz/build.ninja ]; then
  cmake -S tests/fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ > /dev/null
fi
cmake --build build-fuzz > /dev/null

# New inputs go to a scratch folder; the committed seeds are only read.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd build-fuzz
status=0
./vbscript_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -dict=../tests/fuzz/vbscript.dict -print_final_stats=1 "$scratch" ../tests/fuzz/vbscript-corpus \
  > fuzz.log 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 80 fuzz.log
  echo "fuzzing found a failing input (see build-fuzz/fuzz.log)"
  exit "$status"
fi
grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' fuzz.log || true
