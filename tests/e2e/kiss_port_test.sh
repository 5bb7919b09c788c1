#!/usr/bin/env bash
# The real binary as its own TNC over KISS: line 1 "KISS:host:port" with
# skydrift-sim serving the simulated stations over KISS on a loopback port. A
# server that refuses shows the port error panel with the reason; once it is
# up, "Try  again" opens it, the start-up file goes to the TNC inside, a
# connect reaches the BBS, whose MD2 challenge the password responder answers;
# a server that goes away brings the panel back.
source "$(dirname "$0")/lib.sh"
skydrift=$1
sim=$2
sim_pid=""
trap 'kill $sim_pid 2>/dev/null; e2e_cleanup' EXIT

port=$((20000 + RANDOM % 40000))
e2e_settings 001 "KISS:127.0.0.1:$port" 013 INI 017 INI
printf 'MYCALL N0SKY\r\nHBAUD 9600\r\nNEWMODE ON\r\n' >"$E2E_DIR/SKYDRIFT.INI"
cp "$(dirname "$0")/../../sim/demo/N0BBS.PWD" "$E2E_DIR/"

e2e_start "$skydrift"
e2e_wait_for "Set TNC" || e2e_finish
e2e_keys M-s
e2e_wait_for "Communication Port ERROR on opening: KISS:127.0.0.1:$port" || e2e_finish
e2e_check "the reason is shown once" e2e_rows \
  "  Communication Port ERROR on opening: KISS:127.0.0.1:$port" "  KISS TNC: Connection refused"

e2e_serve "$sim" --kiss-tcp {port} --baud 9600 --duration 60 \
  || { echo "FAIL: no free port for the server"; e2e_finish; }
e2e_settings 001 "KISS:127.0.0.1:$port" 013 INI 017 INI
e2e_keys M-t
e2e_check "error panel gone" e2e_wait_gone "Port ERROR"
e2e_wait_for "MYCALL was NOCALL" || e2e_finish
e2e_keys "c N0BBS-1" Enter
e2e_wait_for "*** CONNECTED to N0BBS-1" 20 || e2e_finish
e2e_wait_for "BBS (H for help) >" 20 || e2e_finish

kill "$sim_pid"
e2e_wait_for "The port went away." 10 || e2e_finish
e2e_keys F10
e2e_wait_for "REALLY Exit" || e2e_finish
e2e_keys M-y
e2e_wait_for "EXITED-0" || e2e_finish
e2e_finish
