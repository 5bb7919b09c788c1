# Helpers for the end-to-end tests: each test runs its own tmux server in its
# own temporary directory, so tests can run side by side and leave nothing behind.
set -u

E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/skydrift-e2e.XXXXXX")
E2E_SOCKET="skydrift-e2e-$$-$RANDOM"
E2E_FAILED=0

e2e_cleanup() {
  tmux -L "$E2E_SOCKET" kill-server 2>/dev/null
  rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT

# e2e_start COMMAND...: runs COMMAND in an 80x25 pane in the test's directory.
e2e_start() {
  tmux -L "$E2E_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -c "$E2E_DIR" \
    "TERM=xterm-256color $* ; echo EXITED-\$? ; sleep 30"
}

e2e_screen() { tmux -L "$E2E_SOCKET" capture-pane -p -J; }
e2e_keys() { tmux -L "$E2E_SOCKET" send-keys "$@"; }

# e2e_wait_for TEXT [SECONDS]: waits until the screen shows TEXT.
e2e_wait_for() {
  local text=$1 limit=${2:-10} i
  for ((i = 0; i < limit * 10; i++)); do
    e2e_screen | grep -qF -- "$text" && return 0
    sleep 0.1
  done
  echo "FAIL: screen never showed '$text'; it shows:"
  e2e_screen
  E2E_FAILED=1
  return 1
}

# e2e_check DESCRIPTION COMMAND...: one assertion.
e2e_check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAIL: $what"
    E2E_FAILED=1
  fi
}

e2e_finish() { exit "$E2E_FAILED"; }

# e2e_rows LINE...: true when the screen has the LINEs, whole, on rows one
# under the other (trailing blanks of a row do not count).
e2e_rows() {
  local screen expected
  screen=$'\n'$(e2e_screen | sed 's/ *$//')$'\n'
  expected=$'\n'$(printf '%s\n' "$@")$'\n'
  [[ $screen == *"$expected"* ]]
}

# e2e_screen_has TEXT...: true when the screen shows every TEXT.
e2e_screen_has() {
  local screen text
  screen=$(e2e_screen)
  for text in "$@"; do
    grep -qF -- "$text" <<<"$screen" || return 1
  done
}

# e2e_settings NUMBER VALUE...: writes the test directory's SKYDRIFT.SET, the
# demo's 30 lines with the given lines (three digits) set to the values.
e2e_settings() {
  local script
  script=""
  while [ $# -ge 2 ]; do
    script+="s|^$1\\..*|$1.$2\\r|;"
    shift 2
  done
  sed "$script" "$(dirname "${BASH_SOURCE[0]}")/../../sim/demo/SKYDRIFT.SET" >"$E2E_DIR/SKYDRIFT.SET"
}

# e2e_sent: what the terminal wrote to the served station, one write a line,
# from its transcript (time stamps removed).
e2e_sent() { sed -n 's/^[0-9:.]* > //p' "$E2E_DIR/transcript"; }

# e2e_wait_sent TEXT: waits up to 10 s for TEXT among the terminal's writes.
e2e_wait_sent() {
  local i
  for ((i = 0; i < 100; i++)); do
    e2e_sent | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

# e2e_wait_gone TEXT [SECONDS]: waits until the screen no longer shows TEXT.
e2e_wait_gone() {
  local text=$1 limit=${2:-10} i
  for ((i = 0; i < limit * 10; i++)); do
    e2e_screen | grep -qF -- "$text" || return 0
    sleep 0.1
  done
  return 1
}

# e2e_serve SIM OPTION...: starts SIM in the test's directory on a free
# loopback port, "{port}" in its options standing for it; sets port and
# sim_pid. False when five tries found no free port (the server says so by
# staying up).
e2e_serve() {
  local sim=$1 try a args
  shift
  for try in 1 2 3 4 5; do
    port=$((20000 + RANDOM % 40000))
    args=()
    for a in "$@"; do args+=("${a//\{port\}/$port}"); done
    (cd "$E2E_DIR" && exec "$sim" "${args[@]}") 2>"$E2E_DIR/sim.err" &
    sim_pid=$!
    sleep 0.3
    kill -0 "$sim_pid" 2>/dev/null && return 0
  done
  return 1
}

# e2e_yd REMOTE LOCAL: with a link to the BBS up, FILES, YD, the two names and
# WAIT; false (and the screen shown) when the transfer window never shows its
# counters.
e2e_yd() {
  e2e_keys M-f
  e2e_wait_for "Exchange" || return 1
  e2e_keys Down Down Down M-o
  e2e_wait_for "REMOTE File Name" || return 1
  e2e_keys M-r
  e2e_keys -l "$1"
  e2e_keys M-l
  e2e_keys -l "$2"
  e2e_keys M-w
  e2e_wait_for "Bytes" 10
}
