#!/usr/bin/env bash
# The event loop's figures, measured on the real terminal backend in tmux:
#   (a) ticks per second while a 1-ms timer runs, and the CPU that costs;
#   (b) the CPU the program takes while it waits at its start window.
# Usage: bench/tick_rate.sh [TICK_PROBE SKYDRIFT]
# Without arguments it builds both in build/ first. Each run has its own tmux
# server and working directory, both removed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ]; then
  cmake -S "$root" -B "$root/build" >/dev/null
  cmake --build "$root/build" -j"$(nproc)" --target skydrift skydrift_tick_probe >/dev/null
  set -- "$root/build/skydrift_tick_probe" "$root/build/skydrift"
fi
probe=$(realpath "$1")
program=$(realpath "$2")
probe_seconds=10
idle_seconds=10

work=$(mktemp -d)
servers=()
cleanup() {
  for s in "${servers[@]}"; do tmux -L "$s" kill-server 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

hz=$(getconf CLK_TCK)
# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
now() { date +%s.%N; }
# CPU per cent of process $1 over $2 seconds of wall time.
cpu_percent() {
  local pid=$1 span=$2 t0 c0 t1 c1
  t0=$(now); c0=$(cpu_ticks "$pid")
  sleep "$span"
  t1=$(now); c1=$(cpu_ticks "$pid")
  awk -v c="$((c1 - c0))" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%.2f", 100 * c / hz / (t1 - t0) }'
}
# Starts a command in a fresh 80x25 tmux server named $1, in directory $2;
# sets pid to the command's process.
start() {
  local name=$1 dir=$2; shift 2
  servers+=("$name")
  tmux -L "$name" -f /dev/null new-session -d -x 80 -y 25 -c "$dir" "exec $*"
  pid=$(tmux -L "$name" display-message -p '#{pane_pid}')
}

# (a) The probe counts its 1-ms timer's ticks for probe_seconds.
mkdir -p "$work/probe"
start "skydrift-tick-$$" "$work/probe" "$probe" "$probe_seconds" "$work/probe/result"
sleep 0.5
probe_cpu=$(cpu_percent "$pid" $((probe_seconds - 1)))
for _ in $(seq 50); do [ -s "$work/probe/result" ] && break; sleep 0.2; done
if [ ! -s "$work/probe/result" ]; then
  echo "tick probe wrote no result" >&2
  exit 1
fi
read -r ticks seconds < "$work/probe/result"
awk -v n="$ticks" -v s="$seconds" -v cpu="$probe_cpu" \
  'BEGIN { printf "1-ms timer: %d ticks in %.2f s = %.0f ticks/s, CPU %s %%\n", n, s, n / s, cpu }'

# (b) The program in an empty directory sits at its start window.
mkdir -p "$work/idle"
start "skydrift-idle-$$" "$work/idle" "$program"
sleep 2
idle_cpu=$(cpu_percent "$pid" $((idle_seconds - 2)))
echo "start window, idle: CPU $idle_cpu % over $((idle_seconds - 2)) s"
