#!/usr/bin/env bash
# Builds the fuzz targets (build-fuzz, with clang) and runs each of them in
# turn for the given number of seconds (default 60), from its seed inputs.
# A crash stops the run; the input that caused it is left in build-fuzz.
#   bench/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
./setup
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DSKYDRIFT_FUZZ=ON -DSKYDRIFT_WERROR=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)"
for source in tests/fuzz/*_fuzz.cpp; do
  name=$(basename "$source" .cpp)
  log=build-fuzz/$name.log
  echo "== $name for $seconds s (log: $log)"
  status=0
  bash tests/fuzz/run_fuzz.sh "build-fuzz/$name" "$seconds" "tests/fuzz/seeds/$name" >"$log" 2>&1 ||
    status=$?
  grep -E '^(stat::|Done|SUMMARY|Test unit written|==[0-9]+==ERROR)' "$log" || true
  if [ "$status" -ne 0 ]; then
    echo "$name: FAILED (exit $status)"
    exit 1
  fi
done
