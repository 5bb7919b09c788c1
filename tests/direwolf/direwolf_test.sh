#!/usr/bin/env bash
# The program against Direwolf: the rig of rig.sh, the simulated BBS behind
# Direwolf B's AGW port, and the program's session through Direwolf A's KISS
# port (direwolf_session.cpp): connect, the MD2 login, a text that the BBS
# sends while the program pauses for 10 s (the TNC inside acknowledges and
# answers polls meanwhile), a YD and a YU identical, disconnect, then the
# download job fetching the same file. Once on a clean channel, once with sound spoiled now
# and then (about one frame of 256 bytes in ten lost, now and then an
# acknowledgement too), so both AX.25 stacks must recover. Without Direwolf it
# fails and says so.
# Usage: direwolf_test.sh SKYDRIFT_SIM DIREWOLF_SESSION [BAUD [BYTES [MUTE]]]
#   MUTE alone (no clean run): the forwarder's chance of spoiling 10 ms of
#   sound. SKYDRIFT_DOWNLOAD_ONLY=1 leaves out the upload and the disconnect.
#   SKYDRIFT_VIA=agw: the session goes through A's AGW port (Direwolf's own
#   AX.25) instead of its KISS port. SKYDRIFT_NO_JOB=1 leaves out the job.
set -uo pipefail
sim=$(realpath "$1") session=$(realpath "$2") baud=${3:-9600} bytes=${4:-6000}
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/rig.sh"
top=$(mktemp -d "${TMPDIR:-/tmp}/skydrift-direwolf-XXXXXX")
work=
sim_pid=
stop() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  sim_pid=
  rig_stop
}
finish() {
  stop
  [ -n "${SKYDRIFT_KEEP:-}" ] && echo "kept $top" >&2 || rm -rf "$top"
}
trap finish EXIT
fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log; do
    [ -f "$log" ] || continue
    echo "--- last lines of $(basename "$log")" >&2
    tail -n 25 "$log" >&2
  done
  exit 1
}

# run NAME MUTE: one session on a rig of its own.
run() {
  local name=$1 mute=$2
  work="$top/$name"
  mkdir -p "$work/bbs/files" "$work/bbs/upload"
  rig_start "$work" "$baud" "$mute" || fail "the Direwolf rig did not come up"
  head -c "$bytes" /dev/urandom >"$work/bbs/files/DATA.BIN"
  cat >"$work/skydrift.sim" <<'WORLD'
[tnc]
mycall N0SKY
[bbs N0BBS-1]
password LIGHTHOUSE7
challenge md2
challenge_text N0BBS-1 password
files_dir bbs/files
upload_dir bbs/upload
WORLD
  # The BBS's YAPP waits must outlast the whole data phase of a large file
  # on a slow, lossy channel, or its cancel crosses our last block.
  echo "yapp_timeout $((120 + bytes / 100))" >>"$work/skydrift.sim"
  (cd "$work" && exec "$sim" --agw "127.0.0.1:$RIG_AGW_PORT") >"$work/sim.log" 2>&1 &
  sim_pid=$!
  for _ in $(seq 1 50); do
    grep -q "registered" "$work/sim.log" && break
    kill -0 "$sim_pid" 2>/dev/null || fail "skydrift-sim --agw ended"
    sleep 0.1
  done
  grep -q "registered" "$work/sim.log" || fail "skydrift-sim did not register at the AGW port"

  # The session is bounded by its own waits; this bounds a hang.
  local port="SKYDRIFT_KISS=127.0.0.1:$RIG_KISS_PORT"
  [ "${SKYDRIFT_VIA:-kiss}" = agw ] && port="SKYDRIFT_AGW=127.0.0.1:$RIG_AGW_A_PORT"
  (cd "$work" && env "$port" timeout $((600 + bytes / 50)) "$session") \
    >"$work/session.log" 2>&1 || fail "the $name session over Direwolf failed"
  stop
  echo "== $name: $(tail -n 1 "$work/forward.log")"
  grep -E " at +[0-9.]+ s|^Y[DU] of|^during|^\[  (PASSED|FAILED)" "$work/session.log"
}

if [ $# -ge 5 ]; then
  run lossy "$5"
else
  run clean 0
  run lossy 0.005
fi
if [ -n "${SKYDRIFT_DOWNLOAD_ONLY:-}" ]; then
  echo "PASS: connect, MD2 login, YD of $bytes bytes identical through Direwolf at $baud baud"
else
  echo "PASS: connect, MD2 login, YD and YU identical, disconnect through Direwolf at $baud baud"
fi
