/*
 * Splits a "KISS:" line into a device and a KISS port, and words the refusal when it does not fit.
 * A leading "/" marks a serial device path; anything else must pass as a TCP address.
 */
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
  // The min keeps substr within range when the text is shorter than the prefix.
  std::string_view rest = device.substr(std::min(device.size(), kPrefix.size()));
  out = {};
  const bool path = rest.starts_with('/');
  if (std::string problem = TakePortSuffix(rest, path, kKissPortRange, "the KISS port",
                                           "la porta KISS", italian, out.port);
      !problem.empty())
    return problem;
  out.device = std::string(rest);
  // A path needs something after the "/"; a lone "/" goes on to the TCP address test.
  if (path && out.device.size() > 1) return {};
  if (!IsTcpAddress(out.device))
    return italian ? "non indica un TNC KISS (KISS:host:porta o KISS:/dev/..., anche con :N)"
                   : "names no KISS TNC (KISS:host:port or KISS:/dev/..., either with :N)";
  return TcpPortProblem(out.device, italian);
}

}  // namespace core
