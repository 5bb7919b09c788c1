#!/usr/bin/env bash
# From the terminal's port error panel, "Set Com" opens the serial dialog in
# front of the full-screen terminal; picking the simulated station there and
# saving takes the panel away. Stumble met on the way: the terminal, losing
# the keyboard to the dialog, got a title bar painted over its first row.
source "$(dirname "$0")/lib.sh"
skydrift=$1

e2e_settings 001 COM2: 016 ENG
e2e_start "$skydrift"
e2e_wait_for "Cambia in: Italiano" || e2e_finish
e2e_keys M-s
e2e_wait_for "Communication Port ERROR on opening: COM2:" 15 || e2e_finish
# The panel's buttons: "Try  again" has the focus, Tab reaches "Set Com".
e2e_keys Tab Enter
e2e_wait_for "Communication Port Settings" || e2e_finish
e2e_check "the terminal's first row is its own, no title bar over it" \
  bash -c '! head -1 <<<"$1" | grep -qE "^ +SKYDRIFT *$"' _ "$(e2e_screen)"
# COM2: is selected; one step down is the simulated station.
e2e_keys Down
e2e_wait_for "│  SIM:     " || e2e_finish
e2e_keys M-s
e2e_wait_gone "Communication Port Settings"
e2e_check "the port opened and the panel went away" e2e_wait_gone "Communication Port ERROR"
e2e_keys F10
e2e_wait_for "REALLY Exit" || e2e_finish
e2e_keys M-y
e2e_wait_for "EXITED-0" 15 || e2e_finish
e2e_finish
