#!/usr/bin/env bash
# CPU a byte over KISS, both ways: the program (build-release's
# skydrift_kiss_cpu_bench) against skydrift-sim serving the BBS over KISS on a
# loopback port, radio at 1 Mbit/s, a YD and a YU of SIZE bytes (default
# 102400). Prints bytes, wall time, CPU and us a byte; fails above 2 us.
# Usage: bench/kiss_cpu.sh [BUILD [SIZE]]   (default: build-release/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build-release}")
size=${2:-102400}
if [ $# -eq 0 ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j4 --target skydrift_kiss_cpu_bench skydrift-sim >/dev/null
work=$(mktemp -d)
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
mkdir -p bbs/files bbs/upload
head -c "$size" /dev/urandom >bbs/files/DATA.BIN
cat >skydrift.sim <<'WORLD'
[kiss]
bit_rate 1000000
txdelay 0.001
[bbs N0BBS-1]
connect_delay 0.1
files_dir bbs/files
upload_dir bbs/upload
WORLD
for try in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 40000))
  "$build/skydrift-sim" --kiss-tcp "$port" --world skydrift.sim 2>sim.err &
  sim_pid=$!
  sleep 0.3
  kill -0 "$sim_pid" 2>/dev/null && break
  sim_pid=
done
[ -n "$sim_pid" ] || { echo "no free port for skydrift-sim"; cat sim.err; exit 1; }
SKYDRIFT_KISS="127.0.0.1:$port" "$build/skydrift_kiss_cpu_bench" --gtest_brief=1
