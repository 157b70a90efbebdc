#!/usr/bin/env bash
# Fuzzes the scene-file loader with libFuzzer (clang), the engine and the scripts instrumented.
#   tools/fuzz.sh                         the check ./test runs: a fixed number of inputs from a
#                                         fixed seed over the committed corpus, so the same commit
#                                         passes or fails on every machine
#   tools/fuzz.sh --open [SECONDS] [WORKERS]   open-ended (default 1800 s, 2 workers), random
#                                         seeds; for developers, not for ./test
# tests/fuzz/corpus/ holds the game's scenes and every input that ever crashed the loader. An
# open-ended run keeps the inputs it finds in build-fuzz/found/ and any crash as
# build-fuzz/crash-*; a crash goes into the corpus with its fix.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=20000
SEED=1

cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLITTLEHOUSE_SANITIZE=ON -DLITTLEHOUSE_FUZZ=ON \
  -DLITTLEHOUSE_WINDOW=OFF -DLITTLEHOUSE_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target scene_fuzz
fuzz="$PWD/build-fuzz/tests/fuzz/scene_fuzz"
limits=(-timeout=10 -rss_limit_mb=2048 -max_len=65536)
export ASAN_OPTIONS=detect_leaks=0

if [ "${1:-}" = "--open" ]; then
  seconds="${2:-1800}"
  workers="${3:-2}"
  mkdir -p build-fuzz/found
  cd build-fuzz
  # New inputs go into found/ (the first folder); the committed corpus is only read.
  exec nice "$fuzz" "${limits[@]}" -max_total_time="$seconds" -fork="$workers" -ignore_crashes=1 \
    -print_final_stats=1 found ../tests/fuzz/corpus
fi

# New inputs go into a scratch folder; the committed ones are read in name order from a list, not
# from a folder, whose order differs from one file system to another.
work=build-fuzz/run
rm -rf "$work" && mkdir -p "$work/corpus"
seeds="$(LC_ALL=C ls -d "$PWD"/tests/fuzz/corpus/* | paste -sd,)"
cd "$work"
# Nothing that depends on the clock, on addresses or on that order steers it: no re-reading of
# the corpus folder each second, no mutations from compared values (some are pointers), no shuffle.
if ! "$fuzz" "${limits[@]}" -seed="$SEED" -runs="$RUNS" -reload=0 -use_cmp=0 -shuffle=0 \
  -seed_inputs="$seeds" -print_final_stats=1 corpus >log 2>&1; then
  tail -n 40 log
  echo "fuzz: a crash (above); its input is in $work/crash-*"
  exit 1
fi
grep -E "^stat::number_of_executed_units|^stat::new_units_added|^Done" log || true
echo "fuzz: $RUNS inputs from seed $SEED, no crash"
