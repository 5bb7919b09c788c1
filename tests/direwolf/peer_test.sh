#!/usr/bin/env bash
# The program's own AX.25 against a station played by hand (raw_peer.py)
# behind Direwolf B's KISS port, over the rig of rig.sh: lines typed in a
# burst go through a reset of the link while they flow (the station restarts
# and calls again) and through a busy spell of 40 s (RNR to every poll), each
# time arriving whole and in order. Without Direwolf it fails and says so.
# Usage: peer_test.sh DIREWOLF_SESSION [BAUD]
set -uo pipefail
session=$(realpath "$1") baud=${2:-9600}
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/rig.sh"
rig_top skydrift-peer

# run MODE AFTER SECONDS: one session on a rig of its own.
run() {
  local mode=$1 after=$2 seconds=$3
  local work="$RIG_TOP/$mode"
  RIG_WORK=$work
  mkdir -p "$work"
  rig_start "$work" "$baud" 0 || rig_fail "the Direwolf rig did not come up"
  for i in $(seq -w 1 40); do
    echo "line $i of the burst: the quick brown fox jumps over the dog"
  done >"$work/lines.txt"
  python3 -u "$here/raw_peer.py" "$RIG_KISS_B_PORT" N0RAW "$mode" "$after" "$seconds" \
    "$work/lines.txt" >"$work/peer.log" 2>&1 &
  RIG_HELPER=$!
  (cd "$work" && SKYDRIFT_KISS="127.0.0.1:$RIG_KISS_PORT" SKYDRIFT_PEER_MODE=$mode \
    timeout 400 "$session" --gtest_filter='DirewolfPeer.*') >"$work/session.log" 2>&1 ||
    rig_fail "the $mode session over Direwolf failed"
  grep -q "IN ORDER" "$work/peer.log" || rig_fail "the station did not get every line in order"
  rig_end
  echo "== $mode: $(grep -E "restarting|busy for|GOT" "$work/peer.log" | tr '\n' ';')"
}

run reset 600 0
run busy 600 40
echo "PASS: typed lines whole and in order through a link reset and a 40 s busy spell over Direwolf at $baud baud"
