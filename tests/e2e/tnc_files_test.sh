#!/usr/bin/env bash
# The real binary against skydrift-sim on a pseudo-terminal: "Start" opens the
# port named in line 1 and sends the start-up file, line by line; "End", "Yes"
# sends the closing file before the program ends.
source "$(dirname "$0")/lib.sh"
skydrift=$1
sim=$2

(cd "$E2E_DIR" && exec "$sim" --pty "$E2E_DIR/tnc" --transcript "$E2E_DIR/transcript" --duration 60) &
sim_pid=$!
trap 'kill $sim_pid 2>/dev/null; e2e_cleanup' EXIT
for ((i = 0; i < 50; i++)); do [ -e "$E2E_DIR/tnc" ] && break; sleep 0.1; done

e2e_settings 001 "$E2E_DIR/tnc" 013 INI 014 END 017 INI
printf 'MYCALL N1TST\r\nECHO ON,AUTOLF ON\r\n' >"$E2E_DIR/skydrift.ini"
printf 'MYCALL N9END\r\n' >"$E2E_DIR/SKYDRIFT.END"

e2e_start "$skydrift"
e2e_wait_for "Set TNC" || e2e_finish
e2e_keys M-s
e2e_wait_for "F10 End" || e2e_finish
e2e_check "no port error" bash -c '! grep -q ERROR <<<"$1"' _ "$(e2e_screen)"
e2e_wait_sent "AUTOLF ON"
e2e_check "start-up file on the line, the comma splitting a line" \
  test "$(e2e_sent)" = $'MYCALL N1TST\\r\nECHO ON\\r\nAUTOLF ON\\r'
e2e_check "the TNC answered" grep -q '< .*cmd:' "$E2E_DIR/transcript"

e2e_keys F10
e2e_wait_for "Do you want REALLY Exit" || e2e_finish
e2e_keys M-y
e2e_wait_for "EXITED-0" || e2e_finish
e2e_check "closing file sent before the end" test "$(e2e_sent | tail -n 1)" = 'MYCALL N9END\r'
e2e_finish
