#!/usr/bin/env bash
# Stumble: Set COM could not lead back to the simulated station. After
# "Default" (line 1 COM1:) the list still offers "SIM: simulated station",
# the arrow keys pick it and Save writes SIM:; a typed host:port is saved as
# typed and offered again the next time, as a value of its own.
source "$(dirname "$0")/lib.sh"
skydrift=$1

line1() { grep -a '^001\.' "$E2E_DIR/SKYDRIFT.SET" | tr -d '\r'; }

e2e_settings 001 SIM:
e2e_start "$skydrift"
e2e_wait_for "Cambia in: Italiano" || e2e_finish
e2e_keys M-c
e2e_wait_for "SIM: simulated station" || e2e_finish
e2e_keys M-d
e2e_wait_gone "Communication Port Settings"
e2e_check "Default wrote COM1:" test "$(line1)" = "001.COM1:"

e2e_keys M-c
e2e_wait_for "Communication Port Settings" || e2e_finish
e2e_check "the simulated station is still offered" e2e_screen_has "SIM: simulated station"
# The port list has the focus; COM1: is selected, two steps down is SIM:.
e2e_keys Down Down
e2e_wait_for "│  SIM:     " || e2e_finish
e2e_keys M-s
e2e_wait_gone "Communication Port Settings"
e2e_check "Save wrote SIM:" test "$(line1)" = "001.SIM:"

# Five tabs from the list reach the port field, its text selected.
e2e_keys M-c
e2e_wait_for "Communication Port Settings" || e2e_finish
for _ in 1 2 3 4 5; do e2e_keys Tab; done
e2e_keys -l "localhost:8001"
e2e_keys M-s
e2e_wait_gone "Communication Port Settings"
e2e_check "a typed host:port is saved as typed" test "$(line1)" = "001.localhost:8001"
e2e_keys M-c
e2e_wait_for "Communication Port Settings" || e2e_finish
e2e_check "and offered in the list beside the field" \
  test "$(e2e_screen | grep -c 'localhost:8001')" -eq 2
e2e_keys M-a
e2e_wait_gone "Communication Port Settings"
e2e_keys M-q
e2e_wait_for "EXITED-0" || e2e_finish
e2e_finish
