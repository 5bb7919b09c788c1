// The channel of "KISS:host:port" and "KISS:/dev/...": the TNC inside the
// program (tnc_channel.h) on its own AX.25, over a KISS TNC reached by TCP (a
// software TNC such as Direwolf) or by a serial line (at line 2's speed).
//
// When it opens it tells the KISS TNC the TXDELAY, P and SLOTTIME of the TNC
// settings, and again whenever one of them is changed by command It speaks
// on one port of the KISS TNC (line 1's ":N", 0 without) and takes no frame
// heard on another.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/byte_channel.h"
#include "core/clock.h"
#include "core/port_settings.h"
#include "tnc/tnc_channel.h"

namespace tnc {

class KissChannel final : public TncChannel {
 public:
  // The KISS TNC's parameters go out with the first Write or Read.
  KissChannel(core::Clock& clock, std::unique_ptr<core::ByteChannel> kiss, int port = 0);
};

// Opens the KISS TNC that `port` names; null and a reason when it cannot.
std::unique_ptr<core::ByteChannel> OpenKissChannel(core::Clock& clock,
                                                   const core::PortSettings& port,
                                                   std::string& error);

}  // namespace tnc
