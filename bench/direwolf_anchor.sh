#!/usr/bin/env bash
# Our AX.25 against Direwolf's on the same air: the rig of tests/direwolf
# (two Direwolf TNCs joined by pipes and UDP), the simulated BBS behind B's
# AGW port, and a YD and a YU of BYTES through A, once with Direwolf's own
# link on both ends (the program on A's AGW port; Direwolf A calls with 2.0
# and with 2.2) and once with ours on one end (the program's TNC on A's KISS
# port). Clean and with sound spoiled. Prints each run's data phase (GO to
# the transfer's end) and, per row, the median over ROUNDS (clean) or the
# range over SEEDS (spoiled) with our ratio to each Direwolf version.
# Usage: bench/direwolf_anchor.sh [BUILD]   (default: build-release/)
#   BAUDS (default "9600 1200"), BYTES (default 102400), ROUNDS (default 3),
#   SEEDS (default "1 2 3"), MUTE (chance of spoiling 10 ms of sound, default
#   0.005; 0 leaves the spoiled rows out), DOWNLOAD_ONLY=1 leaves out the YU.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build-release}")
if [ $# -eq 0 ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
# A folder of the two programs alone (no build tree) is taken as it is.
if [ -f "$build/CMakeCache.txt" ]; then
  cmake --build "$build" -j4 --target skydrift_direwolf_session skydrift-sim >/dev/null || exit 1
fi
bauds=${BAUDS:-9600 1200} bytes=${BYTES:-102400} rounds=${ROUNDS:-3}
seeds=${SEEDS:-1 2 3} mute=${MUTE:-0.005}
results=$(mktemp)
trap 'rm -f "$results"' EXIT

# one BAUD COND SEED MODE: a session; appends "baud cond seed mode YD YU"
# (bytes/s, 0 for a transfer that failed). A clean round's number is its seed.
one() {
  local baud=$1 cond=$2 seed=$3 mode=$4 m=0 out yd yu
  [ "$cond" = clean ] || m=$mute
  local -a env=(RIG_SEED="$seed" SKYDRIFT_NO_JOB=1)
  case $mode in
    dw20) env+=(SKYDRIFT_VIA=agw RIG_V20=N0BBS-1) ;;
    dw22) env+=(SKYDRIFT_VIA=agw) ;;
    ours) env+=(SKYDRIFT_VIA=kiss) ;;
  esac
  [ -n "${DOWNLOAD_ONLY:-}" ] && env+=(SKYDRIFT_DOWNLOAD_ONLY=1)
  out=$(env "${env[@]}" bash "$root/tests/direwolf/direwolf_test.sh" "$build/skydrift-sim" \
    "$build/skydrift_direwolf_session" "$baud" "$bytes" "$m" 2>&1)
  yd=$(sed -n 's/^YD of .* \([0-9]*\) bytes\/s$/\1/p' <<<"$out")
  yu=$(sed -n 's/^YU of .* \([0-9]*\) bytes\/s$/\1/p' <<<"$out")
  printf '%5s %-6s seed %-3s %-4s YD %6s B/s  YU %6s B/s\n' "$baud" "$cond" "$seed" "$mode" \
    "${yd:--}" "${yu:--}"
  echo "$baud $cond $seed $mode ${yd:-0} ${yu:-0}" >>"$results"
}

for baud in $bauds; do
  for r in $(seq 1 "$rounds"); do
    for mode in dw20 dw22 ours; do one "$baud" clean "$r" "$mode"; done
  done
  if [ "$mute" != 0 ]; then
    for seed in $seeds; do
      for mode in dw20 dw22 ours; do one "$baud" lossy "$seed" "$mode"; done
    done
  fi
done

echo
python3 - "$results" <<'PY'
import statistics, sys
# (baud, cond, way) -> mode -> {seed: bytes/s}
rows = {}
for line in open(sys.argv[1]):
    baud, cond, seed, mode, yd, yu = line.split()
    for way, v in (("YD", float(yd)), ("YU", float(yu))):
        if v > 0:
            rows.setdefault((int(baud), cond, way), {}).setdefault(mode, {})[seed] = v
def show(cond, vs):
    if not vs: return "-"
    if cond == "clean": return ("%.3f" if max(vs) < 10 else "%.0f") % statistics.median(vs)
    lo, hi = min(vs), max(vs)
    return ("%.2f-%.2f" if hi < 10 else "%.0f-%.0f") % (lo, hi)
print("%-5s %-6s %-3s %-13s %-13s %-13s %-12s %-12s" %
      ("baud", "sound", "way", "Direwolf 2.0", "Direwolf 2.2", "ours", "ours/DW 2.0", "ours/DW 2.2"))
for (baud, cond, way), modes in sorted(rows.items(), key=lambda kv: (-kv[0][0], kv[0][1], kv[0][2])):
    ours = modes.get("ours", {})
    def ratios(other):
        # ours against Direwolf in the same round or with the same seed
        dw = modes.get(other, {})
        return [ours[s] / dw[s] for s in ours if s in dw]
    print("%-5d %-6s %-3s %-13s %-13s %-13s %-12s %-12s" % (
        baud, cond, way, show(cond, list(modes.get("dw20", {}).values())),
        show(cond, list(modes.get("dw22", {}).values())), show(cond, list(ours.values())),
        show(cond, ratios("dw20")), show(cond, ratios("dw22"))))
PY
