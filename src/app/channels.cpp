/*
 * Picks the channel implementation for a port from its device text, trying the simulator, KISS and
 * AGW forms in turn before leaving the rest to the system's own ports.
 */
#include "app/channels.h"

#include "core/agw_address.h"
#include "core/kiss_address.h"
#include "core/port_settings.h"
#include "core/text.h"
#include "core/tnc_link.h"
#include "sim/world/sim_channel.h"
#include "tnc/agw_channel.h"
#include "tnc/kiss_channel.h"

core::ChannelFactory MakeChannelFactory(core::Clock& clock) {
  // The clock is captured by reference, so it must outlive the factory.
  return [&clock](const core::PortSettings& port,
                  std::string& error) -> std::unique_ptr<core::ByteChannel> {
    if (core::EqualNoCase(port.device, "SIM:")) return sim::OpenSimChannel(clock, error);
    if (core::IsKissDevice(port.device)) return tnc::OpenKissChannel(clock, port, error);
    if (core::IsAgwDevice(port.device)) return tnc::OpenAgwChannel(clock, port, error);
    return core::OpenSystemChannel(port, error);
  };
}
