#!/usr/bin/env bash
# The typing line's editing keys under every terminal a user may have:
# xterm, tmux (TERM=screen and tmux-256color) and the Linux console. tmux
# sends Home and End as ESC [1~ and ESC [4~ whatever TERM names; the
# backend must know them all. Delete, Backspace and the arrows edit too.
source "$(dirname "$0")/lib.sh"
skydrift=$1

e2e_settings 001 SIM: 013 NOT
base_socket=$E2E_SOCKET
for term in xterm-256color screen tmux-256color linux; do
  E2E_SOCKET="$base_socket-$term"
  tmux -L "$E2E_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -c "$E2E_DIR" \
    "TERM=$term $skydrift ; echo EXITED-\$? ; sleep 30"
  e2e_wait_for "Start" || e2e_finish
  e2e_keys M-s
  e2e_wait_for "End" || e2e_finish
  sleep 0.5
  e2e_keys -l "bcd"
  e2e_keys Home
  e2e_keys -l "a"
  e2e_keys End
  e2e_keys -l "ef"
  e2e_keys Left Left DC Home DC Right BSpace
  e2e_keys -l "XY"
  # abcdef -> Home a... : "abcdef", Left Left at "e", Delete "e" -> "abcdf",
  # Home, Delete "a" -> "bcdf", Right, Backspace "b" -> "cdf", "XY" -> "XYcdf".
  e2e_wait_for "XYcdf" 5 || echo "  (under TERM=$term)"
  tmux -L "$E2E_SOCKET" kill-server 2>/dev/null
done
e2e_finish
