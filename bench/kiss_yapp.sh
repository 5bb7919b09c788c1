#!/usr/bin/env bash
# YAPP over the TNC inside the program: the simulated KISS channels in virtual
# time (build/skydrift_kiss_bench: 100 KB down and up at 1200 and 9600 bit/s,
# without loss and with 5 % lost, against the channel's ideal), then a 100-KB
# YD through the Direwolf rig at 9600 baud in real time (a few minutes).
# Fails when a target is missed or a file differs.
# Usage: bench/kiss_yapp.sh [BUILD]   (default: build/)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" -j4 --target skydrift_kiss_bench skydrift-sim skydrift_direwolf_session \
  >/dev/null
echo "== simulated KISS channels, virtual time"
"$build/skydrift_kiss_bench" --gtest_brief=1
echo "== Direwolf at 9600 baud, real time"
SKYDRIFT_DOWNLOAD_ONLY=1 SKYDRIFT_NO_JOB=1 bash "$root/tests/direwolf/direwolf_test.sh" "$build/skydrift-sim" \
  "$build/skydrift_direwolf_session" 9600 102400
