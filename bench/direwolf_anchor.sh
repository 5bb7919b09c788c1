#!/usr/bin/env bash
# Our AX.25 against Direwolf's on the same air: the rig of tests/direwolf
# (two Direwolf TNCs joined by pipes and UDP), the simulated BBS behind B's
# AGW port, and a YD and a YU through A, with Direwolf's own link on both
# ends (the program on A's AGW port; Direwolf A calls with 2.0 and with 2.2)
# and with ours on one end (the program's TNC on A's KISS port). A round is
# one run of each mode on rigs of their own, started side by side so that
# they share the machine's load; clean rounds and rounds with sound spoiled,
# each with a seed of its own. Prints each run's data phase (GO to the
# transfer's end) as it ends, then a Markdown table: per baud, sound and way
# the median over the rounds with the range, and our ratio to Direwolf
# taken round by round.
# Usage: bench/direwolf_anchor.sh [BUILD]   (default: build-release/)
#   BAUDS (default "9600 1200"); BYTES, one number or BAUD:BYTES pairs
#   (default "9600:102400 1200:20480"); ROUNDS (clean rounds, default 3);
#   SEEDS (spoiled rounds, default "1 2 3"); MUTE, the chance of spoiling
#   10 ms of sound, one number or BAUD:MUTE pairs (default "9600:0.005
#   1200:0.000625": a 256-byte frame spans eight times as many pieces at 1200,
#   so either rate loses about one such frame in nine; 0 leaves the spoiled
#   rounds out); MODES (default "dw20 dw22 ours"; ours20 and ours22 have the
#   program's TNC speak AX.25 2.0 or 2.2 by VERSION; ours is its default);
#   PARALLEL (rigs at once, default 1; a round's modes start together when it
#   is at least their number); DOWNLOAD_ONLY=1 leaves out the YU; LOGS=DIR
#   keeps each run's rig and session logs in DIR/BAUD-SOUND-SEED-MODE, for
#   bench/direwolf_air.py.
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
bauds=${BAUDS:-9600 1200} rounds=${ROUNDS:-3} seeds=${SEEDS:-1 2 3}
bytes=${BYTES:-9600:102400 1200:20480} mutes=${MUTE:-9600:0.005 1200:0.000625}
modes=${MODES:-dw20 dw22 ours} parallel=${PARALLEL:-1} logs=${LOGS:-}
[ -n "$logs" ] && mkdir -p "$logs" && logs=$(realpath "$logs")
results=$(mktemp) loads=$(mktemp)
sampler=
trap '[ -n "$sampler" ] && kill "$sampler" 2>/dev/null; rm -f "$results" "$loads"' EXIT

# at BAUD NAME LIST: the value LIST gives for BAUD (a number alone is for all).
at() {
  local b
  for b in $3; do
    case $b in
      *:*) [ "${b%%:*}" = "$1" ] && { echo "${b#*:}"; return; } ;;
      *) echo "$b"; return ;;
    esac
  done
  echo "direwolf_anchor: $2 names nothing for $1 baud" >&2
  exit 2
}

# one BAUD COND SEED MODE: a session on a rig of its own; appends
# "baud cond seed mode YD YU" (bytes/s, 0 for a transfer that failed).
one() {
  local baud=$1 cond=$2 seed=$3 mode=$4 m=0 out yd yu kept
  [ "$cond" = clean ] || m=$(at "$baud" MUTE "$mutes")
  local -a env=(RIG_SEED="$seed" SKYDRIFT_NO_JOB=1)
  case $mode in
    dw20) env+=(SKYDRIFT_VIA=agw RIG_V20=N0BBS-1) ;;
    dw22) env+=(SKYDRIFT_VIA=agw) ;;
    ours) env+=(SKYDRIFT_VIA=kiss) ;;
    ours20) env+=(SKYDRIFT_VIA=kiss SKYDRIFT_VERSION=2.0) ;;
    ours22) env+=(SKYDRIFT_VIA=kiss SKYDRIFT_VERSION=2.2) ;;
    *) echo "direwolf_anchor: no mode $mode" >&2; return ;;
  esac
  [ -n "${DOWNLOAD_ONLY:-}" ] && env+=(SKYDRIFT_DOWNLOAD_ONLY=1)
  [ -n "$logs" ] && env+=(SKYDRIFT_KEEP=1)
  out=$(env "${env[@]}" bash "$root/tests/direwolf/direwolf_test.sh" "$build/skydrift-sim" \
    "$build/skydrift_direwolf_session" "$baud" "$(at "$baud" BYTES "$bytes")" "$m" 2>&1)
  # "YD of 102400 bytes: 130.5 s from GO to its end, 785 bytes/s": the
  # rate again from the bytes and the seconds, to more places.
  yd=$(sed -n 's/^YD of \([0-9]*\) bytes: \([0-9.]*\) s .*/\1 \2/p' <<<"$out" | awk '{printf "%.1f", $1 / $2}')
  yu=$(sed -n 's/^YU of \([0-9]*\) bytes: \([0-9.]*\) s .*/\1 \2/p' <<<"$out" | awk '{printf "%.1f", $1 / $2}')
  kept=$(sed -n 's/^kept //p' <<<"$out")
  if [ -n "$logs" ] && [ -d "$kept" ]; then
    rm -rf "$logs/$baud-$cond-$seed-$mode"
    mv "$kept" "$logs/$baud-$cond-$seed-$mode"
    printf '%s\n' "$out" >"$logs/$baud-$cond-$seed-$mode/out.txt"
  fi
  printf '%5s %-6s seed %-3s %-6s YD %6s B/s  YU %6s B/s\n' "$baud" "$cond" "$seed" "$mode" \
    "${yd:--}" "${yu:--}"
  echo "$baud $cond $seed $mode ${yd:-0} ${yu:-0}" >>"$results"
}

