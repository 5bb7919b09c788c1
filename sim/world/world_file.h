// The description of a simulated world: the serial line, the radio, the TNC
// and the stations on the air. It is read from a small text file whose format
// sim/README.md describes; BuiltinWorldText() is the world used when there is
// no file, written in the same format.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sim/air/air_pipe.h"
#include "sim/air/radio_link.h"
#include "sim/kiss/kiss_air.h"
#include "sim/tnc/tnc2.h"

namespace sim {

enum class Answer { kYes, kBusy, kNo };

// A UI frame a station sends on its own, over KISS (a beacon, an ID).
struct StationBeacon {
  std::string text;  // none: no beacon
  double every = 600;  // seconds, the first that long after the start
  std::string to = "CQ";
  std::vector<std::string> via;  // digipeaters
};

struct StationConfig {
  std::string kind;  // node, bbs, echo, or a kind a test adds
  std::string call;
  Answer answer = Answer::kYes;
  double connect_delay = 1.0;  // seconds from the call to the answer
  double heard = 10;           // minutes before the start it was last heard; negative: never
  PathFaults faults;
  StationBeacon beacon;
  std::map<std::string, std::string> options;  // the kind's own keys, checked by the kind
  std::map<std::string, int> option_lines;     // where each key stands, for messages
  int line = 0;                                // of its section, for messages
};

struct WorldConfig {
  double baud = 9600;  // of the serial line, 10 bits a byte
  RadioSettings radio;
  TncSettings tnc;
  KissAirSettings kiss;  // the air when the station is served over KISS
  std::vector<StationConfig> stations;
};

// Reads a world; on a bad line returns false with `error` naming the line.
bool ParseWorld(std::string_view text, WorldConfig& world, std::string& error);
bool LoadWorldFile(const std::string& path, WorldConfig& world, std::string& error);
std::string_view BuiltinWorldText();
// The built-in world's radio (240 bytes a second) is slower than its line
// (960), which the demo shows off; tests and benchmarks that measure the line
// make the radio this fast instead, so every rate they see is the line's.
inline constexpr double kFastRadioRate = 1e6;
void MakeRadioFast(WorldConfig& world);
// The built-in world with that radio.
std::string FastRadioWorldText();

// "\r", "\n", "\t", "\\" and "\xHH" turned into their bytes.
bool Unescape(std::string_view text, std::string& bytes);

}  // namespace sim
