#!/usr/bin/env bash
# A session as a user has it: the real binary on a pseudo-terminal served by
# skydrift-sim. Start, a connect typed through a node to the BBS, the BBS's
# challenge answered by itself, the prompt, a command and "b", the link down;
# the Con label is blue while connected and red again after. Then "Dos": the
# user's shell on the normal screen, and back to the same terminal screen.
source "$(dirname "$0")/lib.sh"
skydrift=$1
sim=$2

cp "$(dirname "$0")/../../sim/demo/N0BBS.PWD" "$E2E_DIR/"
cat >"$E2E_DIR/skydrift.sim" <<'WORLD'
[line]
baud 9600
[radio]
rate 4000
frame_delay 0.01
[tnc]
mycall N0SKY
[node RELAY-1]
connect_delay 0.5
[bbs N0BBS-1]
connect_delay 0.5
password LIGHTHOUSE7
challenge md2
challenge_text N0BBS-1 password
WORLD
(cd "$E2E_DIR" && exec "$sim" --pty "$E2E_DIR/tnc" --transcript "$E2E_DIR/transcript" --duration 90) &
sim_pid=$!
trap 'kill $sim_pid 2>/dev/null; e2e_cleanup' EXIT
for ((i = 0; i < 50; i++)); do [ -e "$E2E_DIR/tnc" ] && break; sleep 0.1; done
e2e_settings 001 "$E2E_DIR/tnc" 013 NOT

# The colour code of the first cell of the command bar, where "Con" starts.
con_colour() {
  tmux -L "$E2E_SOCKET" capture-pane -p -e | tail -n 1 | grep -oE '[0-9;]*m(\x1b\(B)?(\x1b\[[0-9;]*m)*C' | head -n 1
}
con_is() { con_colour | grep -qE "(^|;)$1m"; }
con_is_not() { ! con_is "$1"; }

e2e_start env SHELL=/bin/sh "$skydrift"
e2e_wait_for "Set TNC" || e2e_finish
e2e_keys M-s
e2e_wait_for "F10 End" || e2e_finish
e2e_check "Con is red before a connect" con_is 41
e2e_check "Con is not blue before a connect" con_is_not 44
e2e_keys -l "c RELAY-1"
e2e_keys Enter
e2e_wait_for "*** CONNECTED to RELAY-1" 20 || e2e_finish
e2e_keys -l "c N0BBS-1"
e2e_keys Enter
e2e_wait_for "N0BBS-1 BBS (H for help) >" 30 || e2e_finish
e2e_check "the digest went out by itself" grep -qE '> [0-9a-f]{32}\\r$' "$E2E_DIR/transcript"
e2e_check "no wrong password" bash -c '! grep -q "Wrong password" <<<"$1"' _ "$(e2e_screen)"
e2e_check "Con is blue while connected" con_is 44
e2e_check "Con is not red while connected" con_is_not 41
e2e_keys -l "L"
e2e_keys Enter
e2e_wait_for "BBS (H for help) >" 10 || e2e_finish
e2e_keys -l "b"
e2e_keys Enter
e2e_wait_for "*** DISCONNECTED" 30 || e2e_finish
sleep 0.3
e2e_check "Con is red after the link went down" con_is 41
e2e_check "the typed lines reached the TNC" grep -q '> c RELAY-1\\r' "$E2E_DIR/transcript"

e2e_keys M-o
e2e_wait_gone "F10 End" || e2e_finish
e2e_keys -l "echo SHELL-RAN-\$((6 * 7))"
e2e_keys Enter
e2e_wait_for "SHELL-RAN-42" || e2e_finish
e2e_keys -l "exit"
e2e_keys Enter
e2e_wait_for "F10 End" || e2e_finish
e2e_check "the same screen came back" e2e_screen_has "*** DISCONNECTED" "N0BBS-1 BBS (H for help) >"
e2e_finish
