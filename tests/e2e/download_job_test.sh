#!/usr/bin/env bash
# The download job in the real binary against skydrift-sim on a
# pseudo-terminal: from the terminal through FILES and "SKYDRIFT" to the job
# window, typed entries, GO; the job goes through a node to the BBS, answers
# its MD2 challenge, fetches two files and shows its end line. The files on
# disk are the BBS's byte for byte.
source "$(dirname "$0")/lib.sh"
skydrift=$1
sim=$2

mkdir -p "$E2E_DIR/bbs/files"
head -c 1700 /dev/urandom >"$E2E_DIR/bbs/files/ONE.BIN"
head -c 600 /dev/urandom >"$E2E_DIR/bbs/files/TWO.BIN"
cat >"$E2E_DIR/skydrift.sim" <<'EOF'
[line]
baud 9600
[radio]
rate 2400
paclen 256
frame_delay 0.02
[tnc]
mycall N0SKY
[node RELAY-1]
[bbs N0BBS-1]
password LIGHTHOUSE7
challenge md2
challenge_text N0BBS-1 password
files_dir bbs/files
EOF
printf 'N0BBS-1 password\r\nLIGHTHOUSE7\r\n1\r\n0\r\n' >"$E2E_DIR/N0BBS.PWD"

(cd "$E2E_DIR" && exec "$sim" --pty "$E2E_DIR/tnc" --transcript "$E2E_DIR/transcript" --duration 110) &
sim_pid=$!
trap 'kill $sim_pid 2>/dev/null; e2e_cleanup' EXIT
for ((i = 0; i < 50; i++)); do [ -e "$E2E_DIR/tnc" ] && break; sleep 0.1; done

e2e_settings 001 "$E2E_DIR/tnc" 013 NOT 015 30
e2e_start "$skydrift"
e2e_wait_for "Set TNC" || e2e_finish
e2e_keys M-s
e2e_wait_for "F10 End" || e2e_finish
e2e_keys M-f
e2e_wait_for "SKYDRIFT" || e2e_finish
e2e_keys M-a Down M-o
e2e_wait_for "Automatic YAPP files DOWNLOAD" || e2e_finish

e2e_keys -l "RELAY-1/N0BBS-1"
e2e_keys Tab
e2e_keys -l "ONE.BIN"
e2e_keys Enter
e2e_keys -l "TWO.BIN"
e2e_wait_for "TWO.BIN" || e2e_finish
# The names field shows one name a row, as typed with Enter between them.
e2e_check "one remote name a row" e2e_rows " ONE.BIN" " TWO.BIN"
e2e_keys M-g
e2e_wait_for "Target BBS      N0BBS-1" || e2e_finish
e2e_wait_for "End Job:" 90 || e2e_finish

e2e_check "the first file as the BBS has it" cmp "$E2E_DIR/bbs/files/ONE.BIN" "$E2E_DIR/ONE.BIN"
e2e_check "the second file as the BBS has it" cmp "$E2E_DIR/bbs/files/TWO.BIN" "$E2E_DIR/TWO.BIN"
e2e_check "through the node" grep -q '> c RELAY-1\\r' "$E2E_DIR/transcript"
e2e_check "the end line" e2e_screen_has "File #            2 / 2" "End Job:"

e2e_keys Escape
e2e_wait_for "F10 End" || e2e_finish
e2e_finish
