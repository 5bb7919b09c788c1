#!/usr/bin/env bash
# The terminal's port error panel. Stumbles met on the way: "Restart" in the
# exit window over the panel crashed the program (the windows closed in an
# order FINAL CUT does not survive); the terminal, losing the keyboard to a
# dialog, got a title bar painted over its first row. "Set Com" on the panel
# opens the serial dialog in front of the terminal; picking the simulated
# station there and saving takes the panel away.
source "$(dirname "$0")/lib.sh"
skydrift=$1

e2e_settings 001 COM2: 016 ENG
e2e_start "$skydrift"
e2e_wait_for "Cambia in: Italiano" || e2e_finish
e2e_keys M-s
e2e_wait_for "Communication Port ERROR on opening: COM2:" 15 || e2e_finish
e2e_keys F10
e2e_wait_for "REALLY Exit" || e2e_finish
e2e_keys M-r
e2e_wait_for "Cambia in: Italiano" || e2e_finish
sleep 0.5
e2e_check "Restart over the panel returns to the start window" \
  bash -c '! grep -q EXITED <<<"$1"' _ "$(e2e_screen)"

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
