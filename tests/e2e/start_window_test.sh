#!/usr/bin/env bash
# The real binary in an 80x25 tmux pane, started in an empty directory: the
# start window shows with the port offered, the settings file is created, the language button
# switches the captions and rewrites line 16 (and keeps the focus), and Quit
# ends the program.
source "$(dirname "$0")/lib.sh"
skydrift=$1

line16() { grep -a '^016\.' "$E2E_DIR/SKYDRIFT.SET" | tr -d '\r'; }

e2e_start "$skydrift"
# The first start in a folder offers the port: Set COM is open, saying so,
# over the start window's note on how to begin; Escape leaves it.
e2e_wait_for "Communication Port Settings" || e2e_finish
e2e_check "the first start offers the port" e2e_screen_has "A new folder: choose the TNC's port" \
  "SIM: simulated station" "KISS: Direwolf 127.0.0.1:8001" "AGW: Direwolf 127.0.0.1:8000"
e2e_keys Escape
e2e_check "the offer closes" e2e_wait_gone "Communication Port Settings"
e2e_wait_for "Cambia in: Italiano" || e2e_finish
e2e_check "the start window says how to begin" e2e_screen_has "Help! (Alt+H) tells how to begin"
e2e_check "English start window" e2e_screen_has "Set COM" "Set TNC" "Help!" "Quit" "Start"
e2e_check "settings file created with 30 lines" \
  test "$(grep -c $'\r$' "$E2E_DIR/SKYDRIFT.SET")" -eq 30
e2e_check "line 16 as created" test "$(line16)" = "016.NOT"

e2e_keys M-l
e2e_wait_for "Change to English" || e2e_finish
e2e_check "Italian captions" e2e_screen_has "Inizia" "Aiuto" "Esce"
e2e_check "line 16 saved as ITA" test "$(line16)" = "016.ITA"

e2e_keys M-l
e2e_wait_for "Cambia in: Italiano" || e2e_finish
e2e_check "English again" e2e_screen_has "Start" "Quit"
e2e_check "line 16 saved as ENG" test "$(line16)" = "016.ENG"

# Stumble: Enter twice on the language button started the terminal, as the
# reloaded start window had the focus on Start. The focus stays on the button
# (after Alt+L above too).
e2e_check "the focus is on the language button" e2e_screen_has "► Cambia in: Italiano ◄"
e2e_keys Enter
e2e_wait_for "Change to English" || e2e_finish
e2e_check "the focus stays on the language button" \
  bash -c 'grep -qE "► +Change to English +◄" <<<"$1"' _ "$(e2e_screen)"
e2e_keys Enter
e2e_wait_for "► Cambia in: Italiano ◄" || e2e_finish
sleep 0.5
e2e_check "the second Enter switched back and started nothing" \
  bash -c 'grep -q "Set TNC" <<<"$1" && ! grep -q "PWD File" <<<"$1"' _ "$(e2e_screen)"
e2e_check "line 16 saved as ENG again" test "$(line16)" = "016.ENG"

e2e_keys M-q
e2e_wait_for "EXITED-0" || e2e_finish
e2e_finish
