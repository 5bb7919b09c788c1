#include "tnc/kiss_channel.h"

#include <algorithm>
#include <cstring>

#include "core/text.h"
#include "core/tnc_link.h"

namespace tnc {
namespace {

constexpr std::string_view kPrefix = "KISS:";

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
    : clock_(clock), kiss_(std::move(kiss)) {}

bool KissChannel::Flush() {
  std::string bytes;
  if (tnc_.TakeChannelChange()) {
    const Parameters& p = tnc_.parameters();
    bytes += ax25::KissParameter(ax25::KissCommand::kTxDelay, static_cast<std::uint8_t>(p.txdelay));
    bytes +=
        ax25::KissParameter(ax25::KissCommand::kPersistence, static_cast<std::uint8_t>(p.persist));
    bytes +=
        ax25::KissParameter(ax25::KissCommand::kSlotTime, static_cast<std::uint8_t>(p.slottime));
  }
  for (const std::string& frame : tnc_.TakeFrames()) bytes += ax25::KissData(frame);
  output_ += tnc_.TakeOutput();
  if (bytes.empty()) return true;
  if (!kiss_->Write(bytes)) Fail();
  return !failed_;
}

void KissChannel::Fail() {
  if (failed_) return;
  failed_ = true;
  tnc_.PortLost();
  output_ += tnc_.TakeOutput();
}

double KissChannel::NextDue() {
  if (failed_ || !kiss_) return kNoInput;
  return std::min(tnc_.NextDeadline(), kiss_->NextInput());
}

int KissChannel::WakeFd() {
  return failed_ || !kiss_ ? -1 : kiss_->InputFd();
}

bool KissChannel::CatchUp() {
  if (failed_ || !kiss_) return false;
  const double now = clock_.Now();
  char chunk[4096];
  std::vector<ax25::KissReceived> frames;
  for (;;) {
    const long n = kiss_->Read(chunk, sizeof chunk);
    if (n < 0) {
      Fail();
      break;
    }
    if (n == 0) break;
    decoder_.Feed(std::string_view(chunk, static_cast<std::size_t>(n)), frames);
  }
  for (const ax25::KissReceived& f : frames)
    if (f.port == 0 && f.command == static_cast<int>(ax25::KissCommand::kData))
      tnc_.FromRadio(f.payload, now);
  tnc_.Tick(now);
  return Flush() && !failed_;
}

bool KissChannel::Write(std::string_view bytes) {
  if (!CatchUp()) return false;
  tnc_.FromTerminal(bytes, clock_.Now());
  return Flush();
}

long KissChannel::Read(char* out, std::size_t max) {
  const bool alive = CatchUp();
  // What the TNC said before the KISS TNC went is still read first.
  if (output_.empty()) return alive ? 0 : -1;
  const std::size_t n = std::min(max, output_.size());
  std::memcpy(out, output_.data(), n);
  output_.erase(0, n);
  return static_cast<long>(n);
}

bool KissChannel::CanTakeMore() {
  CatchUp();
  return tnc_.CanTakeMore();
}

void KissChannel::Close() {
  if (kiss_) kiss_->Close();
  failed_ = true;  // closed on purpose: nothing more is said
}

}  // namespace tnc
