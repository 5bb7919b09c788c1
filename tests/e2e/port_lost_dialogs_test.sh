#!/usr/bin/env bash
# A TNC that vanishes while a window is open over the terminal: the port
# error panel comes up under the window, and the window then closes without
# taking the program with it (closing it crashed in FINAL CUT, which handed
# the keyboard back to a widget of the closed window). The FILES dialog closed
# by Quit; the help over it closed by Escape first, FILES after; the transfer
# window of a YD that timed out once the TNC had gone. After each, the panel
# has the keyboard and "Try  again" reopens the port.
source "$(dirname "$0")/lib.sh"
skydrift=$1
sim=$2

cat >"$E2E_DIR/skydrift.sim" <<'WORLD'
[line]
baud 19200
[tnc]
mycall N0SKY
[bbs N0BBS-1]
connect_delay 0.5
files_dir bbs/files
WORLD
mkdir -p "$E2E_DIR/bbs/files"
head -c 100000 /dev/urandom >"$E2E_DIR/bbs/files/BIG.BIN"

sim_pid=
start_sim() {
  rm -f "$E2E_DIR/tnc"
  (cd "$E2E_DIR" && exec "$sim" --pty "$E2E_DIR/tnc" --world "$E2E_DIR/skydrift.sim" \
    --duration 100) >/dev/null 2>&1 &
  sim_pid=$!
  for ((i = 0; i < 50; i++)); do [ -e "$E2E_DIR/tnc" ] && break; sleep 0.1; done
}
stop_sim() {
  kill "$sim_pid"
  wait "$sim_pid" 2>/dev/null
}
trap 'kill $sim_pid 2>/dev/null; e2e_cleanup' EXIT

alive() { ! e2e_screen | grep -q EXITED; }
# back_to_panel WHAT: the window has closed, the program runs on, and the
# panel's "Try  again" (which has the keyboard) reopens the port.
back_to_panel() {
  sleep 0.5
  e2e_check "$1: the program runs on" alive
  alive || e2e_finish
  e2e_check "$1: the panel shows" e2e_screen_has "The port went away." "Try  again"
  start_sim
  e2e_keys Enter
  e2e_check "$1: Try again from the keyboard reopens the port" e2e_wait_gone "The port went away."
}

# A short time-out, so the transfer gives up soon after the TNC has gone.
e2e_settings 001 "$E2E_DIR/tnc" 002 19200 013 NOT 015 4 016 ENG
start_sim
e2e_start "$skydrift"
e2e_wait_for "Set TNC" || e2e_finish
e2e_keys M-s
e2e_wait_for "F10 End" || e2e_finish

# FILES open when the TNC goes; Quit closes it.
e2e_keys M-f
e2e_wait_for "Exchange" || e2e_finish
stop_sim
e2e_wait_for "The port went away." 5 || e2e_finish
e2e_check "FILES: still in front of the panel" e2e_screen_has "Exchange"
e2e_keys M-q
e2e_wait_gone "Exchange"
back_to_panel "FILES, Quit"

# The help over FILES when the TNC goes: Escape closes the help, Quit FILES.
e2e_keys M-f
e2e_wait_for "Exchange" || e2e_finish
e2e_keys F1
e2e_wait_for "on line help" || e2e_finish
stop_sim
# The help covers the panel, which comes within a second.
sleep 1.5
e2e_keys Escape
e2e_wait_gone "on line help"
e2e_check "help over FILES: the panel under FILES" e2e_screen_has "The port went away." "Exchange"
e2e_check "help over FILES: the program runs on" alive
e2e_keys M-q
e2e_wait_gone "Exchange"
back_to_panel "help, then FILES"

# A YD under way when the TNC goes: it times out, and Quit closes its window.
e2e_keys -l "c N0BBS-1"
e2e_keys Enter
e2e_wait_for "BBS (H for help) >" 20 || e2e_finish
e2e_yd BIG.BIN big.bin || e2e_finish
sleep 1
stop_sim
e2e_wait_for "TimeOut" 15 || e2e_finish
e2e_keys M-q
e2e_wait_gone "FILE TRANSFER"
back_to_panel "the transfer window"

e2e_keys F10
e2e_wait_for "REALLY Exit" || e2e_finish
e2e_keys M-y
e2e_wait_for "EXITED-0" 15 || e2e_finish
e2e_finish
