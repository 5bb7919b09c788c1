// The channel of "KISS:host:port" and "KISS:/dev/...": a TNC2 as the rest of
// the program knows it, made of the TNC of tnc.h over a KISS TNC reached by
// TCP (a software TNC such as Direwolf) or by a serial line (at line 2's
// speed). It runs no thread: every Read and Write first catches the TNC up
// with the clock (frames from the KISS TNC, the link's timers), and so do the
// clock's pauses (it is the clock's Background), so the TNC answers polls,
// acknowledges and sends within its timers while the program waits; what it
// has for the terminal waits to be read.
//
// A KISS TNC that goes away ends a link that was up or being made as a
// disconnect would: "*** DISCONNECTED" is read before the failure.
//
// When it opens it tells the KISS TNC the TXDELAY, P and SLOTTIME of the TNC
// settings, and again whenever one of them is changed by command.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ax25/kiss.h"
#include "core/byte_channel.h"
#include "core/clock.h"
#include "core/port_settings.h"
#include "tnc/tnc.h"

namespace tnc {

class KissChannel final : public core::ByteChannel, private core::Background {
 public:
  // The KISS TNC's parameters go out with the first Write or Read.
  KissChannel(core::Clock& clock, std::unique_ptr<core::ByteChannel> kiss);

  bool Write(std::string_view bytes) override;
  long Read(char* out, std::size_t max) override;
  void Close() override;
  bool Paced() const override { return true; }
  bool CanTakeMore() override;
  core::Background* background() override { return this; }
  bool TncInProgram() const override { return true; }

 private:
  double NextDue() override;
  int WakeFd() override;
  void RunDue() override { CatchUp(); }

  // Brings the TNC up to the clock; false once the KISS TNC has gone.
  bool CatchUp();
  bool Flush();
  void Fail();

  core::Clock& clock_;
  std::unique_ptr<core::ByteChannel> kiss_;
  Tnc tnc_;
  ax25::KissDecoder decoder_;
  std::string output_;  // for the terminal, not yet read
  bool failed_ = false;
};

// True for a line 1 that names a KISS TNC ("KISS:", in any case, first).
bool IsKissDevice(std::string_view device);

// Opens the KISS TNC that `port` names; null and a reason when it cannot.
std::unique_ptr<core::ByteChannel> OpenKissChannel(core::Clock& clock,
                                                   const core::PortSettings& port,
                                                   std::string& error);

}  // namespace tnc
