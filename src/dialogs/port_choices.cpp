#include "dialogs/port_choices.h"

#include "core/agw_address.h"
#include "core/kiss_address.h"
#include "core/tcp_channel.h"
#include "core/text.h"

namespace dialogs {

std::vector<PortChoice> PortChoices(const std::vector<core::SerialDevice>& devices, bool italian) {
  std::vector<PortChoice> choices{
      {"COM1:", "COM1:"},
      {"COM2:", "COM2:"},
      {italian ? "SIM: stazione simulata" : "SIM: simulated station", "SIM:"},
      // Direwolf's KISS and AGW ports as it comes, on this machine: its AX.25
      // or the program's own.
      {"KISS: Direwolf 127.0.0.1:8001", "KISS:127.0.0.1:8001"},
      {"AGW: Direwolf 127.0.0.1:8000", "AGW:127.0.0.1:8000"}};
  constexpr std::string_view kById = "/serial/by-id/";
  for (const core::SerialDevice& d : devices) {
    // The stable name leads; the node it reaches tells adapters apart, so it
    // stays in sight when a long name is shortened to the list's width.
    std::string label = d.path;
    if (const auto at = d.path.find(kById); at != std::string::npos)
      label = d.path.substr(at + kById.size());
    if (d.node != d.path) {
      const auto slash = d.node.rfind('/');
      const std::string node =
          " (" + d.node.substr(slash == std::string::npos ? 0 : slash + 1) + ")";
      constexpr std::string_view kCut = "..";
      constexpr std::size_t kWidth = kPortListWidth - 1;
      if (label.size() + node.size() > kWidth && node.size() + kCut.size() < kWidth)
        label = label.substr(0, kWidth - node.size() - kCut.size()) + std::string(kCut);
      label += node;
    }
    choices.push_back({std::move(label), d.path});
  }
  return choices;
}

namespace {

bool IsAddress(std::string_view value) {
  return core::IsTcpAddress(value) && core::TcpPortProblem(value, false).empty();
}

}  // namespace

bool IsPortValue(std::string_view value) {
  for (const char* name : {"COM1:", "COM2:", "SIM:"})
    if (core::EqualNoCase(value, name)) return true;
  if (value.find_first_of(" \t") != std::string_view::npos) return false;
  // A KISS TNC is reached over TCP or on a serial device: KISS:host:port,
  // KISS:/dev/..., either with :N for its port N.
  core::KissAddress kiss;
  if (core::IsKissDevice(value)) return core::ParseKissDevice(value, kiss).empty();
  // An AGW server only over TCP: AGW:host:port, AGW:host:port:N.
  core::AgwAddress agw;
  if (core::IsAgwDevice(value)) return core::ParseAgwDevice(value, agw).empty();
  return IsAddress(value) || value.find('/') != std::string_view::npos;
}

}  // namespace dialogs
