# The served station of a test that works over a pseudo-terminal with the BBS
# behind the TNC: the world, a file BIG.BIN on the BBS, the station started
# (and stopped, for a test that takes the TNC away) and the program brought
# to its terminal. Sourced after lib.sh, with $skydrift and $sim set to the
# programs the test was given.

# pty_bbs_world BAUD SIZE: the world with its line at BAUD, and BIG.BIN of
# SIZE random bytes among the BBS's files.
pty_bbs_world() {
  cat >"$E2E_DIR/skydrift.sim" <<WORLD
[line]
baud $1
[tnc]
mycall N0SKY
[bbs N0BBS-1]
connect_delay 0.5
files_dir bbs/files
WORLD
  mkdir -p "$E2E_DIR/bbs/files"
  head -c "$2" /dev/urandom >"$E2E_DIR/bbs/files/BIG.BIN"
}

sim_pid=
trap 'kill $sim_pid 2>/dev/null; e2e_cleanup' EXIT

# start_sim: serves the world on $E2E_DIR/tnc for 100 s; returns once the
# pseudo-terminal is there.
start_sim() {
  local i
  rm -f "$E2E_DIR/tnc"
  (cd "$E2E_DIR" && exec "$sim" --pty "$E2E_DIR/tnc" --world "$E2E_DIR/skydrift.sim" \
    --duration 100) >/dev/null 2>&1 &
  sim_pid=$!
  for ((i = 0; i < 50; i++)); do [ -e "$E2E_DIR/tnc" ] && break; sleep 0.1; done
}
stop_sim() {
  kill "$sim_pid"
  wait "$sim_pid" 2>/dev/null
}

# pty_bbs_terminal BAUD [NUMBER VALUE]...: settings for the TNC on the
# pseudo-terminal at BAUD (more lines as e2e_settings takes them), then the
# program started and Start pressed; the test ends when the terminal never
# comes.
pty_bbs_terminal() {
  local baud=$1
  shift
  e2e_settings 001 "$E2E_DIR/tnc" 002 "$baud" 013 NOT 016 ENG "$@"
  e2e_start "$skydrift"
  e2e_wait_for "Set TNC" || e2e_finish
  e2e_keys M-s
  e2e_wait_for "F10 End" || e2e_finish
}
