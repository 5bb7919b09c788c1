# Two Direwolf software TNCs joined by an audio cable of pipes and UDP, with no
# sound card: A offers KISS over TCP (for the program), B takes connected-mode
# sessions through its AGW port (for the simulated BBS). Source this file, then
#   rig_start DIR BAUD [MUTE]  sets RIG_KISS_PORT and RIG_AGW_A_PORT (A's KISS and AGW
#                         ports), RIG_AGW_PORT and RIG_KISS_B_PORT (B's AGW and KISS
#                         ports), or fails saying why;
#                         MUTE: the forwarder's chance of spoiling 10 ms of sound
#   rig_stop              ends what rig_start started
# For a test of sessions, each in a folder of its own under one top folder:
#   rig_top NAME          makes the top folder RIG_TOP and, at exit, ends
#                         everything (rig_end) and removes it (kept, and said,
#                         with SKYDRIFT_KEEP set)
#   rig_end               ends RIG_HELPER (the pid of what plays the far end,
#                         when set) and the rig
#   rig_fail TEXT         says TEXT and the last lines of each log in RIG_WORK
#                         (the session's folder), then exits with status 1
# RIG_SEED picks which stretches of sound are spoiled (1 unless set); RIG_V20
# names a station Direwolf calls with AX.25 2.0 (SABM) rather than 2.2.
# Logs are DIR/direwolf-a.log, DIR/direwolf-b.log and DIR/forward.log.

RIG_HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
RIG_PIDS=()

rig_free_ports() {
  python3 - "$1" <<'PY'
import random, socket, sys
# Direwolf takes TCP ports below 49152 only; below 32768 they are not the
# ephemeral ones the system hands out to connections (and to the forwarder).
socks = []
while len(socks) < int(sys.argv[1]):
    port = random.randrange(20000, 32768)
    tcp, udp = socket.socket(), socket.socket(type=socket.SOCK_DGRAM)
    try:
        tcp.bind(("127.0.0.1", port))
        udp.bind(("127.0.0.1", port))
    except OSError:
        continue
    socks += [(port, tcp, udp)]
print(" ".join(str(p) for p, _, _ in socks))
PY
}

# rig_config NAME UDP_IN PIPE_PCM AGW KISS BAUD
rig_config() {
  cat <<CONF
ADEVICE udp:$2 $3
ARATE 48000
ACHANNELS 1
CHANNEL 0
MYCALL $1
MODEM $6
AGWPORT $4
KISSPORT $5
TXDELAY 10
TXTAIL 2
SLOTTIME 1
PERSIST 255
DWAIT 0
# connected mode as the program's side runs it
MAXFRAME 7
PACLEN 256
CONF
  [ -n "${RIG_V20:-}" ] && echo "V20 $RIG_V20"
  return 0
}

rig_wait_port() {
  local port=$1 what=$2 i
  for i in $(seq 1 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  echo "rig: $what did not open port $port within 10 s" >&2
  return 1
}

rig_start() {
  local dir=$1 baud=$2 mute=${3:-0}
  if ! command -v direwolf >/dev/null; then
    echo "rig: direwolf is not installed (./setup installs it); this test cannot run" >&2
    return 1
  fi
  if ! command -v python3 >/dev/null; then
    echo "rig: python3 is not installed (./setup installs it); this test cannot run" >&2
    return 1
  fi
  mkdir -p "$dir/alsa"
  # Ports found free are free only until someone binds them: a rig started
  # beside this one picks its own once both Direwolfs here hold theirs.
  local lock
  exec {lock}>"${TMPDIR:-/tmp}/skydrift-rig-ports.lock"
  flock "$lock"
  read -r udp_a udp_b agw_a kiss_a agw_b kiss_b < <(rig_free_ports 6)
  mkfifo "$dir/audio-a" "$dir/audio-b"
  cat >"$dir/alsa/asoundrc" <<ALSA
pcm.txA { type file slave.pcm "null" file "$dir/audio-a" format "raw" truncate true }
pcm.txB { type file slave.pcm "null" file "$dir/audio-b" format "raw" truncate true }
ALSA
  rig_config N0DWA "$udp_a" txA "$agw_a" "$kiss_a" "$baud" >"$dir/direwolf-a.conf"
  rig_config N0DWB "$udp_b" txB "$agw_b" "$kiss_b" "$baud" >"$dir/direwolf-b.conf"
  # The pipes are opened for reading first, so that Direwolf's open for
  # writing does not wait.
  python3 -u "$RIG_HERE/audio_forward.py" 48000 "$dir/audio-a" "$udp_b" "$dir/audio-b" "$udp_a" \
    "$mute" "${RIG_SEED:-1}" >"$dir/forward.log" 2>&1 {lock}>&- &
  RIG_PIDS+=($!)
  sleep 0.3
  local side
  for side in a b; do
    (cd "$dir" && XDG_CONFIG_HOME="$dir" exec direwolf -t 0 -q hd -T "%H:%M:%S.%3N" -c "direwolf-$side.conf") \
      >"$dir/direwolf-$side.log" 2>&1 {lock}>&- &
    RIG_PIDS+=($!)
  done
  local up=0
  rig_wait_port "$kiss_a" "Direwolf A's KISS port" &&
    rig_wait_port "$agw_b" "Direwolf B's AGW port" &&
    rig_wait_port "$agw_a" "Direwolf A's AGW port" && up=1
  flock -u "$lock"
  exec {lock}>&-
  [ "$up" = 1 ] || { rig_stop; return 1; }
  RIG_KISS_PORT=$kiss_a
  RIG_AGW_A_PORT=$agw_a
  RIG_AGW_PORT=$agw_b
  RIG_KISS_B_PORT=$kiss_b
}

rig_stop() {
  local pid
  for pid in "${RIG_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${RIG_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  RIG_PIDS=()
}

rig_end() {
  [ -n "${RIG_HELPER:-}" ] && kill "$RIG_HELPER" 2>/dev/null && wait "$RIG_HELPER" 2>/dev/null
  RIG_HELPER=
  rig_stop
}

rig_finish() {
  rig_end
  [ -n "${SKYDRIFT_KEEP:-}" ] && echo "kept $RIG_TOP" >&2 || rm -rf "$RIG_TOP"
}

rig_top() {
  RIG_TOP=$(mktemp -d "${TMPDIR:-/tmp}/$1-XXXXXX")
  RIG_WORK=
  trap rig_finish EXIT
}

rig_fail() {
  echo "FAIL: $*" >&2
  local log
  for log in "${RIG_WORK:-/nonexistent}"/*.log; do
    [ -f "$log" ] || continue
    echo "--- last lines of $(basename "$log")" >&2
    tail -n 25 "$log" >&2
  done
  exit 1
}
