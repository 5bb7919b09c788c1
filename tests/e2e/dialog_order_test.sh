#!/usr/bin/env bash
# Stumble: a click on the full-screen start window raised it over an open
# dialog, which then seemed gone. A dialog opened from the start window stays
# in front of it; the click still reaches the start window, which takes the
# keyboard (Alt+L switches the language behind the dialog, and the reloaded
# start window does not cover it either); a click on the dialog gives the
# keyboard back to it.
source "$(dirname "$0")/lib.sh"
skydrift=$1

line16() { grep -a '^016\.' "$E2E_DIR/SKYDRIFT.SET" | tr -d '\r'; }
# click ROW COLUMN: a left click, as the terminal reports it.
click() {
  e2e_keys -l $'\e[<0;'"$2;$1M"
  e2e_keys -l $'\e[<0;'"$2;$1m"
}

e2e_settings 001 SIM: 016 ENG
e2e_start "$skydrift"
e2e_wait_for "Cambia in: Italiano" || e2e_finish
# KEY:TITLE_ROW:TEXT for each dialog the start window opens.
for dialog in "M-t:5:ENTER new suffix" "M-c:2:Communication Port Settings" "M-h:2:on line help"; do
  IFS=: read -r key row text <<<"$dialog"
  e2e_keys "$key"
  e2e_wait_for "$text" || e2e_finish
  # The bottom left corner of the start window, outside every dialog.
  click 25 1
  sleep 0.5
  e2e_check "$text: still in front after a click on the start window" e2e_screen_has "$text"
  click "$row" 40
  e2e_keys Escape
  e2e_check "$text: a click on it gives it the keyboard back" e2e_wait_gone "$text"
done

e2e_keys M-t
e2e_wait_for "ENTER new suffix" || e2e_finish
click 25 1
e2e_keys M-l
for _ in $(seq 50); do [ "$(line16)" = "016.ITA" ] && break; sleep 0.1; done
e2e_check "the click gave the keyboard to the start window" test "$(line16)" = "016.ITA"
sleep 0.5
e2e_check "the reloaded start window stays behind the dialog" e2e_screen_has "ENTER new suffix"
# A click on the dialog's title bar gives it the keyboard again.
click 5 40
e2e_keys Escape
e2e_wait_gone "ENTER new suffix"
e2e_check "the start window shows in Italian" e2e_screen_has "Change to English"
e2e_keys M-e
e2e_wait_for "EXITED-0" || e2e_finish
e2e_finish
