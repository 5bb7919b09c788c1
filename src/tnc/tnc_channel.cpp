#include "tnc/tnc_channel.h"

#include <algorithm>
#include <cstring>

namespace tnc {

TncChannel::TncChannel(core::Clock& clock, std::unique_ptr<core::ByteChannel> below,
                       std::unique_ptr<Framing> framing, std::unique_ptr<LinkLayer> layer)
    : clock_(clock),
      below_(std::move(below)),
      framing_(std::move(framing)),
      tnc_(Parameters{}, std::move(layer)) {}

bool TncChannel::Flush() {
  const std::string bytes = framing_->Take(tnc_);
  output_ += tnc_.TakeOutput();
  if (bytes.empty()) return !failed_;
  if (!below_->Write(bytes)) Fail();
  return !failed_;
}

void TncChannel::Fail(const std::string& why) {
  if (failed_) return;
  failed_ = true;
  output_ += tnc_.TakeOutput();
  if (!why.empty()) output_ += "\r\n*** " + why + "\r\n";
  tnc_.PortLost();
  output_ += tnc_.TakeOutput();
}

double TncChannel::NextDue() {
  if (failed_ || !below_) return kNoInput;
  return std::min(tnc_.NextDeadline(), below_->NextInput());
}

int TncChannel::WakeFd() {
  return failed_ || !below_ ? -1 : below_->InputFd();
}

bool TncChannel::CatchUp() {
  if (failed_ || !below_) return false;
  const double now = clock_.Now();
  char chunk[4096];
  std::vector<std::string> units;
  bool in_step = true;
  while (in_step) {
    const long n = below_->Read(chunk, sizeof chunk);
    if (n < 0) {
      Fail();
      break;
    }
    if (n == 0) break;
    in_step = framing_->Feed(std::string_view(chunk, static_cast<std::size_t>(n)), units);
  }
  // What came before a fault is the device's own word, and taken.
  for (const std::string& unit : units) tnc_.FromRadio(unit, now);
  if (!in_step) {
    below_->Close();
    Fail(framing_->problem());
  }
  tnc_.Tick(now);
  return Flush() && !failed_;
}

bool TncChannel::Write(std::string_view bytes) {
  if (!CatchUp()) return false;
  tnc_.FromTerminal(bytes, clock_.Now());
  return Flush();
}

long TncChannel::Read(char* out, std::size_t max) {
  const bool alive = CatchUp();
  // What the TNC said before the device went is still read first.
  if (output_.empty()) return alive ? 0 : -1;
  const std::size_t n = std::min(max, output_.size());
  std::memcpy(out, output_.data(), n);
  output_.erase(0, n);
  return static_cast<long>(n);
}

// From what the last read brought: a sender asks every tick, and every tick
// also reads.
bool TncChannel::CanTakeMore() {
  return tnc_.CanTakeMore();
}

void TncChannel::Close() {
  if (below_) below_->Close();
  failed_ = true;  // closed on purpose: nothing more is said
}

}  // namespace tnc
