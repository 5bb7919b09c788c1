/*
 * Fills a WorldConfig from the text of a world file. ParseWorld goes line by line, remembers the
 * section it is in and hands each key and value to that section's *Key function, which stores it
 * through the Set* readers. Values are written over what the config already holds, so a key that
 * is absent keeps its earlier value or default. The first bad line ends the parse, and what was
 * stored before it stays in the config. LoadWorldFile reads a whole file, passes it to ParseWorld
 * and puts the path before any error.
 */
#include "sim/world/world_file.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "core/text.h"
#include "sim/air/callsign.h"
#include "sim/world/on_off.h"

namespace sim {
namespace {

// Dropping "\r" as well lets a file with CR LF line ends parse like one with LF alone.
std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

std::optional<double> Number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  // strtod sets errno on a range error but never clears it, so an old value would look like a
  // failure.
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  // The three tests refuse trailing text ("12x"), values out of range ("1e999"), and the "inf" and
  // "nan" that strtod itself accepts.
  if (*end != '\0' || errno != 0 || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The Set* and *Key readers return true when the key belongs to the section;
// a bad value sets the error text.
// Delays, rates and ages above a million (seconds, bytes a second, minutes)
// make no world anyone can wait for.
constexpr double kLargest = 1e6;

// Both bounds are allowed values. A refused value leaves the field as it was, and the caller
// learns of it only through the error text, since the result is true either way.
bool SetNumber(double& field, const std::string& value, double low, std::string& error,
               double high = kLargest) {
  const auto v = Number(value);
  if (!v || *v < low || *v > high) {
    char range[96];
    // With %.15g a bound such as 4294967295 is printed in full; plain %g would give 4.29497e+09.
    std::snprintf(range, sizeof range, " (%.15g to %.15g)", low, high);
    error = "bad number \"" + value + "\"" + range;
    return true;
  }
  field = *v;
  return true;
}

bool SetInt(int& field, const std::string& value, int low, int high, std::string& error) {
  const auto v = Number(value);
  // The range is checked while the value is still a double, because casting one that does not fit
  // an int is undefined. "1e2" is accepted as 100 and "7.5" is refused.
  if (!v || *v < low || *v > high || *v != std::floor(*v)) {
    error = "bad number \"" + value + "\"";
    return true;
  }
  field = static_cast<int>(*v);
  return true;
}

bool SetFlag(bool& field, const std::string& value, std::string& error) {
  const auto v = ParseOnOff(value);
  if (!v) {
    error = "bad on/off value \"" + value + "\"";
    return true;
  }
  field = *v;
  return true;
}

bool LineKey(WorldConfig& w, const std::string& key, const std::string& value, std::string& e) {
  if (key == "baud") return SetNumber(w.baud, value, 1, e);
  return false;
}

bool RadioKey(WorldConfig& w, const std::string& key, const std::string& value, std::string& e) {
  if (key == "rate") return SetNumber(w.radio.rate, value, 1, e);
  if (key == "paclen") return SetInt(w.radio.paclen, value, 1, 256, e);
  if (key == "frame_delay") return SetNumber(w.radio.frame_delay, value, 0, e);
  return false;
}

bool TncKey(WorldConfig& w, const std::string& key, const std::string& value, std::string& e) {
  TncSettings& t = w.tnc;
  if (key == "mycall") {
    if (auto call = NormalCall(value)) {
      t.mycall = *call;
    } else {
      e = "bad callsign \"" + value + "\"";
    }
    return true;
  }
  if (key == "echo") return SetFlag(t.echo, value, e);
  if (key == "autolf") return SetFlag(t.autolf, value, e);
  if (key == "newmode") return SetFlag(t.newmode, value, e);
  if (key == "8bitconv") return SetFlag(t.eightbitconv, value, e);
  if (key == "monitor") return SetFlag(t.monitor, value, e);
  if (key == "conok") return SetFlag(t.conok, value, e);
  if (key == "paclen") return SetInt(t.paclen, value, 0, 255, e);
  if (key == "frack") return SetInt(t.frack, value, 1, 15, e);
  if (key == "retry") return SetInt(t.retry, value, 0, 15, e);
  if (key == "maxframe") return SetInt(t.maxframe, value, 1, 7, e);
  if (key == "txdelay") return SetInt(t.txdelay, value, 0, 120, e);
  if (key == "guard_time") return SetNumber(t.guard_time, value, 0.01, e);
  if (key == "pactime") return SetNumber(t.pactime, value, 0, e);
  if (key == "cmd_before_report") return SetFlag(t.cmd_before_report, value, e);
  if (key == "not_connected_text") {
    t.not_connected_text = value;
    return true;
  }
  if (key == "fault_no_disconnected") return SetFlag(t.fault_no_disconnected, value, e);
  return false;
}

bool KissKey(WorldConfig& w, const std::string& key, const std::string& value, std::string& e) {
  KissAirSettings& k = w.kiss;
  if (key == "bit_rate") return SetNumber(k.bit_rate, value, 1, e);
  // The number after the error text is the upper bound, here 10 in place of kLargest.
  if (key == "txdelay") return SetNumber(k.txdelay, value, 0, e, 10);
  if (key == "delay") return SetNumber(k.delay, value, 0, e);
  if (key == "loss") return SetNumber(k.loss, value, 0, e, 1);
  if (key == "corrupt") return SetNumber(k.corrupt, value, 0, e, 1);
  if (key == "seed") {
    // Read through a double, which holds every 32-bit value exactly, and the upper bound keeps the
    // cast in range. A fraction is cut off: 7.9 gives seed 7.
    double v = 0;
    SetNumber(v, value, 0, e, 4294967295.0);
    // The error text is empty on entry, as ParseWorld passes a new string for each line, so empty
    // here means that the number was accepted.
    if (e.empty()) k.seed = static_cast<unsigned>(v);
    return true;
  }
  if (key == "full_duplex") return SetFlag(k.full_duplex, value, e);
  if (key == "maxframe") return SetInt(k.maxframe, value, 1, 7, e);
  if (key == "emaxframe") return SetInt(k.emaxframe, value, 1, 127, e);
  if (key == "version") {
    if (value == "2.0" || value == "2.2") {
      k.version = value == "2.0" ? ax25::Version::k20 : ax25::Version::k22;
    } else {
      e = "version is 2.0 or 2.2, not \"" + value + "\"";
    }
    return true;
  }
  if (key == "paclen") return SetInt(k.paclen, value, 1, 256, e);
  if (key == "frack") return SetNumber(k.frack, value, 0.1, e, 60);
  if (key == "retry") return SetInt(k.retry, value, 0, 100, e);
  if (key == "resptime") return SetNumber(k.resptime, value, 0, e, 60);
  return false;
}

bool StationKey(StationConfig& s, const std::string& key, const std::string& value,
                std::string& e) {
  if (key == "answer") {
    const std::string v = core::ToUpper(value);
    if (v == "YES") {
      s.answer = Answer::kYes;
    } else if (v == "BUSY") {
      s.answer = Answer::kBusy;
    } else if (v == "NO") {
      s.answer = Answer::kNo;
    } else {
      e = "answer is yes, busy or no, not \"" + value + "\"";
    }
    return true;
  }
  if (key == "connect_delay") return SetNumber(s.connect_delay, value, 0, e);
  if (key == "heard") {
    if (core::ToUpper(value) == "NEVER") {
      // Set directly, as the reader below refuses numbers under 0. The word is therefore the one
      // way to get a negative age from a file.
      s.heard = -1;
      return true;
    }
    return SetNumber(s.heard, value, 0, e);
  }
  if (key == "drop_after" || key == "restart_after") {
    double v = 0;
    // The bound is far above kLargest, yet below 2^53, so whole numbers up to it are exact in a
    // double.
    SetNumber(v, value, 0, e, 1e15);
    if (e.empty()) (key == "drop_after" ? s.faults.drop_after : s.faults.restart_after) = static_cast<long>(v);
    return true;
  }
  if (key == "corrupt") {
    SetNumber(s.faults.corrupt, value, 0, e);
    // SetNumber allows values up to kLargest here, so a value such as 2 gets past it and is
    // refused by this second test.
    if (e.empty() && s.faults.corrupt > 1) e = "corrupt is a chance from 0 to 1";
    return true;
  }
  if (key == "corrupt_seed") {
    double v = 0;
    SetNumber(v, value, 0, e);
    if (v > 4294967295.0) e = "bad number \"" + value + "\"";
    if (e.empty()) s.faults.seed = static_cast<unsigned>(v);
    return true;
  }
  if (key == "extra_bytes") {
    // On a bad escape the field keeps the bytes decoded before it, but the error ends the parse.
    if (!Unescape(value, s.faults.extra_bytes)) e = "bad escape in \"" + value + "\"";
    return true;
  }
  if (key == "extra_every") return SetInt(s.faults.extra_every, value, 1, 1 << 30, e);
  if (key == "beacon") {
    if (!Unescape(value, s.beacon.text)) e = "bad escape in \"" + value + "\"";
    return true;
  }
  if (key == "beacon_every") return SetNumber(s.beacon.every, value, 1, e, 86400);
  if (key == "beacon_to") {
    const auto call = NormalCall(value);
    if (!call) e = "beacon_to is a callsign, not \"" + value + "\"";
    s.beacon.to = call.value_or("");
    return true;
  }
  if (key == "beacon_via") {
    // A repeated key replaces the earlier list instead of adding to it.
    s.beacon.via.clear();
    std::stringstream list(value);
    for (std::string item; std::getline(list, item, ',');) {
      // Trimming each item allows blanks after the commas, as in "N0AAA, N0BBB".
      const auto call = NormalCall(Trim(item));
      if (!call) e = "beacon_via is callsigns separated by commas, not \"" + value + "\"";
      s.beacon.via.push_back(call.value_or(""));
    }
    if (s.beacon.via.size() > 8) e = "beacon_via has 8 digipeaters at most";
    return true;
  }
  // Any other key is kept for the station's kind to check, so this function always returns true
  // and a misspelled key is not reported as unknown here. In the built-in world "password" and
  // "challenge" end up in this map. When a key is repeated, the last value wins.
  s.options[key] = value;
  return true;
}

}  // namespace

// Walks the text once, copying plain characters and decoding at each backslash. False means an
// unknown escape, a backslash at the very end or a bad \x; the output then holds what was decoded
// up to that point.
bool Unescape(std::string_view text, std::string& bytes) {
  bytes.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes += text[i];
      continue;
    }
    if (++i >= text.size()) return false;
    switch (text[i]) {
      case 'r':
        bytes += '\r';
        break;
      case 'n':
        bytes += '\n';
        break;
      case 't':
        bytes += '\t';
        break;
      case '\\':
        bytes += '\\';
        break;
      case 'x': {
        // i is a valid index, so i + 1 is at most the size and substr cannot throw; too few digits
        // show up as a short string. Both characters are checked because strtol would also accept
        // a blank or a sign, as in "+7".
        const std::string hex(text.substr(i + 1, 2));
        if (hex.size() != 2 || !std::isxdigit(static_cast<unsigned char>(hex[0])) ||
            !std::isxdigit(static_cast<unsigned char>(hex[1])))
          return false;
        bytes += static_cast<char>(std::strtol(hex.c_str(), nullptr, 16));
        // Steps over the digits, and the loop's own ++i leaves the last one. In "\x0DA" i goes
        // from 1 (the x) to 3, then to 4, the A, which is copied as it is.
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

bool ParseWorld(std::string_view text, WorldConfig& world, std::string& error) {
  enum class Section { kNone, kLine, kRadio, kTnc, kKiss, kStation } section = Section::kNone;
  std::istringstream in{std::string(text)};
  std::string raw;
  int number = 0;
  // Returns false so that a caller can report and leave in one statement; number is captured by
  // reference and gives the current line.
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, raw)) {
    ++number;
    const std::string line = Trim(raw);
    // "#" starts a comment only as the first character of a line; later in the line it is part of
    // the value.
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // This also stops a lone "[", so the line has at least two characters when 2 is taken from
      // its size below.
      if (line.back() != ']') return fail("a section header ends with \"]\"");
      std::istringstream head(line.substr(1, line.size() - 2));
      std::string name, call, rest;
      head >> name >> call >> rest;
      name = core::ToUpper(name);
      if (!rest.empty()) return fail("too many words in \"" + line + "\"");
      // These sections may be opened more than once, and later keys overwrite earlier ones.
      // FastRadioWorldText depends on it: its second [radio] replaces rate and frame_delay, while
      // paclen 128 from the first stays.
      if (name == "LINE" || name == "RADIO" || name == "TNC" || name == "KISS") {
        if (!call.empty()) return fail("[" + name + "] takes no callsign");
        section = name == "LINE"    ? Section::kLine
                  : name == "RADIO" ? Section::kRadio
                  : name == "TNC"   ? Section::kTnc
                                    : Section::kKiss;
        continue;
      }
      const auto normal = NormalCall(call);
      if (name.empty() || !normal) return fail("a station's header is [kind CALLSIGN]");
      // Compared in the form NormalCall gives. Stations that were in the config before this call
      // count as well.
      for (const StationConfig& s : world.stations)
        if (s.call == *normal) return fail(*normal + " is already in this world");
      StationConfig station;
      // The name was put in upper case for the tests above; kinds are kept in lower case, so [BBS
      // N0BBS-1] and [bbs N0BBS-1] both give "bbs".
      for (char c : name) station.kind += static_cast<char>(std::tolower(c));
      station.call = *normal;
      station.line = number;
      world.stations.push_back(std::move(station));
      // The keys that follow go to stations.back(), so the new station must stay last in the
      // vector until the next header.
      section = Section::kStation;
      continue;
    }
    // Only the first blank divides key from value: "challenge_text N0BBS-1 password" gives the
    // value "N0BBS-1 password". A key alone has an empty value. Keys are matched in the case they
    // are written, unlike section names.
    const auto gap = line.find_first_of(" \t");
    const std::string key = line.substr(0, gap);
    const std::string value = gap == std::string::npos ? "" : Trim(line.substr(gap));
    std::string why;
    bool known = false;
    switch (section) {
      case Section::kNone:
        return fail("\"" + key + "\" comes before any [section]");
      case Section::kLine:
        known = LineKey(world, key, value, why);
        break;
      case Section::kRadio:
        known = RadioKey(world, key, value, why);
        break;
      case Section::kTnc:
        known = TncKey(world, key, value, why);
        break;
      case Section::kKiss:
        known = KissKey(world, key, value, why);
        break;
      case Section::kStation:
        known = StationKey(world.stations.back(), key, value, why);
        // Every key of a station is recorded, including those that StationKey stores in fields of
        // their own.
        world.stations.back().option_lines[key] = number;
        break;
    }
    if (!known) return fail("unknown key \"" + key + "\"");
    if (!why.empty()) return fail(key + ": " + why);
  }
  return true;
}

bool LoadWorldFile(const std::string& path, WorldConfig& world, std::string& error) {
  // Binary mode leaves line ends as they are; Trim takes off the "\r".
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!ParseWorld(text.str(), world, error)) {
    error = path + ", " + error;
    return false;
  }
  return true;
}

}  // namespace sim
