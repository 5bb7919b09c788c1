#!/usr/bin/env bash
# A new user's first steps in the demo, by the keys the README and the help
# give, with no mouse: F1 opens the help, which names the keys; Alt+S starts
# the terminal, Alt+C opens the connect list, Enter on a path calls it; Up and
# Down step between the disconnect dialog's buttons; Ctrl+End reaches the
# end of a text in the editor; a terminal smaller than 80x25 shows a note
# and takes no keys until it is large enough.
source "$(dirname "$0")/lib.sh"
skydrift=$1
demo="$(dirname "$0")/../../sim/demo"

for f in "$demo"/*; do cp "$f" "$E2E_DIR/"; done
chmod 600 "$E2E_DIR/N0BBS.PWD"
printf 'first line\r\nsecond line\r\nlast line' >"$E2E_DIR/SKYDRIFT.TXT"

e2e_start "$skydrift"
e2e_wait_for "M O U S E" || e2e_finish
e2e_keys F1
e2e_wait_for "SKYDRIFT on line help" || e2e_finish
e2e_keys Escape
sleep 0.3  # a lone Escape is told from Alt+key by the pause after it
e2e_keys M-s
e2e_wait_for "F10 End" || e2e_finish
e2e_keys F1
e2e_wait_for "SKYDRIFT on line help" || e2e_finish
# The list shows the help from its top; its section on the keys is below.
e2e_keys PageDown PageDown PageDown
e2e_wait_for "Alt and that letter press it" || e2e_finish
e2e_check "the help says Alt and the underlined letter press a button" \
  e2e_screen_has "Alt and that letter press it" "F1              this help"
e2e_wait_for "an Alt key only works for a label" || e2e_finish
e2e_check "the help says which labels work on which page, and how to reach page 2" \
  e2e_screen_has "second page only  View File Alt+W" "--> (Alt+-) shows the second page"
e2e_keys Escape
sleep 0.3  # a lone Escape is told from Alt+key by the pause after it

e2e_keys M-c
e2e_wait_for "Call now" || e2e_finish
e2e_keys Enter
e2e_wait_for "BBS (H for help) >" 30 || e2e_finish

# Disc: the focus starts on the first of three buttons; Down goes to the
# last, Up back, and Enter presses the one it is on.
focus_on() {
  local i
  for ((i = 0; i < 30; i++)); do
    e2e_screen | grep -qE "► +$1 +◄" && return 0
    sleep 0.1
  done
  return 1
}
e2e_keys M-i
e2e_wait_for "Do NOT disconnect" || e2e_finish
e2e_check "the focus starts on the first button" focus_on "BBS mode: B"
e2e_keys Down Down
e2e_check "Down twice reaches the last button" focus_on "Do NOT disconnect"
e2e_keys Up
e2e_check "Up goes back one" focus_on "WILD Mode: CTRL C \+ D"
e2e_keys Down Enter
sleep 1
e2e_check "Do NOT disconnect closed the dialog and left the link up" \
  bash -c '! grep -q "WILD Mode" <<<"$1" && ! grep -q "DISCONNECTED" <<<"$1"' _ "$(e2e_screen)"

# The editor: Ctrl+End goes to the end of the text, Ctrl+Home to its start.
e2e_keys M-d
e2e_wait_for "FILE to be edited" || e2e_finish
e2e_keys M-o
e2e_wait_for "second line" || e2e_finish
e2e_keys C-End
e2e_keys -l "Z"
e2e_keys C-Home
e2e_keys -l "A"
e2e_wait_for "Afirst line" 3 || e2e_finish
# The file has no line end after its last line, and the editor adds none.
e2e_check "Ctrl+End reached the text's last line, Ctrl+Home its start" \
  e2e_screen_has "│last lineZ "

# Too small: a note, no windows, and a key does nothing until it is 80x25.
tmux -L "$E2E_SOCKET" resize-window -x 72 -y 22
e2e_wait_for "needs a terminal of 80x25 at least" 5 || e2e_finish
e2e_check "no window shows on the small screen" bash -c '! grep -q "F10 End" <<<"$1"' _ "$(e2e_screen)"
e2e_keys F10
sleep 0.5
tmux -L "$E2E_SOCKET" resize-window -x 80 -y 25
e2e_wait_for "second line" 5 || e2e_finish
e2e_check "the windows are back and F10 on the note ended nothing" \
  bash -c '! grep -q "EXITED" <<<"$1" && ! grep -q "Restart" <<<"$1"' _ "$(e2e_screen)"
e2e_finish
