#include "tnc/agw_channel.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/tcp_channel.h"
#include "core/text.h"
#include "core/tnc_link.h"
#include "tnc/agw_layer.h"

namespace tnc {
namespace {

constexpr std::string_view kPrefix = "AGW:";
// AGW servers number their radio ports from 0 in one byte; Direwolf has 16.
constexpr int kMaxRadioPort = 255;

bool AllDigits(std::string_view s) {
  return !s.empty() && s.size() <= 3 && s.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

bool IsAgwDevice(std::string_view device) {
  return device.size() >= kPrefix.size() &&
         core::EqualNoCase(device.substr(0, kPrefix.size()), kPrefix);
}

bool ParseAgwDevice(std::string_view device, AgwAddress& out, std::string& error) {
  std::string_view rest = device.substr(std::min(device.size(), kPrefix.size()));
  out = {};
  // host:port:N, the host perhaps an IPv6 address in brackets.
  const std::size_t host_end = rest.empty() || rest[0] != '[' ? 0 : rest.find(']');
  const std::size_t first = rest.find(':', host_end == std::string_view::npos ? 0 : host_end);
  const std::size_t last = rest.rfind(':');
  if (first != std::string_view::npos && last != first) {
    const std::string_view radio = rest.substr(last + 1);
    if (!AllDigits(radio) || std::stoi(std::string(radio)) > kMaxRadioPort) {
      error = std::string(device) + ": the radio port \"" + std::string(radio) +
              "\" must be a whole number from 0 to 255";
      return false;
    }
    out.radio_port = std::stoi(std::string(radio));
    rest = rest.substr(0, last);
  }
  out.server = std::string(rest);
  if (!core::IsTcpAddress(out.server)) {
    error = std::string(device) + " names no AGW server (AGW:host:port or AGW:host:port:N)";
    return false;
  }
  if (std::string problem = core::TcpPortProblem(out.server, false); !problem.empty()) {
    error = std::string(device) + ": " + problem;
    return false;
  }
  return true;
}

std::unique_ptr<core::ByteChannel> OpenAgwChannel(core::Clock& clock,
                                                  const core::PortSettings& port,
                                                  std::string& error) {
  AgwAddress address;
  if (!ParseAgwDevice(port.device, address, error)) return nullptr;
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
