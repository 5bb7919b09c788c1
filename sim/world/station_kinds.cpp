// The kinds of station a world file can name, each from its section's keys.
#include <cstdlib>

#include "sim/air/echo_station.h"
#include "sim/air/node.h"
#include "sim/bbs/sample_files.h"
#include "sim/world/on_off.h"
#include "sim/world/world.h"

namespace sim {
namespace {

StationFactory BuildNode(const StationConfig& c, Dialer& dialer, std::string& error) {
  NodeSettings settings;
  settings.call = c.call;
  for (const auto& [key, value] : c.options) {
    if (key == "prompt") {
      settings.prompt = value;
    } else if (key == "failure_time") {
      char* end = nullptr;
      settings.failure_time = std::strtod(value.c_str(), &end);
      // strtod stops at the first character it cannot use, so "5s" leaves `end` at the "s" and is
      // refused. An empty value would leave `end` at the terminator and pass as 0, hence its own
      // test.
      if (value.empty() || *end != '\0' || settings.failure_time < 0) {
        error = "bad number \"" + value + "\" for \"failure_time\"";
        return {};
      }
    } else {
      // The key stands in double quotes because World::Create searches the message for it to find
      // the line to report.
      error = "unknown key \"" + key + "\"";
      return {};
    }
  }
  // Settings are copied into the factory, which runs later for each connection; the dialer is only
  // referred to and must outlive the factory.
  return [settings, &dialer] { return std::make_unique<Node>(settings, dialer); };
}

StationFactory BuildEcho(const StationConfig& c, Dialer&, std::string& error) {
  std::string greeting = "{call} here. Each line you send comes back; B ends the contact.";
  for (const auto& [key, value] : c.options) {
    if (key != "greeting") {
      error = "unknown key \"" + key + "\"";
      return {};
    }
    greeting = value;
  }
  return [call = c.call, greeting] { return std::make_unique<EchoStation>(call, greeting); };
}

// The BBS's own keys go to its options; sample_files is the world's.
StationFactory BuildBbs(const StationConfig& c, Dialer&, std::string& error) {
  std::map<std::string, std::string> values = c.options;
  bool samples = false;
  if (auto it = values.find("sample_files"); it != values.end()) {
    const auto v = ParseOnOff(it->second);
    if (!v) {
      error = "bad on/off value \"" + it->second + "\" for \"sample_files\"";
      return {};
    }
    samples = *v;
    // Taken out before BbsOptionsFromMap sees the map, as this key is handled here.
    values.erase(it);
  }
  // Set after the copy, so the callsign of the section header wins over a "callsign" key in the
  // section.
  values["callsign"] = c.call;
  auto options = BbsOptionsFromMap(values, error);
  if (!options) return {};
  // The files are written while the world is built, not at each connection, and a failure stops
  // the build.
  if (samples && !WriteSampleFiles(options->files_dir, error)) return {};
  return MakeBbsFactory(*options);
}

}  // namespace

Kinds BuiltinKinds() {
  // Lower case, to match the kind names as ParseWorld stores them.
  return {{"node", BuildNode}, {"echo", BuildEcho}, {"bbs", BuildBbs}};
}

}  // namespace sim
