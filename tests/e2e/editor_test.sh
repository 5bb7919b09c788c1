#!/usr/bin/env bash
# The file editor and viewer from the terminal's command bar: a new file
# created, two lines typed (Enter splits them) and saved to disk; then the
# capture file in the viewer, a code page 437 byte and a tab shown as on the
# PC, and Page Down scrolling it.
source "$(dirname "$0")/lib.sh"
skydrift=$1

e2e_settings 001 SIM: 013 NOT
{
  printf 'capture first line\r\n'
  printf 'box \xb0\xb1\xb2 and\ttab\r\n'
  for i in $(seq 3 60); do printf 'capture line %d\r\n' "$i"; done
} >"$E2E_DIR/SKYDRIFT.CAP"

e2e_start "$skydrift"
e2e_wait_for "Start" || e2e_finish
e2e_keys M-s
e2e_wait_for "End" || e2e_finish
sleep 0.5

# Ed: the chooser, "ALWAYS CREATE" and a name of our own.
e2e_keys M-d
e2e_wait_for "File editing" || e2e_finish
e2e_check "edit mode starts with SKYDRIFT.TXT and Edit ONLY marked" \
  e2e_screen_has "SKYDRIFT.TXT" "(•) Edit ONLY if exists" "( ) ALWAYS CREATE a NEW file"
e2e_keys M-a
e2e_wait_for "(•) ALWAYS CREATE a NEW file" || e2e_finish
for _ in $(seq 12); do e2e_keys BSpace; done
e2e_keys -l "notes.txt"
e2e_wait_for "notes.txt" || e2e_finish
e2e_keys M-o
e2e_wait_for "Save to disk" || e2e_finish
e2e_keys -l "73 de IK0XYZ"
e2e_keys Enter
e2e_keys -l "QRT"
e2e_wait_for "QRT" || e2e_finish
e2e_keys M-s
e2e_wait_gone "Save to disk" || echo "FAIL: the editor stayed open"
e2e_check "the file holds the two lines" \
  cmp -s <(printf '73 de IK0XYZ\r\nQRT\r\n') "$E2E_DIR/notes.txt"

# View File (second page of the bar): the capture file.
e2e_keys M--
e2e_wait_for "View File" || e2e_finish
e2e_keys M-w
e2e_wait_for "Files viewing" || e2e_finish
e2e_check "view mode starts with SKYDRIFT.CAP and no choices" \
  bash -c '! grep -q "Edit ONLY" <<<"$1" && grep -q "SKYDRIFT.CAP" <<<"$1"' _ "$(e2e_screen)"
e2e_keys M-o
e2e_wait_for "capture first line" || e2e_finish
e2e_check "bytes above 127 in code page 437, the tab to the next multiple of 8" \
  e2e_screen_has "box ░▒▓ and     tab"
e2e_keys PageDown
e2e_wait_for "capture line 20" || e2e_finish
e2e_keys M-t
e2e_wait_gone "capture line" || echo "FAIL: the viewer stayed open"

e2e_keys F10
e2e_wait_for "REALLY Exit" || e2e_finish
e2e_keys M-y
e2e_wait_for "EXITED-0" 15 || e2e_finish
e2e_finish
