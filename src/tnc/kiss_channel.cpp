/*
 * Joins the TNC inside the program to a KISS TNC. Opening splits the device text into a system
 * device and a KISS port, opens that device and wraps it in a channel whose framing translates
 * both ways. Bytes from below are decoded to AX.25 frames and filtered by port; frames from the
 * TNC are wrapped for the same port, after any parameter change.
 */
#include "tnc/kiss_channel.h"

#include "ax25/kiss.h"
#include "core/kiss_address.h"
#include "core/text.h"
#include "core/tnc_link.h"

namespace tnc {
namespace {

// Data frames of its port are the TNC's units, and frames of other ports are
// other radios'; it is told the TXDELAY, P and SLOTTIME of the TNC settings
// at first and after every change.
class KissFraming final : public Framing {
 public:
  explicit KissFraming(int port) : port_(port) {}

  bool Feed(std::string_view bytes, std::vector<std::string>& units) override {
    std::vector<ax25::KissReceived> frames;
    decoder_.Feed(bytes, frames);
    for (ax25::KissReceived& f : frames)
      if (f.port == port_ && f.command == static_cast<int>(ax25::KissCommand::kData)) {
        // Logged before the move below, which leaves the payload unspecified.
        if (log_) log_(false, f.payload);
        units.push_back(std::move(f.payload));
      }
    return true;
  }
  std::string Take(Tnc& tnc) override {
    std::string bytes;
    // Asking clears the flag, so one change is sent once. The parameters go ahead of the frames,
    // which are then sent under the new values. TXDELAY is in units of 10 ms on both sides, so 30
    // goes as 30 and means 300 ms.
    if (tnc.TakeChannelChange()) {
      const Parameters& p = tnc.parameters();
      bytes += ax25::KissParameter(ax25::KissCommand::kTxDelay,
                                   static_cast<std::uint8_t>(p.txdelay), port_);
      bytes += ax25::KissParameter(ax25::KissCommand::kPersistence,
                                   static_cast<std::uint8_t>(p.persist), port_);
      bytes += ax25::KissParameter(ax25::KissCommand::kSlotTime,
                                   static_cast<std::uint8_t>(p.slottime), port_);
    }
    for (const std::string& frame : tnc.TakeFrames()) {
      if (log_) log_(true, frame);
      bytes += ax25::KissData(frame, port_);
    }
    return bytes;
  }
  void SetFrameLog(core::ByteChannel::FrameLog log) override { log_ = std::move(log); }

 private:
  int port_;
  // Kept between calls to Feed, since a read may end in the middle of a frame.
  ax25::KissDecoder decoder_;
  core::ByteChannel::FrameLog log_;
};

}  // namespace

std::unique_ptr<core::ByteChannel> OpenKissChannel(core::Clock& clock,
                                                   const core::PortSettings& port,
                                                   std::string& error) {
  core::KissAddress address;
  if (std::string problem = core::ParseKissDevice(port.device, address); !problem.empty()) {
    error = port.device + ": " + problem;
    return nullptr;
  }
  // A copy, so that the other port settings, such as the line speed, still hold for the device
  // below.
  core::PortSettings below = port;
  below.device = address.device;
  std::unique_ptr<core::ByteChannel> kiss = core::OpenSystemChannel(below, error);
  if (!kiss) {
    error = "KISS TNC: " + error;
    return nullptr;
  }
  auto channel = std::make_unique<KissChannel>(clock, std::move(kiss), address.port);
  // Nothing from the terminal, but the first write carries the parameters, so a device that cannot
  // be written to fails here and not later.
  if (!channel->Write({})) {
    error = "KISS TNC: the first write failed";
    return nullptr;
  }
  return channel;
}

KissChannel::KissChannel(core::Clock& clock, std::unique_ptr<core::ByteChannel> kiss, int port)
    : TncChannel(clock, std::move(kiss), std::make_unique<KissFraming>(port)) {}

}  // namespace tnc
