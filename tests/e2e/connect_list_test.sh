#!/usr/bin/env bash
# The real binary on a pseudo-terminal served by skydrift-sim: Start, the
# connect list (Escape closes it), a path from it through a node to the BBS,
# the BBS's MD2 challenge answered from the password file, its prompt, a
# command and its answer, "b" and the link down; the "Con" label is blue while the link is up and red
# before and after. Then a node from the list, left with WILD disconnect.
source "$(dirname "$0")/lib.sh"
skydrift=$1
sim=$2
demo="$(dirname "$0")/../../sim/demo"

(cd "$E2E_DIR" && exec "$sim" --pty "$E2E_DIR/tnc" --fast-radio --transcript "$E2E_DIR/transcript" \
  --duration 90) &
sim_pid=$!
trap 'kill $sim_pid 2>/dev/null; e2e_cleanup' EXIT
for ((i = 0; i < 50; i++)); do [ -e "$E2E_DIR/tnc" ] && break; sleep 0.1; done

e2e_settings 001 "$E2E_DIR/tnc" 013 NOT
cp "$demo/N0BBS.PWD" "$demo/skydrift.con" "$E2E_DIR/"

# The background colour of the command bar's "Con", its first label: the
# first background code tmux shows on the last row.
con_colour() {
  tmux -L "$E2E_SOCKET" capture-pane -p -e -S 24 -E 24 |
    grep -oE $'\e\\[(4[0-7]|48;5;[0-9]+)m' | head -n 1 | tr -d '\033'
}

# wait_reports TEXT N: waits up to 20 s until the TNC has sent TEXT N times.
wait_reports() {
  local i
  for ((i = 0; i < 200; i++)); do
    [ "$(grep -F " < " "$E2E_DIR/transcript" | grep -c -F -- "$1")" -ge "$2" ] && return 0
    sleep 0.1
  done
  echo "FAIL: the TNC never sent '$1' $2 times"
  E2E_FAILED=1
  return 1
}

e2e_start "$skydrift"
e2e_wait_for "Set TNC" || e2e_finish
e2e_keys M-s
e2e_wait_for "F10 End" || e2e_finish
down=$(con_colour)

e2e_keys M-c
e2e_wait_for "Call now" || e2e_finish
e2e_check "the list holds the demo's paths" e2e_screen_has "RELAY-1/N0BBS-1" "RELAY-1/HILL-2/N0BBS-1"
e2e_keys Escape
e2e_check "Escape closes the list" e2e_wait_gone "Call now"
e2e_keys M-c
e2e_wait_for "Call now" || e2e_finish
e2e_keys M-c
e2e_wait_for "*** CONNECTED to RELAY-1" 20 || e2e_finish
e2e_wait_for "RELAY-1} Connected to N0BBS-1" 30 || e2e_finish
e2e_wait_for "(1) N0BBS-1 BBS (H for help) >" 30 || e2e_finish
e2e_check "the first hop, then the second once the node was up" \
  test "$(e2e_sent | grep -E '^C ' | head -n 2 | tr '\n' ' ')" = 'C RELAY-1\r C N0BBS-1\r '
e2e_check "the challenge was answered by itself" \
  test "$(e2e_sent | grep -cE '^[0-9a-f]{32}\\r$')" = 1
up=$(con_colour)
e2e_check "Con is red while down and blue while connected ($down, $up)" \
  test "$down" = "[41m" -a "$up" = "[44m"

e2e_keys H Enter
e2e_wait_for "Commands: YD/YGET" 20 || e2e_finish
e2e_keys b Enter
e2e_wait_for "73 de N0BBS-1, good-bye." 20 || e2e_finish
e2e_wait_for "*** DISCONNECTED" 30 || e2e_finish
for ((i = 0; i < 50; i++)); do [ "$(con_colour)" = "$down" ] && break; sleep 0.1; done
e2e_check "Con is back to the colour of a link down" test "$(con_colour)" = "$down"

# The TNC stayed in converse mode (NEWMODE OFF): WILD disconnect takes it
# back to command mode, where it finds no link to drop. Then the echo station
# from the list, left with WILD disconnect: Ctrl-C three times a quarter
# second apart, 1.5 s, "d" twice.
wild() {
  e2e_keys M-i
  e2e_wait_for "WILD Mode: CTRL C + D" || return 1
  e2e_keys M-w
  wait_reports "$@"
}
wild "Not while disconnected" 2 || e2e_finish
e2e_keys M-c
e2e_wait_for "Call now" || e2e_finish
e2e_keys Down Down Down Down Down M-c
wait_reports "CONNECTED to N0ECHO" 1 || e2e_finish
e2e_check "the sixth entry called" test "$(e2e_sent | tail -n 1)" = 'C N0ECHO\r'
wild "*** DISCONNECTED" 2 || e2e_finish
# The link may be down before the second "d" has gone out.
for ((i = 0; i < 50; i++)); do
  [ "$(e2e_sent | tail -n 2 | tr '\n' ' ')" = 'd\r d\r ' ] && break
  sleep 0.1
done
e2e_check "the WILD bytes in order" \
  test "$(e2e_sent | tail -n 5 | tr '\n' ' ')" = '\x03 \x03 \x03 d\r d\r '
# Seconds from each of those writes to the next, from the transcript's times.
gaps=$(sed -n 's/^\([0-9:.]*\) > .*/\1/p' "$E2E_DIR/transcript" | tail -n 5 |
  awk -F: '{ t = $1 * 3600 + $2 * 60 + $3; if (NR > 1) printf "%.2f ", t - p; p = t }')
e2e_check "their spacing: 0.25 0.25 1.5 0.25 s (got $gaps)" awk -v g="$gaps" 'BEGIN {
  n = split(g, a, " "); want[1] = 0.25; want[2] = 0.25; want[3] = 1.5; want[4] = 0.25
  ok = n == 4; for (i = 1; i <= 4; i++) if (a[i] < want[i] - 0.02 || a[i] > want[i] + 0.5) ok = 0
  exit !ok }'

e2e_keys F10
e2e_wait_for "Do you want REALLY Exit" || e2e_finish
e2e_keys M-y
e2e_wait_for "EXITED-0" || e2e_finish
e2e_finish
