#!/usr/bin/env bash
# A screen shrunk below 80x25 and grown back while windows stand over the
# terminal: once the note has gone, every window is whole again, those behind
# the front one too (the terminal's title bar, its rows and its command bar
# stayed blank until the front window closed). FILES, the editor, and a YD
# under way.
source "$(dirname "$0")/lib.sh"
skydrift=$1
sim=$2

source "$(dirname "$0")/pty_bbs.sh"
pty_bbs_world 9600 20000
start_sim

# shrink_and_grow WHAT FRONT: the note while small; then the front window
# and, behind it, the terminal's title bar and command bar.
shrink_and_grow() {
  tmux -L "$E2E_SOCKET" resize-window -x 70 -y 20
  e2e_wait_for "needs a terminal of 80x25 at least" 5 || e2e_finish
  tmux -L "$E2E_SOCKET" resize-window -x 80 -y 25
  e2e_wait_gone "needs a terminal" 5
  sleep 0.5
  e2e_check "$1: in front again" e2e_screen_has "$2"
  e2e_check "$1: the terminal's title bar behind it" e2e_screen_has "SKYDRIFT Packet Terminal"
  e2e_check "$1: the terminal's command bar behind it" e2e_screen_has "FILES" "F10 End"
}

pty_bbs_terminal 9600

e2e_keys M-f
e2e_wait_for "Exchange" || e2e_finish
shrink_and_grow "FILES" "Exchange"
e2e_keys M-q
e2e_wait_gone "Exchange"

e2e_keys M-d
e2e_wait_for "File editing" || e2e_finish
shrink_and_grow "the editor's chooser" "File editing"
e2e_keys M-a
e2e_wait_for "(•) ALWAYS CREATE a NEW file" || e2e_finish
e2e_keys M-o
e2e_wait_for "Save to disk" || e2e_finish
shrink_and_grow "the editor" "Save to disk"
e2e_keys Escape
e2e_wait_gone "Save to disk"

e2e_keys -l "c N0BBS-1"
e2e_keys Enter
e2e_wait_for "BBS (H for help) >" 20 || e2e_finish
e2e_yd BIG.BIN big.bin || e2e_finish
sleep 2
shrink_and_grow "a YD under way" "FILE TRANSFER"
e2e_finish
