// Callsigns as the stations of the simulated world write them: one to six
// letters and digits, optionally "-" and an SSID from 0 to 15, any case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sim {

// The callsign in upper case without a "-0" SSID, or nothing when it is not one.
std::optional<std::string> NormalCall(std::string_view text);

}  // namespace sim
