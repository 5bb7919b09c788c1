#!/usr/bin/env bash
# The program's options: --help shows our usage, then the toolkit's; --version;
# a bad option is one line and status 2 with nothing written to the terminal;
# --dir runs elsewhere; --transcript logs the line with the time of day.
source "$(dirname "$0")/lib.sh"
skydrift=$1

help=$("$skydrift" --help </dev/null 2>&1)
e2e_check "--help starts with our usage" test "$(head -n 1 <<<"$help")" = "Usage: skydrift [OPTION]..."
e2e_check "--help names our options, the files and the port" \
  bash -c 'for t in -- --dir --transcript --version SKYDRIFT.SET skydrift.hlp "SIM:" "host:port" "KISS:host:port" "KISS:...:N" \
             "AGW:host:port[:N]" SKYDRIFT.LOG; do
             grep -qF -- "$t" <<<"$1" || { echo "missing $t"; exit 1; }; done' _ "$help"
e2e_check "--help then shows the toolkit's options" grep -qF -- "--no-mouse" <<<"$help"
e2e_check "--version" test "$("$skydrift" --version)" = "skydrift 1.0"

# Bad command lines, each: exit status, the one line on stderr, nothing on
# stdout. Standard input is a terminal (script's), as a user's would be.
while IFS='|' read -r args message; do
  read -ra words <<<"$args"
  script -qec "cd '$E2E_DIR' && $(printf '%q ' "$skydrift" "${words[@]}") >'$E2E_DIR/out' 2>'$E2E_DIR/err'" /dev/null \
    </dev/null >/dev/null
  status=$?
  e2e_check "'$args' exits 2" test "$status" -eq 2
  e2e_check "'$args' says: $message" test "$(cat "$E2E_DIR/err")" = "skydrift: $message (see skydrift --help)"
  e2e_check "'$args' leaves the terminal alone" test ! -s "$E2E_DIR/out"
done <<'CASES'
--bogus|unknown option '--bogus'
-x|unknown option '-x'
--dir|option '--dir' needs a value
--dir=|option '--dir' needs a value
--transcript|option '--transcript' needs a value
--dir /nonexistent/place|cannot work in '/nonexistent/place': No such file or directory
--transcript /nonexistent/t.log|cannot write the transcript '/nonexistent/t.log': No such file or directory
--encoding|option '--encoding' needs a value
--encoding=|option '--encoding' needs a value
--encoding=bogus|option '--encoding' is utf8, vt100, pc or ascii, not 'bogus'
--log-file|option '--log-file' needs a value
--log-file=/nonexistent/fc.log|cannot write the log file '/nonexistent/fc.log': No such file or directory
CASES

# Without a terminal on standard input the program refuses before it writes
# its settings; a bad toolkit value refused from a terminal leaves the
# shell's echo on.
(cd "$E2E_DIR" && "$skydrift" >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null)
status=$?
e2e_check "no terminal: exits 2" test "$status" -eq 2
e2e_check "no terminal: says so" test "$(cat "$E2E_DIR/err")" = "skydrift: standard input is not a terminal (see skydrift --help)"
e2e_check "no terminal: no settings written" test ! -e "$E2E_DIR/SKYDRIFT.SET"
e2e_start "$skydrift --encoding=bogus; echo STATUS-\$?; stty -a | grep -oE '(^| )-?echo( |$)'"
e2e_wait_for "EXITED-" || e2e_finish
e2e_check "a bad encoding from a terminal: status 2" e2e_screen_has "STATUS-2"
e2e_check "a bad encoding from a terminal: echo stays on" grep -qE '^ ?echo ?$' <<<"$(e2e_screen)"
tmux -L "$E2E_SOCKET" kill-server

# --dir and --transcript: started from elsewhere, the program works in the
# named folder and logs its start-up file's first command.
mkdir -p "$E2E_DIR/station" "$E2E_DIR/elsewhere"
e2e_settings 013 INI 017 INI
mv "$E2E_DIR/SKYDRIFT.SET" "$E2E_DIR/station/"
printf 'MYCALL N1TST\r\n' >"$E2E_DIR/station/skydrift.ini"
tmux -L "$E2E_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -c "$E2E_DIR/elsewhere" \
  "TERM=xterm-256color $skydrift --dir ../station --encoding UTF8 --transcript line.log; echo EXITED-\$?; sleep 30"
e2e_wait_for "Set TNC" || e2e_finish
e2e_keys M-s
e2e_wait_for "F10 End" || e2e_finish
for ((i = 0; i < 100; i++)); do grep -q ' < .*cmd:' "$E2E_DIR/elsewhere/line.log" 2>/dev/null && break; sleep 0.1; done
e2e_check "the transcript is where the program was started, with the time of day" \
  grep -qE '^[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\.[0-9]{3} > MYCALL N1TST\\r$' "$E2E_DIR/elsewhere/line.log"
e2e_check "the TNC's answer is logged too" grep -qE ' < MYCALL N1TST\\r\\n$' "$E2E_DIR/elsewhere/line.log"
e2e_check "the transcript is for the user's eyes only" test "$(stat -c %a "$E2E_DIR/elsewhere/line.log")" = 600
e2e_check "the settings are the named folder's" test ! -e "$E2E_DIR/elsewhere/SKYDRIFT.SET"
e2e_keys F10
e2e_wait_for "Do you want REALLY Exit" || e2e_finish
e2e_keys M-y
e2e_wait_for "EXITED-0" || e2e_finish
e2e_finish
