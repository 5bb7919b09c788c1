#!/usr/bin/env bash
# YAPP through Direwolf's AGW port (Direwolf's own AX.25) beside the same
# through its KISS port (the program's own AX.25), on the Direwolf rig at
# 9600 baud in real time: a 100-KB YD and YU each way, on a clean channel and
# with sound spoiled now and then (MUTE, as the Direwolf test's lossy run).
# Prints bytes/s, the share of the channel's ideal and AGW / KISS. Fails when
# a session fails or a file differs. Takes some 30 minutes.
# Usage: bench/agw_yapp.sh [BUILD [BYTES [MUTE]]]   (default: build/, 102400, 0.005)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
bytes=${2:-102400}
mute=${3:-0.005}
baud=9600
[ ! -f "$build/CMakeCache.txt" ] || cmake --build "$build" -j4 --target skydrift-sim skydrift_direwolf_session >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for via in kiss agw; do
  for loss in 0 "$mute"; do
    name="$via-$loss"
    echo "== $via, loss $loss" >&2
    SKYDRIFT_VIA=$via SKYDRIFT_NO_JOB=1 bash "$root/tests/direwolf/direwolf_test.sh" \
      "$build/skydrift-sim" "$build/skydrift_direwolf_session" "$baud" "$bytes" "$loss" \
      >"$out/$name.log" 2>&1 || { cat "$out/$name.log" >&2; echo "FAIL: $name" >&2; exit 1; }
    grep -E "^Y[DU] of" "$out/$name.log" >&2
  done
done
# The channel's ideal, as bench/kiss_yapp.sh has it: windows of 7 I frames of
# 256 bytes (16 bytes of framing each), each answered by an RR, each
# transmission keyed up for the rig's TXDELAY of 100 ms.
python3 - "$out" "$baud" "$mute" <<'PY'
import re, sys
out, baud, mute = sys.argv[1], float(sys.argv[2]), sys.argv[3]
i_frame = (14 + 1 + 1 + 256 + 2 + 2) * 8 / baud
rr = (14 + 1 + 2 + 2) * 8 / baud
ideal = 7 * 256 / (0.1 + 7 * i_frame + 0.1 + rr)
rate = {}
for via in ("kiss", "agw"):
    for loss in ("0", mute):
        text = open(f"{out}/{via}-{loss}.log").read()
        for kind, r in re.findall(r"^(Y[DU]) of \d+ bytes: [0-9.]+ s from GO to its end, (\d+) bytes/s",
                                  text, re.M):
            rate[(via, loss, kind)] = float(r)
print(f"channel: {baud:.0f} bit/s, ideal {ideal:.0f} bytes/s")
print(f"| transfer | channel | KISS B/s | share | AGW B/s | share | AGW / KISS |")
print(f"|---|---|---|---|---|---|---|")
for kind in ("YD", "YU"):
    for loss, label in (("0", "clean"), (mute, f"lossy ({mute})")):
        k, a = rate[("kiss", loss, kind)], rate[("agw", loss, kind)]
        print(f"| {kind} | {label} | {k:.0f} | {k / ideal:.0%} | {a:.0f} | {a / ideal:.0%} | {a / k:.2f} |")
PY
