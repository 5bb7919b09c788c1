/*
 * Checks a callsign and brings it to one spelling, so that equal stations compare equal:
 * "n0sky-07" gives "N0SKY-7" and "n0sky-0" gives "N0SKY". A bare trailing dash is refused.
 */
#include "sim/air/callsign.h"

#include <cctype>

namespace sim {

std::optional<std::string> NormalCall(std::string_view text) {
  const auto dash = text.find('-');
  // Without a dash, `dash` is npos and substr takes the whole text.
  const std::string_view base = text.substr(0, dash);
  if (base.empty() || base.size() > 6) return std::nullopt;
  std::string out;
  for (char c : base) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (dash == std::string_view::npos) return out;
  const std::string_view ssid = text.substr(dash + 1);
  if (ssid.empty() || ssid.size() > 2) return std::nullopt;
  int value = 0;
  for (char c : ssid) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > 15) return std::nullopt;
  // Going through a number drops leading zeros.
  if (value > 0) out.append("-").append(std::to_string(value));
  return out;
}

}  // namespace sim
