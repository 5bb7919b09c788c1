/*
 * Recognises and splits the "AGW:" device form: the prefix comes off, then the radio port at the
 * end, and what is left must pass as a TCP address with a valid port.
 */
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
  // The prefix is skipped, not checked, so IsAgwDevice comes first; the min keeps substr from
  // throwing on a shorter text.
  std::string_view rest = device.substr(std::min(device.size(), kPrefix.size()));
  out = {};
  if (std::string problem = TakePortSuffix(rest, false, kRadioRange, "the radio port",
                                           "la porta radio", italian, out.radio_port);
      !problem.empty())
    return problem;
  out.server = std::string(rest);
  if (!IsTcpAddress(out.server))
    return italian ? "non indica un server AGW (AGW:host:porta o AGW:host:porta:N)"
                   : "names no AGW server (AGW:host:port or AGW:host:port:N)";
  return TcpPortProblem(out.server, italian);
}

}  // namespace core
