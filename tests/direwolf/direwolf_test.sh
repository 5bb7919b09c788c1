#!/usr/bin/env bash
# The program against Direwolf: the rig of rig.sh, the simulated BBS behind
# Direwolf B's AGW port, and the program's session through Direwolf A's KISS
# port (direwolf_session.cpp): connect, the MD2 login, a text that the BBS
# sends while the program pauses for 10 s (the TNC inside acknowledges and
# answers polls meanwhile), a YD and a YU identical, disconnect, then the
# download job fetching the same file. Once on a clean channel with our TNC
# set to AX.25 2.0 (Direwolf B takes its SABM: "(v2.0)" in B's log), once
# with sound spoiled now and then (about one frame of 256 bytes in ten lost,
# now and then an acknowledgement too) on 2.2 (B takes our SABME: "(v2.2)",
# and lost frames are asked for again by SREJ), so both AX.25 stacks must
# recover. Without Direwolf it fails and says so.
# Usage: direwolf_test.sh SKYDRIFT_SIM DIREWOLF_SESSION [BAUD [BYTES [MUTE]]]
#   MUTE alone (no clean run): the forwarder's chance of spoiling 10 ms of
#   sound, with AX.25 SKYDRIFT_VERSION (2.2 unless set).
#   SKYDRIFT_DOWNLOAD_ONLY=1 leaves out the upload and the disconnect.
#   SKYDRIFT_VIA=agw: the session goes through A's AGW port (Direwolf's own
#   AX.25) instead of its KISS port. SKYDRIFT_NO_JOB=1 leaves out the job.
set -uo pipefail
sim=$(realpath "$1") session=$(realpath "$2") baud=${3:-9600} bytes=${4:-6000}
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/rig.sh"
rig_top skydrift-direwolf
via=${SKYDRIFT_VIA:-kiss}

# run NAME MUTE VERSION: one session on a rig of its own, our TNC on AX.25
# VERSION.
run() {
  local name=$1 mute=$2 version=$3
  local work="$RIG_TOP/$name"
  RIG_WORK=$work
  mkdir -p "$work/bbs/files" "$work/bbs/upload"
  rig_start "$work" "$baud" "$mute" || rig_fail "the Direwolf rig did not come up"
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
  RIG_HELPER=$!
  for _ in $(seq 1 50); do
    grep -q "registered" "$work/sim.log" && break
    kill -0 "$RIG_HELPER" 2>/dev/null || rig_fail "skydrift-sim --agw ended"
    sleep 0.1
  done
  grep -q "registered" "$work/sim.log" || rig_fail "skydrift-sim did not register at the AGW port"

  # The session is bounded by its own waits; this bounds a hang.
  local port="SKYDRIFT_KISS=127.0.0.1:$RIG_KISS_PORT"
  [ "$via" = agw ] && port="SKYDRIFT_AGW=127.0.0.1:$RIG_AGW_A_PORT"
  local bound=$(((600 + bytes / 50) * (baud < 9600 ? 9600 / baud : 1)))
  (cd "$work" && env "$port" SKYDRIFT_VERSION="$version" SKYDRIFT_BAUD="$baud" timeout "$bound" "$session") \
    >"$work/session.log" 2>&1 || rig_fail "the $name session over Direwolf failed"
  rig_end
  local b="$work/direwolf-b.log" link=
  if [ "$via" = kiss ]; then
    # B's log names the version of each link and shows every frame it hears
    # or sends, so our SREJs and its own.
    grep -qF "Connected to N0SKY.  (v$version)" "$b" ||
      rig_fail "Direwolf B did not take our call as AX.25 $version: $(grep -F "Connected to" "$b")"
    local ours theirs
    ours=$(grep -cF "N0SKY>N0BBS-1:(SREJ" "$b") theirs=$(grep -cF "N0BBS-1>N0SKY:(SREJ" "$b")
    if [ "$version" = 2.2 ] && [ "$mute" != 0 ] && [ $((ours + theirs)) = 0 ]; then
      rig_fail "no SREJ on the air of a lossy 2.2 link"
    fi
    link=", v$version, SREJ $ours of ours and $theirs of B's, REJ $(grep -cF "N0SKY>N0BBS-1:(REJ" "$b") of ours"
  fi
  echo "== $name: $(tail -n 1 "$work/forward.log")$link"
  grep -E " at +[0-9.]+ s|^Y[DU] of|^during|^\[  (PASSED|FAILED)" "$work/session.log"
}

if [ $# -ge 5 ]; then
  run lossy "$5" "${SKYDRIFT_VERSION:-2.2}"
else
  run clean 0 2.0
  run lossy 0.005 2.2
fi
if [ -n "${SKYDRIFT_DOWNLOAD_ONLY:-}" ]; then
  echo "PASS: connect, MD2 login, YD of $bytes bytes identical through Direwolf at $baud baud"
else
  echo "PASS: connect, MD2 login, YD and YU identical, disconnect through Direwolf at $baud baud"
fi
