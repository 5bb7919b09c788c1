#!/usr/bin/env bash
# The real program on a pseudo-terminal served by skydrift-sim at 38400 baud
# (a radio faster than the line): a BBS sends a 100 KB text in one burst.
# Reports whether the screen shows its end exactly, how long after the last
# byte left the station the screen was current (the ceiling: 1 s), the CPU the
# program took per received byte (the ceiling: 2 us), and its CPU with the
# link up and nothing arriving (the ceiling: 0.5 %). Fails when one of them
# misses.
# Usage: bench/terminal_burst.sh [SKYDRIFT SKYDRIFT_SIM]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ]; then
  cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build-release" -j4 --target skydrift skydrift-sim >/dev/null
  set -- "$root/build-release/skydrift" "$root/build-release/skydrift-sim"
fi
program=$(realpath "$1")
sim=$(realpath "$2")
idle_seconds=10
burst_bytes=102400

work=$(mktemp -d)
server="skydrift-burst-$$"
sim_pid=
cleanup() {
  tmux -L "$server" kill-server 2>/dev/null || true
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

hz=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
now() { date +%s.%N; }
screen() { tmux -L "$server" capture-pane -p; }
wait_for() {
  local i
  for ((i = 0; i < ${2:-100} * 20; i++)); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  echo "screen never showed '$1':"
  screen
  exit 1
}

cd "$work"
mkdir -p bbs/files
awk -v total="$burst_bytes" 'BEGIN {
  n = 0; size = 0
  while (size < total - 64) { line = sprintf("%06d The quick brown fox jumps over the lazy dog 0123456789", ++n); printf "%s\r\n", line; size += length(line) + 2 }
  printf "END-OF-BURST\r\n" }' >bbs/files/burst.txt
cat >skydrift.sim <<'WORLD'
[line]
baud 38400
[radio]
rate 1000000
frame_delay 0.001
[tnc]
mycall N0SKY
[bbs N0BBS-1]
connect_delay 0.1
files_dir bbs/files
WORLD
"$sim" --pty "$work/tnc" --transcript "$work/transcript" >/dev/null 2>&1 &
sim_pid=$!
for ((i = 0; i < 50; i++)); do [ -e "$work/tnc" ] && break; sleep 0.1; done
sed "s|^001\..*|001.$work/tnc\r|;s|^002\..*|002.38400\r|;s|^013\..*|013.NOT\r|" \
  "$root/sim/demo/SKYDRIFT.SET" >SKYDRIFT.SET

tmux -L "$server" -f /dev/null new-session -d -x 80 -y 25 -c "$work" \
  "echo \$\$ >pid; TERM=xterm-256color exec $program"
wait_for "Start" 10
pid=$(cat pid)
tmux -L "$server" send-keys M-s
wait_for "End" 10
tmux -L "$server" send-keys -l "c N0BBS-1"
tmux -L "$server" send-keys Enter
wait_for "BBS (H for help) >" 20
sleep 1
c0=$(cpu_ticks "$pid"); t0=$(now)
tmux -L "$server" send-keys -l "D burst.txt"
tmux -L "$server" send-keys Enter
wait_for "END-OF-BURST" 120
shown=$(now); c1=$(cpu_ticks "$pid")
# The last byte of the burst left the station at the last "<" line of the
# transcript that holds the end marker (time of day, hh:mm:ss.mmm).
last=$(grep '^[0-9:.]* < .*END-OF-BURST' transcript | tail -n 1 | cut -d' ' -f1)
last_s=$(awk -F: -v t="$last" 'BEGIN { split(t, a, ":"); print a[1] * 3600 + a[2] * 60 + a[3] }')
shown_tod=$(date -d "@$shown" +%H:%M:%S.%N | awk -F: '{ print $1 * 3600 + $2 * 60 + $3 }')
lag=$(awk -v a="$shown_tod" -v b="$last_s" 'BEGIN { printf "%.3f", a - b }')

# The screen's last lines are the file's last lines, in order.
expected=$(tail -n 16 bbs/files/burst.txt | tr -d '\r')
if screen | tr -d '\r' | grep -F -x -f <(printf '%s\n' "$expected") | diff -q - <(printf '%s\n' "$expected") >/dev/null; then
  complete=yes
else
  complete=NO
fi
burst_cpu=$(awk -v c="$((c1 - c0))" -v hz="$hz" 'BEGIN { printf "%.2f", c / hz }')
per_byte=$(awk -v c="$((c1 - c0))" -v hz="$hz" -v n="$burst_bytes" 'BEGIN { printf "%.2f", 1e6 * c / hz / n }')
burst_wall=$(awk -v a="$shown" -v b="$t0" 'BEGIN { printf "%.1f", a - b }')

sleep 2
i0=$(cpu_ticks "$pid"); it0=$(now)
sleep "$idle_seconds"
i1=$(cpu_ticks "$pid"); it1=$(now)
idle=$(awk -v c="$((i1 - i0))" -v hz="$hz" -v t0="$it0" -v t1="$it1" \
  'BEGIN { printf "%.2f", 100 * c / hz / (t1 - t0) }')

echo "burst:        $burst_bytes bytes at 38400 baud in ${burst_wall} s, end of text shown exactly: $complete"
echo "screen lag:   ${lag} s after the last byte left the station (ceiling 1 s)"
echo "burst CPU:    ${burst_cpu} s of CPU for the burst, ${per_byte} us a byte (ceiling 2 us)"
echo "idle CPU:     ${idle} % over ${idle_seconds} s with the link up (ceiling 0.5 %)"
failed=0
miss() { echo "FAIL: $1"; failed=1; }
[ "$complete" = yes ] || miss "the screen does not end with the burst's last lines"
awk -v l="$lag" 'BEGIN { exit !(l <= 1) }' || miss "the screen was current only ${lag} s after the last byte"
awk -v p="$per_byte" 'BEGIN { exit !(p <= 2) }' || miss "${per_byte} us of CPU a received byte"
awk -v i="$idle" 'BEGIN { exit !(i < 0.5) }' || miss "${idle} % of CPU idle with the link up"
exit "$failed"
