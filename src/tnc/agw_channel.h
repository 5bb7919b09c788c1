// The channel of "AGW:host:port" (and "AGW:host:port:N" for radio port N,
// core/agw_address.h): a TNC2 as the rest of the program knows it, made of the
// TNC of tnc.h standing on the AX.25 of a modem reached by its AGW port
// (agw_layer.h). Like the KISS channel it runs no thread: every Read and Write
// first catches the TNC up with the clock, so what came during a pause waits
// to be read.
//
// A server that sends what cannot be an AGW message ends the channel: the
// reason is read first, then the failure.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ax25/agw.h"
#include "core/byte_channel.h"
#include "core/clock.h"
#include "core/port_settings.h"
#include "tnc/tnc.h"

namespace tnc {

class AgwChannel final : public core::ByteChannel {
 public:
  AgwChannel(core::Clock& clock, std::unique_ptr<core::ByteChannel> server, int radio_port);

  bool Write(std::string_view bytes) override;
  long Read(char* out, std::size_t max) override;
  void Close() override;
  bool Paced() const override { return true; }
  bool CanTakeMore() override;

 private:
  bool CatchUp();
  bool Flush();
  void Fail(const std::string& why);

  core::Clock& clock_;
  std::unique_ptr<core::ByteChannel> server_;
  Tnc tnc_;
  ax25::AgwReader reader_;
  std::string output_;
  bool failed_ = false;
};

// Opens the AGW server that `port` names; null and a reason when it cannot.
std::unique_ptr<core::ByteChannel> OpenAgwChannel(core::Clock& clock,
                                                  const core::PortSettings& port,
                                                  std::string& error);

}  // namespace tnc
