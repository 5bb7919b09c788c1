#!/usr/bin/env bash
# YAPP throughput in real time: the real program in tmux (the real backend and
# its tick) against skydrift-sim on a pseudo-terminal whose radio is far
# faster than the serial line, so the line is the only limit.
#
#   download BAUD: a YD of a 1 MB file in 250-byte blocks, then the same bytes
#     as a text download (D) over the same line, which moves them raw; the
#     data phase (first block to EF) against the raw run (first byte to Ctrl-Z),
#     and the whole YD (command to the program's first write after the file's
#     end, its AF).
#   upload BAUD SIZE: a YU of SIZE bytes; its data phase against the line.
#
# Usage: bench/yapp_transfer.sh RUN [SKYDRIFT SIM]   (default: build/)
#   RUN: download19200, download38400 or upload19200; each is one run (the
#   downloads take about 20 and 10 minutes, the upload about 8), so several
#   may go side by side, each started on its own.
# BENCH_DOWNLOAD_BYTES and BENCH_UPLOAD_BYTES change the sizes.
# No pipefail: the searches below stop reading at their first match.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
run=${1:?which run}
shift
if [ $# -eq 0 ]; then
  cmake -S "$root" -B "$root/build" >/dev/null
  cmake --build "$root/build" -j4 --target skydrift skydrift-sim >/dev/null
  set -- "$root/build/skydrift" "$root/build/skydrift-sim"
fi
program=$(realpath "$1")
sim=$(realpath "$2")
work=$(mktemp -d)
servers=()
pids=()
# Each run cleans up its own station and tmux server; the directory goes last.
stop_run() {
  for s in "${servers[@]}"; do tmux -L "$s" kill-server 2>/dev/null || true; done
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
}
trap 'rm -rf "$work"' EXIT
download_bytes=${BENCH_DOWNLOAD_BYTES:-1048576}
upload_bytes=${BENCH_UPLOAD_BYTES:-102400}

# Seconds of the day from a transcript's "HH:MM:SS.mmm".
seconds_of() { awk -F'[:. ]' '{ printf "%.3f\n", $1 * 3600 + $2 * 60 + $3 + $4 / 1000 }'; }
# The time of the first transcript line at or after line $2 matching $3.
first_time() {
  tail -n +"$2" "$1" | grep -m1 -F -- "$3" | seconds_of
}
line_of() { grep -n -m1 -F -- "$2" "$1" | cut -d: -f1; }
# The first line after line $2 in direction $3 ("<" or ">"), and the last one
# before line $2, as times: where a phase begins and ends on the line.
after() { tail -n +"$(($2 + 1))" "$1" | grep -m1 -E "^[0-9:.]+ $3 " | seconds_of; }
before() { head -n "$(($2 - 1))" "$1" | grep -E "^[0-9:.]+ $3 " | tail -n 1 | seconds_of; }

# Sets up a run: world, settings, the station and the program at its terminal,
# connected to the BBS. $1 = name, $2 = baud.
start_run() {
  local dir=$work/$1 socket=bench-$1-$$ i
  mkdir -p "$dir/bbs/files"
  cat >"$dir/skydrift.sim" <<'WORLD'
[radio]
rate 1000000
paclen 256
frame_delay 0.001
[tnc]
mycall N0SKY
[bbs N0BBS-1]
connect_delay 1
files_dir bbs/files
upload_dir bbs/upload
# The simulated BBS starts its wait for AF when it has queued the whole file,
# not when the file has left the line; a megabyte takes longer than 119 s.
yapp_timeout 3600
WORLD
  sed "s|^001\..*|001.$dir/tnc\r|;s|^002\..*|002.$2\r|;s|^013\..*|013.NOT\r|" \
    "$root/sim/demo/SKYDRIFT.SET" >"$dir/SKYDRIFT.SET"
  (cd "$dir" && exec "$sim" --pty "$dir/tnc" --world "$dir/skydrift.sim" --fast-radio \
    --baud "$2" --transcript "$dir/transcript") >/dev/null 2>&1 &
  pids+=($!)
  for ((i = 0; i < 50; i++)); do [ -e "$dir/tnc" ] && break; sleep 0.1; done
  servers+=("$socket")
  tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$dir" "TERM=xterm-256color $program"
  wait_screen "$1" "Set TNC" 10
  keys "$1" M-s
  wait_screen "$1" "F10 End" 10
  keys "$1" -l "c N0BBS-1"
  keys "$1" Enter
  wait_screen "$1" "BBS (H for help) >" 30
}
keys() {
  local name=$1
  shift
  tmux -L "bench-$name-$$" send-keys "$@"
}
wait_screen() {
  local i
  for ((i = 0; i < $3 * 10; i++)); do
    tmux -L "bench-$1-$$" capture-pane -p | grep -qF -- "$2" && return 0
    sleep 0.1
  done
  echo "$1: the screen never showed '$2'" >&2
  tmux -L "bench-$1-$$" capture-pane -p >&2
  exit 1
}
# FILES, a mode (TX first when $2 is tx), the row, the names, WAIT.
transfer() {
  local name=$1 direction=$2 row=$3 remote=$4 local=$5 i
  keys "$name" M-f
  wait_screen "$name" "Exchange" 10
  [ "$direction" = tx ] && keys "$name" M-t
  for ((i = 0; i < row; i++)); do keys "$name" Down; done
  keys "$name" M-o
  wait_screen "$name" "REMOTE File Name" 10
  keys "$name" M-r
  keys "$name" -l "$remote"
  keys "$name" M-l
  keys "$name" -l "$local"
  keys "$name" M-w
}

download() {
  local name=download$1 baud=$1 dir size=$download_bytes t
  dir=$work/$name
  start_run "$name" "$baud"
  # Printable bytes without CR or Ctrl-Z, so the text download moves them as they are.
  head -c "$size" /dev/urandom | base64 -w 0 >"$dir/random.b64"
  head -c "$size" "$dir/random.b64" >"$dir/bbs/files/BIG.DAT"
  transfer "$name" rx 3 BIG.DAT big.yapp
  wait_screen "$name" "NORMAL END" 1200
  keys "$name" M-q
  cmp -s "$dir/bbs/files/BIG.DAT" "$dir/big.yapp" || { echo "$name: YD file differs" >&2; exit 1; }
  sleep 5
  transfer "$name" rx 0 BIG.DAT big.text
  for ((t = 0; t < 12000; t++)); do
    [ "$(stat -c %s "$dir/big.text" 2>/dev/null || echo 0)" -ge $size ] && grep -qF '\x1A' "$dir/transcript" && break
    sleep 0.1
  done
  # The data phase: from the first bytes after RF to the last before the
  # program writes again (AF, once the file is complete).
  local tr=$dir/transcript from rf done cmd first ef done_time raw_first raw_end
  from=$(line_of "$tr" "> YD BIG.DAT")
  cmd=$(first_time "$tr" "$from" "> YD BIG.DAT")
  rf=$(($(tail -n +"$from" "$tr" | grep -n -m1 -F '> \x06\x02' | cut -d: -f1) + from - 1))
  done=$(($(tail -n +"$((rf + 1))" "$tr" | grep -n -m1 -E '^[0-9:.]+ > ' | cut -d: -f1) + rf))
  first=$(after "$tr" "$rf" "<")
  ef=$(before "$tr" "$done" "<")
  done_time=$(first_time "$tr" "$done" "> ")
  from=$(line_of "$tr" "> D BIG.DAT")
  raw_first=$(tail -n +"$from" "$tr" | grep -m1 -E '^[0-9:.]+ < [A-Za-z0-9+/]{20}' | seconds_of)
  raw_end=$(first_time "$tr" "$from" '\x1A')
  awk -v baud="$baud" -v size=$size -v c="$cmd" -v f="$first" -v e="$ef" -v a="$done_time" \
    -v rf="$raw_first" -v re="$raw_end" 'BEGIN {
      yapp = size / (e - f); raw = size / (re - rf);
      printf "download %d baud, %d bytes in 250-byte blocks:\n", baud, size
      printf "  line limit %.0f B/s (10 bits a byte)\n", baud / 10
      printf "  raw, same bytes, same line (D):  %.1f s, %.1f B/s\n", re - rf, raw
      printf "  YAPP data phase (after RF..EF): %.1f s, %.1f B/s = %.1f %% of raw\n", e - f, yapp, 100 * yapp / raw
      printf "  whole YD (command..AF):          %.1f s, %.1f B/s\n", a - c, size / (a - c)
    }'
}

