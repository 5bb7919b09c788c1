#!/usr/bin/env bash
# The terminal backend turns the keyboard and the mouse into the forms' events:
# Tab moves the focus (shown by the marks around the button), keys typed into
# a text box land at its caret, a function key reaches the label that bears it,
# a mouse click reaches the button under it, keys typed ahead reach the window
# in front when their turn comes, and the program ends cleanly.
source "$(dirname "$0")/lib.sh"
skydrift=$1

# The button shown with the focus marks around its caption.
focused() { e2e_screen | grep -qE -- "► +$1 +◄"; }
unfocused() { ! focused "$1"; }

# A folder that has begun: no port to offer first.
e2e_settings 001 COM1: 013 NOT
e2e_start "$skydrift"
e2e_wait_for "Cambia in: Italiano" || e2e_finish
e2e_check "the first button has the focus" focused "Start"
e2e_keys Tab
e2e_wait_for "► Cambia in: Italiano ◄" || e2e_finish
e2e_check "the focus left the first button" unfocused "Start"
e2e_keys BTab
e2e_wait_for "Start    ◄" || e2e_finish

# Set COM: tabbing into the receive buffer box selects its 8192; Right leaves
# the caret at its end (the further steps stay there), two backspaces and "77".
e2e_keys M-c
e2e_wait_for "Communication Port Settings" || e2e_finish
for _ in 1 2 3 4 5 6; do e2e_keys Tab; done
e2e_keys Right Right Right Right BSpace BSpace 7 7
e2e_wait_for "8177" || e2e_finish
e2e_keys M-a
e2e_wait_for "Cambia in: Italiano" || e2e_finish

# A click on "Help!" (row 19, column 62 of the screen) as the terminal sends it.
e2e_keys -l $'\e[<0;62;19M'
e2e_keys -l $'\e[<0;62;19m'
e2e_wait_for "on line help" || e2e_finish
e2e_keys M-q
e2e_wait_for "Cambia in: Italiano" || e2e_finish

# Keys typed ahead reach the window that is in front when their turn comes:
# Alt+T opens the suffix dialog and Alt+Q at once is its Quit, not the start
# window's; then a dialog opened and left with Abort in one burst.
e2e_keys M-t M-q
sleep 1
e2e_check "type-ahead closed the dialog, not the program" \
  bash -c '! grep -q EXITED <<<"$1" && grep -q "Set TNC" <<<"$1" && ! grep -q "ENTER new suffix" <<<"$1"' \
  _ "$(e2e_screen)"
e2e_keys M-c M-a
sleep 1
e2e_check "and the serial dialog too" \
  bash -c '! grep -q "Communication Port" <<<"$1" && ! grep -q "PWD File" <<<"$1"' _ "$(e2e_screen)"

# The terminal's "End" label bears F10; the exit window's "Yes" ends the program.
e2e_keys M-s
e2e_wait_for "PWD File" || e2e_finish
e2e_keys F10
e2e_wait_for "REALLY Exit" || e2e_finish
e2e_keys M-y
e2e_wait_for "EXITED-0" 15 || e2e_finish
e2e_finish
