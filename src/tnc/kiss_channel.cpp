#include "tnc/kiss_channel.h"

#include "ax25/kiss.h"
#include "core/text.h"
#include "core/tnc_link.h"

namespace tnc {
namespace {

constexpr std::string_view kPrefix = "KISS:";

// Data frames of port 0 are the TNC's units; it is told the TXDELAY, P and
// SLOTTIME of the TNC settings at first and after every change.
class KissFraming final : public Framing {
 public:
  bool Feed(std::string_view bytes, std::vector<std::string>& units) override {
    std::vector<ax25::KissReceived> frames;
    decoder_.Feed(bytes, frames);
    for (ax25::KissReceived& f : frames)
      if (f.port == 0 && f.command == static_cast<int>(ax25::KissCommand::kData))
        units.push_back(std::move(f.payload));
    return true;
  }
  std::string Take(Tnc& tnc) override {
    std::string bytes;
    if (tnc.TakeChannelChange()) {
      const Parameters& p = tnc.parameters();
      bytes += ax25::KissParameter(ax25::KissCommand::kTxDelay, static_cast<std::uint8_t>(p.txdelay));
      bytes += ax25::KissParameter(ax25::KissCommand::kPersistence,
                                   static_cast<std::uint8_t>(p.persist));
      bytes += ax25::KissParameter(ax25::KissCommand::kSlotTime,
                                   static_cast<std::uint8_t>(p.slottime));
    }
    for (const std::string& frame : tnc.TakeFrames()) bytes += ax25::KissData(frame);
    return bytes;
  }

 private:
  ax25::KissDecoder decoder_;
};

}  // namespace

bool IsKissDevice(std::string_view device) {
  return device.size() >= kPrefix.size() &&
         core::EqualNoCase(device.substr(0, kPrefix.size()), kPrefix);
}

std::unique_ptr<core::ByteChannel> OpenKissChannel(core::Clock& clock,
                                                   const core::PortSettings& port,
                                                   std::string& error) {
  core::PortSettings below = port;
  below.device = port.device.substr(kPrefix.size());
  if (below.device.empty()) {
    error = port.device + " names no KISS TNC (KISS:host:port or KISS:/dev/...)";
    return nullptr;
  }
  std::unique_ptr<core::ByteChannel> kiss = core::OpenSystemChannel(below, error);
  if (!kiss) {
    error = "KISS TNC: " + error;
    return nullptr;
  }
  auto channel = std::make_unique<KissChannel>(clock, std::move(kiss));
  if (!channel->Write({})) {
    error = "KISS TNC: the first write failed";
    return nullptr;
  }
  return channel;
}

KissChannel::KissChannel(core::Clock& clock, std::unique_ptr<core::ByteChannel> kiss)
    : TncChannel(clock, std::move(kiss), std::make_unique<KissFraming>()) {}

}  // namespace tnc