upload() {
  local name=upload$1 baud=$1 size=$2 dir
  dir=$work/$name
  start_run "$name" "$baud"
  head -c "$size" /dev/urandom >"$dir/UP.BIN"
  transfer "$name" tx 3 UP.BIN UP.BIN
  wait_screen "$name" "NORMAL END" 1200
  cmp -s "$dir/UP.BIN" "$dir/bbs/upload/UP.BIN" || { echo "$name: upload differs" >&2; exit 1; }
  # The data phase: from the first write after RF to the last before AF.
  local tr=$dir/transcript from rf af first ef
  from=$(line_of "$tr" "> YU UP.BIN")
  rf=$(($(tail -n +"$from" "$tr" | grep -n -m1 -F '< \x06\x02' | cut -d: -f1) + from - 1))
  af=$(($(tail -n +"$from" "$tr" | grep -n -m1 -F '< \x06\x03' | cut -d: -f1) + from - 1))
  first=$(after "$tr" "$rf" ">")
  ef=$(before "$tr" "$af" ">")
  awk -v baud="$baud" -v size="$size" -v f="$first" -v e="$ef" 'BEGIN {
      printf "upload %d baud, %d bytes: data phase %.1f s, %.1f B/s; line limit %.0f B/s (%.1f %%)\n",
        baud, size, e - f, size / (e - f), baud / 10, 100 * size / (e - f) / (baud / 10)
    }'
}

trap 'stop_run; rm -rf "$work"' EXIT
case $run in
  download19200) download 19200 ;;
  download38400) download 38400 ;;
  upload19200) upload 19200 "$upload_bytes" ;;
  *) echo "unknown run $run" >&2; exit 2 ;;
esac
