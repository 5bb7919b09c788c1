// The channel of "AGW:host:port" (and "AGW:host:port:N" for radio port N,
// core/agw_address.h): the TNC inside the program (tnc_channel.h) standing on
// the AX.25 of a modem reached by its AGW port (agw_layer.h).
//
// A server that sends what cannot be an AGW message is left: what it sent
// before is taken, then the reason is read, the link ends and the channel
// fails.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/byte_channel.h"
#include "core/clock.h"
#include "core/port_settings.h"
#include "tnc/tnc_channel.h"

namespace tnc {

class AgwChannel final : public TncChannel {
 public:
  AgwChannel(core::Clock& clock, std::unique_ptr<core::ByteChannel> server, int radio_port);
};

// Opens the AGW server that `port` names; null and a reason when it cannot.
std::unique_ptr<core::ByteChannel> OpenAgwChannel(core::Clock& clock,
                                                  const core::PortSettings& port,
                                                  std::string& error);

}  // namespace tnc
