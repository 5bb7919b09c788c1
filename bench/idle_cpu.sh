#!/usr/bin/env bash
# The CPU the real program takes when nothing happens, in each of its idle
# states, in an 80x25 tmux pane: the start window; the terminal with the link
# up and nothing arriving; the terminal showing the port-error panel; the
# download window before GO; and a download job waiting for its start time.
# Each is measured over some seconds from the process's CPU time; fails when
# one of them takes 0.5 % of a core or more.
# Usage: bench/idle_cpu.sh [SKYDRIFT SKYDRIFT_SIM]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ]; then
  cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build-release" -j4 --target skydrift skydrift-sim >/dev/null
  set -- "$root/build-release/skydrift" "$root/build-release/skydrift-sim"
fi
program=$(realpath "$1")
sim=$(realpath "$2")
seconds=10
ceiling=0.5

work=$(mktemp -d)
servers=()
sim_pid=
cleanup() {
  for s in "${servers[@]}"; do tmux -L "$s" kill-server 2>/dev/null || true; done
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

hz=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
now() { date +%s.%N; }
server=
screen() { tmux -L "$server" capture-pane -p; }
keys() { tmux -L "$server" send-keys "$@"; }
wait_for() {
  local i
  for ((i = 0; i < 200; i++)); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  echo "screen never showed '$1':"
  screen
  exit 1
}
# Starts the program in a fresh 80x25 tmux server in directory $1; sets pid.
start() {
  server="skydrift-idle-$$-${#servers[@]}"
  servers+=("$server")
  tmux -L "$server" -f /dev/null new-session -d -x 80 -y 25 -c "$1" \
    "echo \$\$ >pid; TERM=xterm-256color exec $program"
  wait_for "Start"
  pid=$(cat "$1/pid")
}
# Settings of the demo with line 1 (the port) set to $2, into directory $1.
settings() {
  sed "s|^001\..*|001.$2\r|;s|^013\..*|013.NOT\r|" "$root/sim/demo/SKYDRIFT.SET" >"$1/SKYDRIFT.SET"
}
failed=0
# Measures the program's CPU over the seconds, after a settling second.
measure() {
  local what=$1 c0 c1 t0 t1 cpu
  sleep 1
  t0=$(now); c0=$(cpu_ticks "$pid")
  sleep "$seconds"
  t1=$(now); c1=$(cpu_ticks "$pid")
  cpu=$(awk -v c="$((c1 - c0))" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%.2f", 100 * c / hz / (t1 - t0) }')
  printf '%-40s %5s %% of a core over %s s\n' "$what:" "$cpu" "$seconds"
  if ! awk -v c="$cpu" -v m="$ceiling" 'BEGIN { exit !(c < m) }'; then
    echo "FAIL: $what takes $cpu % (ceiling $ceiling %)"
    failed=1
  fi
}

mkdir -p "$work/start" "$work/link/bbs/files" "$work/noport" "$work/job"
cat >"$work/link/skydrift.sim" <<'WORLD'
[line]
baud 9600
[tnc]
mycall N0SKY
[bbs N0BBS-1]
connect_delay 0.1
files_dir bbs/files
WORLD
(cd "$work/link" && exec "$sim" --pty "$work/link/tnc" >/dev/null 2>&1) &
sim_pid=$!
for ((i = 0; i < 50; i++)); do [ -e "$work/link/tnc" ] && break; sleep 0.1; done

start "$work/start"
measure "start window"

settings "$work/link" "$work/link/tnc"
start "$work/link"
keys M-s
wait_for "End"
keys -l "c N0BBS-1"
keys Enter
wait_for "BBS (H for help) >"
measure "terminal, link up"

# The download window before GO, and then a job that starts in two hours.
keys -l "b"
keys Enter
wait_for "DISCONNECTED"
keys M-f
wait_for "SKYDRIFT"
keys M-a Down M-o
wait_for "Automatic YAPP files DOWNLOAD"
measure "download window"
keys -l "N0BBS-1"
keys Tab
keys -l "ONE.BIN"
keys M-m
keys -l "1"
keys Tab
keys -l "$(date -d '+2 hours' +%H:%M)"
keys M-g
wait_for "Job start at"
measure "download job waiting for its start time"

settings "$work/noport" "$work/noport/no-such-device"
start "$work/noport"
keys M-s
wait_for "Communication Port ERROR"
measure "terminal, port-error panel"

exit "$failed"
