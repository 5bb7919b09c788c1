// A hand-played AX.25 peer behind a KISS TNC, in virtual time: the frames a
// test has it send become readable at the times the test gives, and every
// frame the program puts on the air is noted with the clock's time.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ax25/frame.h"
#include "ax25/kiss.h"
#include "core/byte_channel.h"
#include "core/clock.h"

namespace tnc_test {

struct Heard {
  double at;
  ax25::Frame frame;
};

class PlayedPeer final : public core::ByteChannel {
 public:
  PlayedPeer(core::Clock& clock, std::string me, std::string peer)
      : clock_(clock), me_(*ax25::ParseAddress(me)), peer_(*ax25::ParseAddress(peer)) {}

  // A frame from the peer to us, arriving at `at`.
  void Play(double at, ax25::FrameType type, bool command, bool poll, int nr = 0, int ns = 0,
            std::string info = {}) {
    ax25::Frame f;
    f.dest = me_;
    f.src = peer_;
    f.type = type;
    f.command = command;
    f.poll = poll;
    f.nr = nr;
    f.ns = ns;
    f.info = std::move(info);
    to_come_.emplace(at, ax25::KissData(ax25::EncodeFrame(f)));
  }

  // Frames of `type` heard since `since`.
  std::vector<Heard> HeardSince(double since, ax25::FrameType type) const {
    std::vector<Heard> out;
    for (const Heard& h : heard_)
      if (h.at >= since && h.frame.type == type) out.push_back(h);
    return out;
  }
  void Vanish() { gone_ = true; }

  bool Write(std::string_view bytes) override {
    if (gone_) return false;
    std::vector<ax25::KissReceived> frames;
    decoder_.Feed(bytes, frames);
    for (const ax25::KissReceived& k : frames) {
      ax25::Frame f;
      if (k.command == 0 && ax25::ParseFrame(k.payload, f) == ax25::ParseResult::kOk)
        heard_.push_back({clock_.Now(), f});
    }
    return true;
  }
  long Read(char* out, std::size_t max) override {
    if (gone_) return -1;
    std::string ready;
    while (!to_come_.empty() && to_come_.begin()->first <= clock_.Now()) {
      ready += to_come_.begin()->second;
      to_come_.erase(to_come_.begin());
    }
    // A test's frames are short; what does not fit comes with the next read.
    const std::size_t n = std::min(max, ready.size());
    ready.copy(out, n);
    if (n < ready.size()) to_come_.emplace(clock_.Now(), ready.substr(n));
    return static_cast<long>(n);
  }
  void Close() override {}
  double NextInput() const override {
    return to_come_.empty() ? kNoInput : to_come_.begin()->first;
  }

 private:
  core::Clock& clock_;
  ax25::Address me_;
  ax25::Address peer_;
  std::multimap<double, std::string> to_come_;
  std::vector<Heard> heard_;
  ax25::KissDecoder decoder_;
  bool gone_ = false;
};

}  // namespace tnc_test
