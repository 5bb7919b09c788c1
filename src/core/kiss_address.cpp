#include "core/kiss_address.h"

#include "core/number_field.h"
#include "core/tcp_channel.h"
#include "core/text.h"

namespace core {
namespace {

constexpr std::string_view kPrefix = "KISS:";
// The port is the high nibble of a KISS frame's type byte.
constexpr NumberRange kKissPortRange{0, 15, false};

}  // namespace

bool IsKissDevice(std::string_view device) {
  return device.size() >= kPrefix.size() && EqualNoCase(device.substr(0, kPrefix.size()), kPrefix);
}

std::string ParseKissDevice(std::string_view device, KissAddress& out, bool italian) {
  std::string_view rest = device.substr(std::min(device.size(), kPrefix.size()));
  out = {};
  // host:port has a colon of its own, a bracketed host more; a device path
  // may have colons in its name (/dev/serial/by-path/...), so there only
  // digits at the end are a port.
  const bool path = rest.starts_with('/');
  const std::size_t host_end = rest.starts_with('[') ? rest.find(']') : 0;
  const std::size_t first = rest.find(':', host_end == std::string_view::npos ? 0 : host_end);
  const std::size_t last = rest.rfind(':');
  const bool digits = last != std::string_view::npos && last + 1 < rest.size() &&
                      rest.find_first_not_of("0123456789", last + 1) == std::string_view::npos;
  if (last != std::string_view::npos && (path ? digits : last != first)) {
    const std::string_view number = rest.substr(last + 1);
    const FieldNumber n = ParseFieldNumber(number, kKissPortRange);
    if (!n.ok() || number.find_first_not_of("0123456789") != std::string_view::npos) {
      const NumberFault fault = n.ok() ? NumberFault::kNotANumber : n.fault;
      return (italian ? "la porta KISS \"" : "the KISS port \"") + std::string(number) + "\" " +
             NumberFaultText(fault, kKissPortRange, italian);
    }
    out.port = n.whole();
    rest = rest.substr(0, last);
  }
  out.device = std::string(rest);
  if (path && out.device.size() > 1) return {};
  if (!IsTcpAddress(out.device))
    return italian ? "non indica un TNC KISS (KISS:host:porta o KISS:/dev/..., anche con :N)"
                   : "names no KISS TNC (KISS:host:port or KISS:/dev/..., either with :N)";
  return TcpPortProblem(out.device, italian);
}

}  // namespace core
