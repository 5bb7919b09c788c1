#!/usr/bin/env bash
# The YAPP receiver in virtual time at the real backend's tick rate: a 1 MB
# download at 19200 and 38400 baud beside the line's own limit, and the peak
# resident memory of a 100 MB download.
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
for baud in 19200 38400; do "$bench" rate --ticks "$ticks" --baud "$baud"; done
"$bench" memory --ticks "$ticks" --baud 38400
