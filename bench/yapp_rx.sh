#!/usr/bin/env bash
# The YAPP receiver in virtual time at the real backend's tick rate: a 2 MB
# download at 19200, 38400, 115200 and 460800 baud beside the line's own limit
# (the share of the line; target at 115200 and 460800: at least 97 %), and the
# peak resident memory of a 100 MB download at 38400 and 460800 (target: under
# 20 MB whatever the size).
# Usage: bench/yapp_rx.sh [TICKS_PER_SECOND]
# Without an argument the tick rate is measured first with bench/tick_rate.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build" >/dev/null
cmake --build "$root/build" -j4 --target skydrift_yapp_rx_bench >/dev/null
ticks=${1:-}
if [ -z "$ticks" ]; then
  line=$("$root/bench/tick_rate.sh" | grep '1-ms timer')
  echo "$line"
  ticks=$(sed -E 's/.*= ([0-9.]+) ticks\/s.*/\1/' <<<"$line")
fi
bench=$root/build/skydrift_yapp_rx_bench
for baud in 19200 38400 115200 460800; do
  "$bench" rate --ticks "$ticks" --baud "$baud" --bytes 2097152
done
for baud in 38400 460800; do "$bench" memory --ticks "$ticks" --baud "$baud"; done
