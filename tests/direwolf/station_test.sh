#!/usr/bin/env bash
# The program as a station on the air: the real binary in tmux on Direwolf A's
# KISS port, and behind Direwolf B's AGW port a station of agw_client.py that
# listens to the air, sends a UI frame and calls us.
# - Without a MYCALL the terminal says how to set it, and a connect puts
#   nothing on the air: no frame in Direwolf A's log, none heard by B.
# - Our unconnected line and our beacon are heard by B.
# - A UI frame from behind B shows on our monitor with its path.
# - A caller behind B gets our CTEXT: B calls with SABME, we answer UA, and
#   the link runs modulo 128 (B's log says "(v2.2)", and our I frame is
#   read right).
# Without Direwolf it fails and says so.
# Usage: station_test.sh SKYDRIFT
set -uo pipefail
skydrift=$(realpath "$1")
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../e2e/lib.sh"
source "$here/rig.sh"
listener=
trap '[ -n "$listener" ] && kill "$listener" 2>/dev/null; rig_stop; e2e_cleanup' EXIT

agw() { python3 "$here/agw_client.py" "$RIG_AGW_PORT" "$@"; }
heard="$E2E_DIR/heard.txt"
# transmitted: true when Direwolf A's log shows a frame it sent.
transmitted() { grep -qE '^\[0[LH]' "$E2E_DIR/rig/direwolf-a.log"; }
silent() { ! transmitted && ! grep -aq 'Fm' "$heard"; }
# wait_heard HEADER TEXT SECONDS: B heard a frame with HEADER and TEXT on the line under it.
wait_heard() {
  local i
  for ((i = 0; i < $3 * 10; i++)); do
    grep -a -A1 -F -- "$1" "$heard" 2>/dev/null | grep -aqF -- "$2" && return 0
    sleep 0.1
  done
  echo "FAIL: Direwolf B never heard '$1' '$2'; it heard:"
  cat -v "$heard"
  E2E_FAILED=1
  return 1
}

rig_start "$E2E_DIR/rig" 9600 || { echo "FAIL: the Direwolf rig did not come up"; exit 1; }
agw monitor "$heard" 600 &
listener=$!
e2e_settings 001 "KISS:127.0.0.1:$RIG_KISS_PORT" 013 INI 017 INI
# No MYCALL: as a new station's folder might be.
printf 'HBAUD 9600\r\nTXDELAY 10\r\nPERSIST 255\r\nSLOTTIME 1\r\n' >"$E2E_DIR/SKYDRIFT.INI"
note="*** MYCALL is not set: type MYCALL and your call, or put MYCALL in SKYDRIFT.INI"

e2e_start "$skydrift"
e2e_wait_for "Set TNC" || e2e_finish
e2e_keys M-s
e2e_wait_for "$note" 15 || e2e_finish
e2e_keys "c N0DWB" Enter
e2e_wait_for "cmd:c N0DWB" || e2e_finish
sleep 5
e2e_check "the connect is refused with the reason" test "$(e2e_screen | grep -cF -- "$note")" -ge 2
e2e_check "nothing reached Direwolf A's log, nothing was heard by B" silent

for line in "MYCALL N0SKY" "MONITOR ON" "CTEXT Welcome to N0SKY, leave a message" "CMSG ON" \
  "UNPROTO CQ VIA WIDE1-1" "BTEXT N0SKY SKYDRIFT station" "BEACON EVERY 1" "K" \
  "hello from skydrift"; do
  e2e_keys "$line" Enter
  sleep 0.3
done
wait_heard "Fm N0SKY To CQ Via WIDE1-1 <UI" "hello from skydrift" 20
# Direwolf A logs what it sends: the check above could have seen it.
e2e_check "Direwolf A logged the unproto line it sent" transmitted

agw ui N0DXB CQ "RELAY*,WIDE2-1" "hello from behind B"
e2e_wait_for "N0DXB>CQ,RELAY*,WIDE2-1 <UI>:" 20 || e2e_finish
e2e_check "the monitor shows the frame with its path" e2e_rows "N0DXB>CQ,RELAY*,WIDE2-1 <UI>:" "hello from behind B"

agw call N0DXC N0SKY 10 >"$E2E_DIR/call.txt"
e2e_check "the caller behind B got CTEXT" grep -qF 'D Welcome to N0SKY, leave a message\r' "$E2E_DIR/call.txt"
e2e_check "the terminal saw the call" e2e_screen_has "*** CONNECTED to N0DXC"
b_log="$E2E_DIR/rig/direwolf-b.log"
e2e_check "B called with SABME" grep -qF 'N0DXC>N0SKY:(SABME cmd' "$b_log"
e2e_check "we answered UA" grep -qF 'N0SKY>N0DXC:(UA res' "$b_log"
e2e_check "the link ran as AX.25 2.2" grep -qF "Connected to N0SKY.  (v2.2)" "$b_log"
e2e_check "our monitor showed the SABME before the link was up" e2e_screen_has "N0DXC>N0SKY <SABME>"

# A minute after BEACON EVERY 1.
wait_heard "Fm N0SKY To CQ Via WIDE1-1 <UI" "N0SKY SKYDRIFT station" 90

e2e_keys F10
e2e_wait_for "REALLY Exit" || e2e_finish
e2e_keys M-y
e2e_wait_for "EXITED-0" || e2e_finish
[ "$E2E_FAILED" = 0 ] && echo "PASS: a station on the air through Direwolf: no call no transmission, unproto, beacon, monitor with path, CTEXT"
e2e_finish
