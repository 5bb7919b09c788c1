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
top=$(mktemp -d "${TMPDIR:-/tmp}/skydrift-peer-XXXXXX")
work=
peer_pid=
stop() {
  [ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null && wait "$peer_pid" 2>/dev/null
  peer_pid=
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

# run MODE AFTER SECONDS: one session on a rig of its own.
run() {
  local mode=$1 after=$2 seconds=$3
  work="$top/$mode"
  mkdir -p "$work"
  rig_start "$work" "$baud" 0 || fail "the Direwolf rig did not come up"
  for i in $(seq -w 1 40); do
    echo "line $i of the burst: the quick brown fox jumps over the dog"
  done >"$work/lines.txt"
  python3 -u "$here/raw_peer.py" "$RIG_KISS_B_PORT" N0RAW "$mode" "$after" "$seconds" \
    "$work/lines.txt" >"$work/peer.log" 2>&1 &
  peer_pid=$!
  (cd "$work" && SKYDRIFT_KISS="127.0.0.1:$RIG_KISS_PORT" SKYDRIFT_PEER_MODE=$mode \
    timeout 400 "$session" --gtest_filter='DirewolfPeer.*') >"$work/session.log" 2>&1 ||
    fail "the $mode session over Direwolf failed"
  grep -q "IN ORDER" "$work/peer.log" || fail "the station did not get every line in order"
  stop
  echo "== $mode: $(grep -E "restarting|busy for|GOT" "$work/peer.log" | tr '\n' ';')"
}

run reset 600 0
run busy 600 40
echo "PASS: typed lines whole and in order through a link reset and a 40 s busy spell over Direwolf at $baud baud"
