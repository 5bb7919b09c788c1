#!/usr/bin/env bash
# The port as a user meets its faults, on a pseudo-terminal served by
# skydrift-sim: a port another program holds does not open and the panel
# says why; "Try  again" opens it once it is free. A port that goes away
# while the terminal runs shows the panel within a second, and it stays
# whatever is typed; once it is back,
# "Try  again" reopens it and the screen still shows what came before.
source "$(dirname "$0")/lib.sh"
skydrift=$1
sim=$2

sim_pid=
start_sim() {
  (cd "$E2E_DIR" && exec "$sim" --pty "$E2E_DIR/tnc" --duration 90) >/dev/null 2>&1 &
  sim_pid=$!
  for ((i = 0; i < 50; i++)); do [ -e "$E2E_DIR/tnc" ] && break; sleep 0.1; done
}
holder_pid=
trap 'kill $sim_pid $holder_pid 2>/dev/null; e2e_cleanup' EXIT
start_sim
e2e_settings 001 "$E2E_DIR/tnc" 013 NOT

# Another program holds the port.
(exec 9<>"$E2E_DIR/tnc" && flock 9 && exec sleep 60) >/dev/null 2>&1 &
holder_pid=$!
sleep 0.3
e2e_start "$skydrift"
e2e_wait_for "Set TNC" || e2e_finish
e2e_keys M-s
e2e_wait_for "in use by another program" || e2e_finish
kill "$holder_pid"
wait "$holder_pid" 2>/dev/null
holder_pid=
e2e_keys M-t
e2e_wait_gone "in use by another program" || e2e_finish
e2e_check "the panel is gone" bash -c '! grep -q "Try  again" <<<"$1"' _ "$(e2e_screen)"

e2e_keys -l "MYCALL"
e2e_keys Enter
e2e_wait_for "MYCALL N0SKY" || e2e_finish

# The port goes away.
kill "$sim_pid"
wait "$sim_pid" 2>/dev/null
gone=$(date +%s.%N)
e2e_wait_for "The port went away." 3 || e2e_finish
shown=$(date +%s.%N)
e2e_check "the panel came within a second" awk -v a="$gone" -v b="$shown" 'BEGIN { exit !(b - a < 1) }'
e2e_check "it says the port was lost, not that it failed to open" \
  e2e_screen_has "Communication Port ERROR: $E2E_DIR/tnc"
# What the user types next does not take the panel away.
e2e_keys -l "hello"
e2e_keys Enter
sleep 0.5
e2e_check "the panel stays while the port is gone" e2e_screen_has "Communication Port ERROR"
start_sim
e2e_keys M-t
e2e_wait_gone "The port went away." || e2e_finish
e2e_check "the screen kept what came before" e2e_screen_has "MYCALL N0SKY"
e2e_keys -l "MYCALL"
e2e_keys Enter
answers() { [ "$(e2e_screen | grep -c "MYCALL N0SKY")" -ge 2 ]; }
for ((i = 0; i < 50; i++)); do answers && break; sleep 0.1; done
e2e_check "the reopened port works" answers
e2e_finish
