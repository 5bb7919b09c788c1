// A TNC2 as the rest of the program knows it, made of the TNC of tnc.h over a
// device below that carries its units: a KISS TNC (kiss_channel.h) or an AGW
// server (agw_channel.h), each with its framing of the byte stream. It runs no
// thread: every Read and Write first catches the TNC up with the clock (what
// came from below, the TNC's timers), and so do the clock's pauses (it is the
// clock's Background), so the TNC answers, acknowledges and sends within its
// timers while the program waits; what it has for the terminal waits to be
// read.
//
// A device below that goes away, or sends what its framing cannot follow,
// ends a link that was up or being made as a disconnect would: the reason
// and "*** DISCONNECTED" are read before the failure.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_channel.h"
#include "core/clock.h"
#include "tnc/link_layer.h"
#include "tnc/tnc.h"

namespace tnc {

// How the units of the TNC's LinkLayer travel in the byte stream below.
class Framing {
 public:
  virtual ~Framing() = default;
  // Appends the units that `bytes` complete to `units`. False once the stream
  // cannot be followed; problem() then says why.
  virtual bool Feed(std::string_view bytes, std::vector<std::string>& units) = 0;
  virtual std::string problem() const { return {}; }
  // The bytes for below of what `tnc` has for it now.
  virtual std::string Take(Tnc& tnc) = 0;
  // See ByteChannel::SetFrameLog: `log` is handed each unit both ways, as
  // its bytes.
  virtual void SetFrameLog(core::ByteChannel::FrameLog) {}
};

class TncChannel : public core::ByteChannel, private core::Background {
 public:
  // Without `layer`, the TNC stands on the program's own AX.25.
  TncChannel(core::Clock& clock, std::unique_ptr<core::ByteChannel> below,
             std::unique_ptr<Framing> framing, std::unique_ptr<LinkLayer> layer = {});

  bool Write(std::string_view bytes) override;
  long Read(char* out, std::size_t max) override;
  void Close() override;
  bool Paced() const override { return true; }
  bool CanTakeMore() override;
  core::Background* background() override { return this; }
  bool TncInProgram() const override { return true; }
  void SetFrameLog(FrameLog log) override { framing_->SetFrameLog(std::move(log)); }

 private:
  double NextDue() override;
  int WakeFd() override;
  void RunDue() override { CatchUp(); }

  // Brings the TNC up to the clock; false once the device below has gone.
  bool CatchUp();
  bool Flush();
  void Fail(const std::string& why = {});

  core::Clock& clock_;
  std::unique_ptr<core::ByteChannel> below_;
  std::unique_ptr<Framing> framing_;
  Tnc tnc_;
  std::string output_;  // for the terminal, not yet read
  bool failed_ = false;
};

}  // namespace tnc
