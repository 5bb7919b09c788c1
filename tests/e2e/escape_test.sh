#!/usr/bin/env bash
# Stumble: Escape did nothing. It does what the dialog's Quit, Abort or " N O "
# does: it closes Set COM (like Abort), Set TNC (like Quit), Help (like QUIT)
# and the exit window (like " N O ", the terminal goes on); the start window,
# which has no such button, ignores it.
source "$(dirname "$0")/lib.sh"
skydrift=$1

e2e_settings 001 SIM:
e2e_start "$skydrift"
e2e_wait_for "Cambia in: Italiano" || e2e_finish

# open KEY TEXT: opens a dialog and closes it with Escape.
escape_closes() {
  local key=$1 text=$2
  e2e_keys "$key"
  e2e_wait_for "$text" || return 1
  e2e_keys Escape
  e2e_wait_gone "$text"
}
e2e_check "escape closes the serial dialog like Abort" escape_closes M-c "Communication Port Settings"
e2e_check "escape closes the TNC file dialog like Quit" escape_closes M-t "ENTER new suffix"
e2e_check "escape closes the help viewer like QUIT" escape_closes M-h "on line help"

e2e_keys Escape
sleep 0.5
e2e_check "escape on the start window does nothing" \
  bash -c 'grep -q "Cambia in: Italiano" <<<"$1" && ! grep -q EXITED <<<"$1"' _ "$(e2e_screen)"

e2e_keys M-s
e2e_wait_for "PWD File" || e2e_finish
e2e_check "escape closes the exit window like N O" escape_closes F10 "REALLY Exit"
e2e_check "and the terminal goes on" e2e_screen_has "PWD File"
e2e_keys F10
e2e_wait_for "REALLY Exit" || e2e_finish
e2e_keys M-y
e2e_wait_for "EXITED-0" 15 || e2e_finish
e2e_finish
