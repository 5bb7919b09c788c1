#!/usr/bin/env bash
# The real binary reaching a TNC behind a serial-over-network server: line 1
# "host:port" with skydrift-sim on a loopback port. A port that refuses shows
# the port error panel; "Try  again" once the server is up opens it.
source "$(dirname "$0")/lib.sh"
skydrift=$1
sim=$2
sim_pid=""
trap 'kill $sim_pid 2>/dev/null; e2e_cleanup' EXIT


port=$((20000 + RANDOM % 40000))
e2e_settings 001 "127.0.0.1:$port" 013 INI 017 INI
printf 'MYCALL N2TCP\r\n' >"$E2E_DIR/SKYDRIFT.INI"

e2e_start "$skydrift"
e2e_wait_for "Set TNC" || e2e_finish
e2e_keys M-s
e2e_wait_for "Communication Port ERROR on opening: 127.0.0.1:$port" || e2e_finish
e2e_check "the refusal is said once, under the address" e2e_rows \
  "  Communication Port ERROR on opening: 127.0.0.1:$port" "  Connection refused"

# A port number out of range: the panel and Set COM give the whole reason.
e2e_settings 001 "127.0.0.1:99999"
e2e_keys M-t
e2e_wait_for "on opening: 127.0.0.1:99999" || e2e_finish
e2e_check "the panel's reason is whole" \
  e2e_screen_has '  the port number "99999" must be a whole number from 1 to 65535'
e2e_keys M-s  # Set Com
e2e_wait_for "Communication Port Settings" || e2e_finish
e2e_keys M-s  # its Save refuses the port
e2e_wait_for "Not saved: port" || e2e_finish
e2e_check "Set COM's reason is whole" e2e_screen_has "number from 1 to 65535."
e2e_keys Escape
e2e_check "Set COM closes" e2e_wait_gone "Communication Port Settings"

e2e_serve "$sim" --tcp {port} --transcript "$E2E_DIR/transcript" --duration 60 \
  || { echo "FAIL: no free port for the server"; e2e_finish; }
e2e_settings 001 "127.0.0.1:$port" 013 INI 017 INI
e2e_keys M-t  # Try  again: reads the settings, opens the port
e2e_wait_sent "MYCALL N2TCP"
e2e_check "start-up file over TCP" test "$(e2e_sent)" = 'MYCALL N2TCP\r'
e2e_check "error panel gone" e2e_wait_gone "Port ERROR"
e2e_keys F10
e2e_wait_for "REALLY Exit" || e2e_finish
e2e_keys M-y
e2e_wait_for "EXITED-0" || e2e_finish
e2e_finish
