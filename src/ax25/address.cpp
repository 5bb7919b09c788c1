/*
 * Turns station addresses into text and back. ParseAddress does the reading and upper-casing, and
 * ParseCallsign narrows its result with IsCallsign, so both give nothing for text that doesn't
 * fit.
 */
#include "ax25/address.h"

#include <algorithm>

namespace ax25 {

std::string Address::Text() const {
  return ssid == 0 ? call : call + "-" + std::to_string(ssid);
}

std::optional<Address> ParseAddress(std::string_view text) {
  const auto dash = text.find('-');
  // Without a dash the count is npos, which takes the whole text.
  const std::string_view base = text.substr(0, dash);
  if (base.empty() || base.size() > 6) return std::nullopt;
  Address out;
  for (char c : base) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return std::nullopt;
    out.call += c;
  }
  if (dash == std::string_view::npos) return out;
  const std::string_view ssid = text.substr(dash + 1);
  // Two digits at most keep the sum below 100: "N0CALL-05" gives 5, while "N0CALL-" and
  // "N0CALL-005" are refused.
  if (ssid.empty() || ssid.size() > 2) return std::nullopt;
  for (char c : ssid) {
    if (c < '0' || c > '9') return std::nullopt;
    out.ssid = out.ssid * 10 + (c - '0');
  }
  if (out.ssid > 15) return std::nullopt;
  return out;
}

// Checks the ranges again because an Address can be filled in without ParseAddress; lower case
// fails here.
bool IsCallsign(const Address& a) {
  return !a.call.empty() && a.call.size() <= 6 && a.ssid >= 0 && a.ssid <= 15 &&
         std::all_of(a.call.begin(), a.call.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }) &&
         std::any_of(a.call.begin(), a.call.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<Address> ParseCallsign(std::string_view text) {
  auto a = ParseAddress(text);
  if (a && !IsCallsign(*a)) return std::nullopt;
  return a;
}

}  // namespace ax25
