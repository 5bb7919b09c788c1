#include <cstdio>

#include "sim/world/world_file.h"

namespace sim {

// Two nodes, the BBS, a station to chat with, a busy one and one that is off
// the air. The BBS asks for an MD2 answer at login; the demo's password file
// knows it.
std::string_view BuiltinWorldText() {
  return R"(# The built-in world of the SKYDRIFT simulated station.
[line]
baud 9600

[radio]
rate 240
paclen 128
frame_delay 0.05

[tnc]
mycall N0SKY

[node RELAY-1]
heard 3
connect_delay 1

[node HILL-2]
heard 12
connect_delay 1.5

[bbs N0BBS-1]
heard 7
connect_delay 1.5
password LIGHTHOUSE7
challenge md2
challenge_text N0BBS-1 password
files_dir bbs/files
upload_dir bbs/upload
sample_files on

[echo N0ECHO]
heard 20

[echo N0BUSY]
answer busy
heard 45

[echo N0GONE]
answer no
heard never
)";
}

void MakeRadioFast(WorldConfig& world) {
  world.radio.rate = kFastRadioRate;
  world.radio.frame_delay = 0;
}

std::string FastRadioWorldText() {
  char radio[96];
  std::snprintf(radio, sizeof radio,
                "\n# A radio far faster than the line.\n[radio]\nrate %.0f\nframe_delay 0\n",
                kFastRadioRate);
  return std::string(BuiltinWorldText()) + radio;
}

}  // namespace sim
