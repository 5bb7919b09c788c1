// AX.25 station addresses: a callsign of one to six letters and digits and an
// SSID from 0 to 15, as written ("N0CALL-5") and as carried in a frame's
// address field (seven bytes each).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ax25 {

struct Address {
  std::string call;  // upper case, 1..6 letters and digits
  int ssid = 0;      // 0..15
  // In a frame: the C bit of the destination and source, the has-been-repeated
  // bit of a digipeater. Not part of which station it is.
  bool flag = false;

  // "N0CALL", or "N0CALL-5" when the SSID is not 0.
  std::string Text() const;
  bool operator==(const Address& other) const { return call == other.call && ssid == other.ssid; }
};

// The address written as text, in any case; nothing when it is not one.
std::optional<Address> ParseAddress(std::string_view text);

// A station's own callsign as a licence has it: an address with at least one
// digit, so NOCALL, CQ or a digipeater alias such as RELAY is none.
bool IsCallsign(const Address& a);
std::optional<Address> ParseCallsign(std::string_view text);

}  // namespace ax25
