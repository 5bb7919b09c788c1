// Line 1's form for a KISS TNC: "KISS:host:port" (a software TNC's KISS TCP
// port, the host perhaps an IPv6 address in brackets) or "KISS:/dev/..." (one
// on a serial line), and ":N" after either for its port N, 0 to 15 (0 when
// left out): Direwolf's second radio channel, a dual-port TNC's second radio.
#pragma once

#include <string>
#include <string_view>

namespace core {

// True for a line 1 that names a KISS TNC ("KISS:", in any case, first).
bool IsKissDevice(std::string_view device);

struct KissAddress {
  std::string device;  // host:port or the device path
  int port = 0;
};

// Fills `out` from "KISS:..." and returns an empty text, or says why it is
// not that form: "names no KISS TNC (...)", "the KISS port \"x\" must be a
// whole number from 0 to 15", the TCP port's own problem.
std::string ParseKissDevice(std::string_view device, KissAddress& out, bool italian = false);

}  // namespace core
