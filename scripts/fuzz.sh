#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan, UBSan) in build-fuzz/ and runs each for a
# bounded time from its committed seed corpus:
#   vbscript_fuzz      the VBScript lexer and parser alone
#   vbscript_run_fuzz  compiles and runs the script, in a step and memory budget
#   ini_fuzz           the INI reader and the shortcut file loader
#   inkml_fuzz         the InkML reader
#   keys_fuzz          the key language against a recording keyboard
# Fails when a fuzzer finds an input that crashes, hangs or leaks; the input is left in
# build-fuzz/ and the log in build-fuzz/NAME.log.
#   scripts/fuzz.sh [SECONDS]   (the time of each target but the run target, which gets
#                                twice as long; 20 by default)
# The mutations start from a fixed seed (QV_FUZZ_SEED, 1 by default), so the test command
# tries much the same inputs every time and a failure is not a matter of luck; set
# QV_FUZZ_SEED=0 for a random seed when hunting for new findings.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
fuzz_seed=${QV_FUZZ_SEED:-1}

# target           corpus (tests/fuzz/)  dictionary     longest input  seconds
targets=(
  "vbscript_fuzz     vbscript-corpus       vbscript.dict  4096           $seconds"
  "vbscript_run_fuzz vbscript-run-corpus   vbscript.dict  4096           $((seconds * 2))"
  "ini_fuzz          ini-corpus            ini.dict       8192           $seconds"
  "inkml_fuzz        inkml-corpus          inkml.dict     8192           $seconds"
  "keys_fuzz         keys-corpus           keys.dict      1024           $seconds"
)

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
failed=0
for row in "${targets[@]}"; do
  read -r name corpus dict maxlen time <<< "$row"
  mkdir -p "$scratch/$name"
  status=0
  "./$name" -seed="$fuzz_seed" -max_total_time="$time" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 -max_len="$maxlen" \
    -dict="../tests/fuzz/$dict" -print_final_stats=1 "$scratch/$name" "../tests/fuzz/$corpus" \
    > "$name.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 80 "$name.log"
    echo "$name: fuzzing found a failing input (see build-fuzz/$name.log)"
    failed=1
    continue
  fi
  echo "$name:"
  grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$name.log" || true
done
exit "$failed"
