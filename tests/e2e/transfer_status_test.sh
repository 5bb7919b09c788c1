#!/usr/bin/env bash
# Stumble: the transfer window's status line cut its longer messages off
# ("... NON immessi ma necessar"). A message wider than the line goes on to a
# second row of the status frame.
source "$(dirname "$0")/lib.sh"
skydrift=$1

e2e_settings 001 SIM: 013 NOT
e2e_start "$skydrift"
e2e_wait_for "Set TNC" || e2e_finish
e2e_keys M-s
e2e_wait_for "F10 End" || e2e_finish
e2e_keys M-f
e2e_wait_for "Exchange" || e2e_finish
e2e_keys M-o
e2e_wait_for "Msg: None" || e2e_finish
e2e_keys M-w  # WAIT with both names empty
e2e_wait_for "File names required" || e2e_finish
e2e_check "the whole message, on two rows" \
  e2e_screen_has "│File names required / Nomi dei files NON immessi ma " "│necessari "

e2e_keys Escape
e2e_wait_gone "File names required" || e2e_check "escape closes the window" false
e2e_finish
