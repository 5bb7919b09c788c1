/*
 * Opens an AGW device in layers: the device name is split into a server address and a radio port,
 * a system channel is opened to that server, and a TNC channel is built on top of it with AGW
 * framing and an AgwLayer. The framing cuts the incoming bytes into whole messages, joins the
 * outgoing ones into one string, and shows both to the frame log when one is set.
 */
#include "tnc/agw_channel.h"

#include <utility>

#include "ax25/agw.h"
#include "core/agw_address.h"
#include "core/tnc_link.h"
#include "tnc/agw_layer.h"

namespace tnc {
namespace {

// The TNC's units are whole AGW messages both ways.
class AgwFraming final : public Framing {
 public:
  bool Feed(std::string_view bytes, std::vector<std::string>& units) override {
    // The caller's list may already hold units, so only those added from here on are logged. They
    // are logged even when the reader fails, since messages completed before the bad bytes still
    // count.
    const std::size_t before = units.size();
    const bool ok = reader_.Feed(bytes, units);
    if (log_)
      for (std::size_t i = before; i < units.size(); ++i) log_(false, units[i]);
    return ok;
  }
  std::string problem() const override {
    return "AGW server: " + reader_.problem() + "; its connection is closed";
  }
  std::string Take(Tnc& tnc) override {
    std::string bytes;
    for (const std::string& message : tnc.TakeFrames()) {
      if (log_) log_(true, message);
      bytes += message;
    }
    return bytes;
  }
  void SetFrameLog(core::ByteChannel::FrameLog log) override { log_ = std::move(log); }

 private:
  ax25::AgwReader reader_;
  core::ByteChannel::FrameLog log_;
};

}  // namespace

std::unique_ptr<core::ByteChannel> OpenAgwChannel(core::Clock& clock,
                                                  const core::PortSettings& port,
                                                  std::string& error) {
  core::AgwAddress address;
  if (std::string problem = core::ParseAgwDevice(port.device, address); !problem.empty()) {
    error = port.device + ": " + problem;
    return nullptr;
  }
  // The copy keeps the other port settings; only the device changes, to the bare server address.
  core::PortSettings below = port;
  below.device = address.server;
  std::unique_ptr<core::ByteChannel> server = core::OpenSystemChannel(below, error);
  if (!server) {
    error = "AGW server " + address.server + ": " + error;
    return nullptr;
  }
  auto channel = std::make_unique<AgwChannel>(clock, std::move(server), address.radio_port);
  // An empty write tries the channel before the caller gets it; on failure the channel goes, and
  // the server channel it owns with it.
  if (!channel->Write({})) {
    error = "AGW server " + address.server + ": the first write failed";
    return nullptr;
  }
  return channel;
}

AgwChannel::AgwChannel(core::Clock& clock, std::unique_ptr<core::ByteChannel> server,
                       int radio_port)
    : TncChannel(clock, std::move(server), std::make_unique<AgwFraming>(),
                 std::make_unique<AgwLayer>(radio_port)) {}

}  // namespace tnc
