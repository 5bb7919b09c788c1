#!/usr/bin/env bash
# A TNC that vanishes while a window is open over the terminal: the port
# error panel comes up under the window, and the window then closes without
# taking the program with it (closing it crashed in FINAL CUT, which handed
# the keyboard back to a widget of the closed window). The FILES dialog closed
# by Quit; the help over it closed by Escape first, FILES after; the transfer
# window of a YD that timed out once the TNC had gone. After each, the panel
# has the keyboard and "Try  again" reopens the port.
source "$(dirname "$0")/lib.sh"
skydrift=$1
sim=$2

source "$(dirname "$0")/pty_bbs.sh"
pty_bbs_world 19200 100000

alive() { ! e2e_screen | grep -q EXITED; }
# back_to_panel WHAT: the window has closed, the program runs on, and the
# panel's "Try  again" (which has the keyboard) reopens the port.
back_to_panel() {
  sleep 0.5
  e2e_check "$1: the program runs on" alive
  alive || e2e_finish
  e2e_check "$1: the panel shows" e2e_screen_has "The port went away." "Try  again"
  start_sim
  e2e_keys Enter
  e2e_check "$1: Try again from the keyboard reopens the port" e2e_wait_gone "The port went away."
}

start_sim
# A short time-out, so the transfer gives up soon after the TNC has gone.
pty_bbs_terminal 19200 015 4

# FILES open when the TNC goes; Quit closes it.
e2e_keys M-f
e2e_wait_for "Exchange" || e2e_finish
stop_sim
e2e_wait_for "The port went away." 5 || e2e_finish
e2e_check "FILES: still in front of the panel" e2e_screen_has "Exchange"
e2e_keys M-q
e2e_wait_gone "Exchange"
back_to_panel "FILES, Quit"

# The help over FILES when the TNC goes: Escape closes the help, Quit FILES.
e2e_keys M-f
e2e_wait_for "Exchange" || e2e_finish
e2e_keys F1
e2e_wait_for "on line help" || e2e_finish
stop_sim
# The help covers the panel, which comes within a second.
sleep 1.5
e2e_keys Escape
e2e_wait_gone "on line help"
e2e_check "help over FILES: the panel under FILES" e2e_screen_has "The port went away." "Exchange"
e2e_check "help over FILES: the program runs on" alive
e2e_keys M-q
e2e_wait_gone "Exchange"
back_to_panel "help, then FILES"

# A YD under way when the TNC goes: it times out, and Quit closes its window.
e2e_keys -l "c N0BBS-1"
e2e_keys Enter
e2e_wait_for "BBS (H for help) >" 20 || e2e_finish
e2e_yd BIG.BIN big.bin || e2e_finish
sleep 1
stop_sim
e2e_wait_for "TimeOut" 15 || e2e_finish
e2e_keys M-q
e2e_wait_gone "FILE TRANSFER"
back_to_panel "the transfer window"

e2e_keys F10
e2e_wait_for "REALLY Exit" || e2e_finish
e2e_keys M-y
e2e_wait_for "EXITED-0" 15 || e2e_finish
e2e_finish
