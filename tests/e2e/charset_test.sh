#!/usr/bin/env bash
# Text in the BBS's own character set, through the real binary and the
# terminal: with line 20 "UTF-8" the simulated TNC's UTF-8 answer shows whole,
# letters code page 437 lacks included, and a typed é goes out as UTF-8 (the
# screen shows what is on the line: the TNC's echo drops it, as bit 7 is off).
source "$(dirname "$0")/lib.sh"
skydrift=$1
# The screen and the keys are UTF-8 whatever the locale the tests run in.
export LANG=C.UTF-8 LC_ALL=C.UTF-8

e2e_settings 001 SIM: 020 UTF-8
printf '[tnc]\nnot_connected_text Ikke tilkoblet: Ø € ∞ ñ\n' >"$E2E_DIR/skydrift.sim"
e2e_start "$skydrift" --transcript line.log
e2e_wait_for "Set TNC" || e2e_finish
e2e_keys M-s
e2e_wait_for "F10 End" || e2e_finish
e2e_keys -l "d"
e2e_keys Enter
e2e_check "the UTF-8 answer shows whole" e2e_wait_for "Ikke tilkoblet: Ø € ∞ ñ"
e2e_keys -l "café"
e2e_keys Enter
for ((i = 0; i < 50; i++)); do grep -q 'caf' "$E2E_DIR/line.log" && break; sleep 0.1; done
e2e_check "the typed é goes out as UTF-8" grep -q '> caf\\xC3\\xA9\\r' "$E2E_DIR/line.log"
# Characters code page 437 lacks go out too, and show in the typing line
# and the sent lines.
e2e_keys -l "5 € — ok"
e2e_check "a typed € and — show in the typing line" e2e_wait_for "5 € — ok"
e2e_keys Enter
for ((i = 0; i < 50; i++)); do grep -q '> 5 ' "$E2E_DIR/line.log" && break; sleep 0.1; done
e2e_check "a typed € and — go out as UTF-8" \
  grep -q '> 5 \\xE2\\x82\\xAC \\xE2\\x80\\x94 ok\\r' "$E2E_DIR/line.log"
# A local file name is made in the system's encoding: the editor's new file.
e2e_keys M-d
e2e_wait_for "File editing" || e2e_finish
e2e_keys M-a
e2e_wait_for "(•) ALWAYS CREATE a NEW file" || e2e_finish
for _ in $(seq 12); do e2e_keys BSpace; done
e2e_keys -l "wel come é.txt"
e2e_wait_for "wel come é.txt" || e2e_finish
e2e_keys M-o
e2e_wait_for "Save to disk" || e2e_finish
e2e_check "the file's name on disk is UTF-8" test -e "$E2E_DIR/wel come $(printf '\xc3\xa9').txt"
e2e_keys Escape
e2e_wait_gone "Save to disk"
e2e_keys F10
e2e_wait_for "REALLY Exit" || e2e_finish
e2e_keys M-y
e2e_wait_for "EXITED-0" || e2e_finish
e2e_finish
