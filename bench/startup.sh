#!/usr/bin/env bash
# Start-up of the real program in an 80x25 tmux pane: from launch until the
# start window is on the screen, median of 10 runs, beside a plain printf in
# the same tmux (what launching and looking at the pane costs by itself).
# Fails when the median misses the target of 150 ms.
# Usage: bench/startup.sh [SKYDRIFT]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ]; then
  cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build-release" -j4 --target skydrift >/dev/null
  set -- "$root/build-release/skydrift"
fi
program=$(realpath "$1")
runs=10
target_ms=150

work=$(mktemp -d)
server="skydrift-startup-$$"
cleanup() {
  tmux -L "$server" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

now_ns() { date +%s%N; }
# The start window's last row and its buttons; the printf prints the same.
marker="Cambia in: Italiano"

# One run of COMMAND in a fresh window of the server: milliseconds from its
# launch (stamped by the pane's shell just before the exec) until the pane
# shows the marker. The settings file is made on the first run and kept.
time_one() {
  local cmd=$1 i t0 t1
  rm -f "$work/t0"
  tmux -L "$server" new-window -d -t startup: -n run -c "$work" \
    "date +%s%N >t0.tmp; mv t0.tmp t0; TERM=xterm-256color; export TERM; $cmd"
  for ((i = 0; i < 5000; i++)); do
    if tmux -L "$server" capture-pane -p -t startup:run 2>/dev/null | grep -qF -- "$marker"; then
      t1=$(now_ns)
      break
    fi
    sleep 0.002
  done
  t0=$(cat "$work/t0" 2>/dev/null || echo 0)
  tmux -L "$server" kill-window -t startup:run 2>/dev/null || true
  if [ -z "${t1:-}" ] || [ "$t0" = 0 ]; then
    echo "the pane never showed '$marker'" >&2
    exit 1
  fi
  echo $(((t1 - t0) / 1000000))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

tmux -L "$server" -f /dev/null new-session -d -s startup -x 80 -y 25 -c "$work"
baseline=()
program_ms=()
for ((r = 0; r < runs; r++)); do
  baseline+=("$(time_one "printf '%s\n' '$marker'; sleep 5")")
  program_ms+=("$(time_one "exec $program")")
done
base_median=$(printf '%s\n' "${baseline[@]}" | median)
prog_median=$(printf '%s\n' "${program_ms[@]}" | median)
echo "printf:   median ${base_median} ms of $runs runs (${baseline[*]})"
echo "skydrift: median ${prog_median} ms of $runs runs (${program_ms[*]}), target ${target_ms} ms"
if [ "$prog_median" -gt "$target_ms" ]; then
  echo "FAIL: the start window takes longer than ${target_ms} ms"
  exit 1
fi
