#!/usr/bin/env bash
# The real binary against skydrift-sim on a pseudo-terminal, from the keyboard
# alone: connect to the BBS, FILES, a YD download that waits in the window
# (WAIT) with its counters and bar, the file on disk identical; a YD of a
# file the BBS lacks, its refusal shown in the window; then a YU
# upload, identical in the BBS's upload folder; Quit back to the terminal.
source "$(dirname "$0")/lib.sh"
skydrift=$1
sim=$2

cat >"$E2E_DIR/skydrift.sim" <<'WORLD'
[line]
baud 19200
[radio]
rate 4000
paclen 256
frame_delay 0.05
[tnc]
mycall N0SKY
[bbs N0BBS-1]
connect_delay 1
files_dir bbs/files
upload_dir bbs/upload
WORLD
mkdir -p "$E2E_DIR/bbs/files"
head -c 3000 /dev/urandom >"$E2E_DIR/UP.BIN"
head -c 5000 /dev/urandom >"$E2E_DIR/bbs/files/DOWN.BIN"

(cd "$E2E_DIR" && exec "$sim" --pty "$E2E_DIR/tnc" --world "$E2E_DIR/skydrift.sim" \
  --transcript "$E2E_DIR/transcript" --duration 100) &
sim_pid=$!
trap 'kill $sim_pid 2>/dev/null; e2e_cleanup' EXIT
for ((i = 0; i < 50; i++)); do [ -e "$E2E_DIR/tnc" ] && break; sleep 0.1; done

e2e_settings 001 "$E2E_DIR/tnc" 002 19200 013 NOT
e2e_start "$skydrift"
e2e_wait_for "Set TNC" || e2e_finish
e2e_keys M-s
e2e_wait_for "F10 End" || e2e_finish
e2e_keys -l "c N0BBS-1"
e2e_keys Enter
e2e_wait_for "BBS (H for help) >" 20 || e2e_finish

# FILES, the fourth mode (YD), OK.
e2e_keys M-f
e2e_wait_for "Exchange" || e2e_finish
e2e_keys Down Down Down M-o
e2e_wait_for "REMOTE File Name" || e2e_finish
e2e_check "the download's title" e2e_screen_has "FILE TRANSFER  Command: YD (+ RESUME) (FBB)"
e2e_keys M-r
e2e_keys -l "DOWN.BIN"
e2e_keys M-l
e2e_keys -l "down.bin"
e2e_keys M-w
e2e_wait_for "NORMAL END" 60 || e2e_finish
e2e_check "received bytes/blocks and the size" e2e_screen_has "5000/20"
e2e_check "the bar is full" e2e_screen_has "...10...20...30...40...50...60...70...80...90..100"
e2e_check "the download is identical" cmp -s "$E2E_DIR/bbs/files/DOWN.BIN" "$E2E_DIR/down.bin"
e2e_check "RR on the line" grep -qF '> \x06\x01' "$E2E_DIR/transcript"
e2e_check "RF asks for YAPPC" grep -qF '> \x06\x06' "$E2E_DIR/transcript"
e2e_keys M-q
e2e_wait_gone "FILE TRANSFER" || { echo "FAIL: the window stayed"; E2E_FAILED=1; }

# A file the BBS lacks: the message at its prompt, with the BBS's line under it.
e2e_keys M-f
e2e_wait_for "Exchange" || e2e_finish
e2e_keys Down Down Down M-o
e2e_wait_for "REMOTE File Name" || e2e_finish
e2e_keys M-r
e2e_keys -l "NOSUCH.BIN"
e2e_keys M-l
e2e_keys -l "nosuch.bin"
e2e_keys M-w
e2e_wait_for "File to donwload NOT found" 15 || e2e_finish
# The screen may take one more frame for the second row.
e2e_check "the BBS's line under the message" \
  e2e_wait_for "*** Error : Filename NOSUCH.BIN does not exist." 5
e2e_keys M-q
e2e_wait_gone "FILE TRANSFER" || { echo "FAIL: the window stayed"; E2E_FAILED=1; }

# FILES, TX, the fourth mode (YU), OK.
e2e_keys M-f
e2e_wait_for "Exchange" || e2e_finish
e2e_keys M-t Down Down Down M-o
e2e_wait_for "Uploading File Description" || e2e_finish
e2e_check "the title names the command" e2e_screen_has "FILE TRANSFER  Command: YU (FBB)"
e2e_keys M-r
e2e_keys -l "UP.BIN"
e2e_keys M-l
e2e_keys -l "UP.BIN"
e2e_keys M-d
e2e_keys -l "random bytes"
e2e_keys M-w
e2e_wait_for "Sending Data" 20 || e2e_finish
e2e_wait_for "NORMAL END" 60 || e2e_finish
e2e_check "counters and file size/blocks" e2e_screen_has "3000/12" "0/0"
e2e_check "the bar is full" e2e_screen_has "...10...20...30...40...50...60...70...80...90..100"
e2e_check "the upload is identical" cmp -s "$E2E_DIR/UP.BIN" "$E2E_DIR/bbs/upload/UP.BIN"
e2e_check "header with its date field and two CRs" \
  grep -qE 'UP\.BIN\\x003000\\x00[0-9A-F]{8}\\x00\\r\\r' "$E2E_DIR/transcript"

e2e_keys M-q
e2e_wait_gone "FILE TRANSFER" || { echo "FAIL: the window stayed"; E2E_FAILED=1; }
e2e_wait_for "saved (3000 bytes" 15 || e2e_finish
e2e_finish
