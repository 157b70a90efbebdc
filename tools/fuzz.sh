#!/usr/bin/env bash
# Fuzzes the scene-file loader with libFuzzer (clang) for a bounded time.
#   tools/fuzz.sh [SECONDS]     (default 60)
# Starts from the game's own scene files; a crash leaves crash-* files in build-fuzz/ and fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLITTLEHOUSE_SANITIZE=ON -DLITTLEHOUSE_FUZZ=ON \
  -DLITTLEHOUSE_WINDOW=OFF -DLITTLEHOUSE_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target scene_fuzz
corpus=build-fuzz/corpus
mkdir -p "$corpus"
cp assets/scenes/*.yaml "$corpus"/
find tests/data -name '*.yaml' -exec cp {} "$corpus"/ \; 2>/dev/null || true
cd build-fuzz
ASAN_OPTIONS=detect_leaks=0 ./tests/fuzz/scene_fuzz -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=4096 -print_final_stats=1 corpus 2>&1 | tail -n 12