# The rounds, the longest first so that the last to end is a short one.
queue=()
for baud in $bauds; do
  secs=$(($(at "$baud" BYTES "$bytes") * 10 / baud))
  for r in $(seq 1 "$rounds"); do queue+=("$secs $baud clean $r"); done
  if [ "$(at "$baud" MUTE "$mutes")" != 0 ]; then
    for seed in $seeds; do queue+=("$secs $baud lossy $seed"); done
  fi
done
mapfile -t queue < <(printf '%s\n' "${queue[@]}" | sort -s -k1,1nr)

started=$(date -u '+%Y-%m-%d %H:%M UTC') t0=$SECONDS
(while :; do cut -d' ' -f1 /proc/loadavg >>"$loads"; sleep 30; done) &
sampler=$!
for round in "${queue[@]}"; do
  read -r _ baud cond seed <<<"$round"
  for mode in $modes; do
    while [ "$(jobs -rp | grep -vcx "$sampler")" -ge "$parallel" ]; do wait -n; done
    one "$baud" "$cond" "$seed" "$mode" &
  done
done
while [ "$(jobs -rp | grep -vcx "$sampler")" -gt 0 ]; do wait -n; done
kill "$sampler" 2>/dev/null
sampler=

echo
python3 - "$results" "$loads" "$started" "$((SECONDS - t0))" "$parallel" "$(nproc)" "$modes" \
  "$mutes" "${DOWNLOAD_ONLY:-}" \
  "BAUDS=\"$bauds\" BYTES=\"$bytes\" ROUNDS=$rounds SEEDS=\"$seeds\" MUTE=\"$mutes\" MODES=\"$modes\" PARALLEL=$parallel${DOWNLOAD_ONLY:+ DOWNLOAD_ONLY=1}" <<'PY'
import statistics, sys
results, loads, started, took, parallel, cores, wanted, mutes, download_only, settings = \
    sys.argv[1:]
wanted = wanted.split()
# (baud, cond, way) -> mode -> {seed: bytes/s, 0 when the transfer failed}
rows = {}
for line in open(results):
    baud, cond, seed, mode, yd, yu = line.split()
    for way, v in (("YD", float(yd)), ("YU", float(yu))):
        rows.setdefault((int(baud), cond, way), {}).setdefault(mode, {})[seed] = v
load = [float(x) for x in open(loads).read().split()]
if download_only:
    rows = {k: v for k, v in rows.items() if k[2] == "YD"}

def cell(vs, fmt, failed=0):
    if not vs:
        return "-" if not failed else "%d failed" % failed
    text = fmt % statistics.median(vs)
    if len(vs) > 1:
        text += (" (" + fmt + "–" + fmt + ")") % (min(vs), max(vs))
    return text + (", %d failed" % failed if failed else "")

names = {"dw20": "Direwolf 2.0", "dw22": "Direwolf 2.2", "ours": "ours",
         "ours20": "ours 2.0", "ours22": "ours 2.2"}
modes = [m for m in ("dw20", "dw22", "ours", "ours20", "ours22") if m in wanted]
pairs = [(o, d) for o, d in (("ours", "dw20"), ("ours", "dw22"), ("ours20", "dw20"),
                             ("ours22", "dw22")) if o in modes and d in modes]
print("%s, %s s on %s cores, %s rigs at once, load average %s–%s (sampled every 30 s)" % (
    started, took, cores, parallel, min(load, default=0), max(load, default=0)))
print("`%s bench/direwolf_anchor.sh`; bytes/s of the data phase, median over the rounds "
      "(range); ratios round by round" % settings)
print()
head = ["baud", "sound", "way"] + [names[m] for m in modes] + \
       ["%s / %s" % (names[o], names[d].replace("Direwolf", "DW")) for o, d in pairs]
print("| " + " | ".join(head) + " |")
print("|" + "---|" * len(head))
for (baud, cond, way), by in sorted(rows.items(), key=lambda kv: (-kv[0][0], kv[0][1], kv[0][2])):
    mute = [m.split(":")[-1] for m in mutes.split() if ":" not in m or m.startswith("%d:" % baud)]
    line = [str(baud), "spoiled " + mute[0] if cond == "lossy" and mute else cond, way]
    for m in modes:
        got = by.get(m, {})
        line.append(cell([v for v in got.values() if v > 0], "%.0f" if baud > 1200 else "%.1f",
                         sum(1 for v in got.values() if v == 0)))
    for o, d in pairs:
        a, b = by.get(o, {}), by.get(d, {})
        line.append(cell([a[s] / b[s] for s in a if a[s] > 0 and b.get(s, 0) > 0], "%.3f"))
    print("| " + " | ".join(line) + " |")
PY
