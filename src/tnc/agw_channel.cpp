#include "tnc/agw_channel.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/agw_address.h"
#include "core/tnc_link.h"
#include "tnc/agw_layer.h"

namespace tnc {

std::unique_ptr<core::ByteChannel> OpenAgwChannel(core::Clock& clock,
                                                  const core::PortSettings& port,
                                                  std::string& error) {
  core::AgwAddress address;
  if (std::string problem = core::ParseAgwDevice(port.device, address); !problem.empty()) {
    error = port.device + ": " + problem;
    return nullptr;
  }
  core::PortSettings below = port;
  below.device = address.server;
  std::unique_ptr<core::ByteChannel> server = core::OpenSystemChannel(below, error);
  if (!server) {
    error = "AGW server " + address.server + ": " + error;
    return nullptr;
  }
  auto channel = std::make_unique<AgwChannel>(clock, std::move(server), address.radio_port);
  if (!channel->Write({})) {
    error = "AGW server " + address.server + ": the first write failed";
    return nullptr;
  }
  return channel;
}

AgwChannel::AgwChannel(core::Clock& clock, std::unique_ptr<core::ByteChannel> server,
                       int radio_port)
    : clock_(clock),
      server_(std::move(server)),
      tnc_(Parameters{}, std::make_unique<AgwLayer>(radio_port)) {}

bool AgwChannel::Flush() {
  std::string bytes;
  for (const std::string& message : tnc_.TakeFrames()) bytes += message;
  output_ += tnc_.TakeOutput();
  if (bytes.empty()) return !failed_;
  if (!server_->Write(bytes)) Fail({});
  return !failed_;
}

void AgwChannel::Fail(const std::string& why) {
  if (failed_) return;
  failed_ = true;
  if (!why.empty()) output_ += "\r\n*** AGW server: " + why + "; its connection is closed\r\n";
  server_->Close();
}

bool AgwChannel::CatchUp() {
  if (failed_) return false;
  const double now = clock_.Now();
  char chunk[4096];
  std::vector<std::string> messages;
  for (;;) {
    const long n = server_->Read(chunk, sizeof chunk);
    if (n < 0) {
      Fail({});
      break;
    }
    if (n == 0) break;
    if (!reader_.Feed(std::string_view(chunk, static_cast<std::size_t>(n)), messages)) break;
  }
  // What came before a fault is the server's own word, and taken.
  for (const std::string& m : messages) tnc_.FromRadio(m, now);
  if (!reader_.problem().empty()) Fail(reader_.problem());
  tnc_.Tick(now);
  return Flush() && !failed_;
}

bool AgwChannel::Write(std::string_view bytes) {
  if (!CatchUp()) return false;
  tnc_.FromTerminal(bytes, clock_.Now());
  return Flush();
}

long AgwChannel::Read(char* out, std::size_t max) {
  const bool alive = CatchUp();
  if (output_.empty()) return alive ? 0 : -1;
  const std::size_t n = std::min(max, output_.size());
  std::memcpy(out, output_.data(), n);
  output_.erase(0, n);
  return static_cast<long>(n);
}

bool AgwChannel::CanTakeMore() {
  CatchUp();
  return tnc_.CanTakeMore();
}

void AgwChannel::Close() {
  if (!failed_) server_->Close();
  failed_ = true;
}

}  // namespace tnc
