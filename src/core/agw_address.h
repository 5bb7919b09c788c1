// Line 1's form for an AGW server (a software modem that runs AX.25 itself):
// "AGW:host:port", and "AGW:host:port:N" for its radio port N (0, the first,
// when left out), the host perhaps an IPv6 address in brackets.
#pragma once

#include <string>
#include <string_view>

namespace core {

// True for a line 1 that names an AGW server ("AGW:", in any case, first).
bool IsAgwDevice(std::string_view device);

struct AgwAddress {
  std::string server;  // host:port
  int radio_port = 0;
};

// Fills `out` from "AGW:host:port[:N]" and returns an empty text, or says
// why it is not that form: "names no AGW server (...)", "the radio port \"x\"
// must be a whole number from 0 to 255", the TCP port's own problem.
std::string ParseAgwDevice(std::string_view device, AgwAddress& out, bool italian = false);

}  // namespace core
