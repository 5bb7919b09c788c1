#include "core/agw_address.h"

#include "core/number_field.h"
#include "core/tcp_channel.h"
#include "core/text.h"

namespace core {
namespace {

constexpr std::string_view kPrefix = "AGW:";
// AGW servers number their radio ports in one byte.
constexpr NumberRange kRadioRange{0, 255, false};

}  // namespace

bool IsAgwDevice(std::string_view device) {
  return device.size() >= kPrefix.size() && EqualNoCase(device.substr(0, kPrefix.size()), kPrefix);
}

std::string ParseAgwDevice(std::string_view device, AgwAddress& out, bool italian) {
  std::string_view rest = device.substr(std::min(device.size(), kPrefix.size()));
  out = {};
  // A third part after the host and the TCP port; a bracketed host has colons of its own.
  const std::size_t host_end = rest.starts_with('[') ? rest.find(']') : 0;
  const std::size_t first = rest.find(':', host_end == std::string_view::npos ? 0 : host_end);
  const std::size_t last = rest.rfind(':');
  if (first != std::string_view::npos && last != first) {
    const std::string_view radio = rest.substr(last + 1);
    const FieldNumber n = ParseFieldNumber(radio, kRadioRange);
    if (!n.ok() || radio.find_first_not_of("0123456789") != std::string_view::npos) {
      const NumberFault fault = n.ok() ? NumberFault::kNotANumber : n.fault;
      return (italian ? "la porta radio \"" : "the radio port \"") + std::string(radio) + "\" " +
             NumberFaultText(fault, kRadioRange, italian);
    }
    out.radio_port = n.whole();
    rest = rest.substr(0, last);
  }
  out.server = std::string(rest);
  if (!IsTcpAddress(out.server))
    return italian ? "non indica un server AGW (AGW:host:porta o AGW:host:porta:N)"
                   : "names no AGW server (AGW:host:port or AGW:host:port:N)";
  return TcpPortProblem(out.server, italian);
}

}  // namespace core
