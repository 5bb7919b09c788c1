// Our station against a peer played by hand: the test types in the peer's
// frames and lets virtual time pass.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "air.h"
#include "ax25/station.h"

namespace ax25_test {

using ax25::Frame;
using ax25::FrameType;
using Kind = ax25::StationEvent::Kind;

// Our station, and frames from N0BBS-1 typed in by the test.
struct Bench {
  explicit Bench(ax25::LinkSettings s = Settings()) : me(Call("N0SKY"), s) {}
  // A 2.2 station: it calls with SABME and runs a link modulo 128 where the
  // peer takes that.
  static ax25::LinkSettings Settings22() {
    ax25::LinkSettings s = Settings();
    s.version = ax25::Version::k22;
    return s;
  }
  static ax25::LinkSettings Settings() {
    ax25::LinkSettings s;
    s.frack = 2;
    s.retry = 3;
    s.bit_rate = 9600;
    s.txdelay = 0;
    s.version = ax25::Version::k20;
    return s;
  }
  Frame From(FrameType type, bool command, bool poll, int ns = 0, int nr = 0,
             std::string info = {}) {
    Frame f;
    f.dest = Call("N0SKY");
    f.src = Call("N0BBS-1");
    f.type = type;
    f.command = command;
    f.poll = poll;
    f.ns = ns;
    f.nr = nr;
    f.info = std::move(info);
    f.modulo128 = ext;
    return f;
  }
  void Feed(const Frame& f) { me.Receive(ax25::EncodeFrame(f), now); }
  // What we sent since the last call.
  std::vector<Frame> Out() {
    std::vector<Frame> out;
    for (const auto& bytes : me.TakeFrames()) {
      Frame f;
      EXPECT_EQ(ax25::ParseFrame(bytes, f, ext), ax25::ParseResult::kOk);
      out.push_back(f);
    }
    log.Take(me);
    return out;
  }
  // Lets time pass, ticking at each deadline; returns what went out. The
  // peer, when set, sees each frame as it goes and may answer at once.
  std::vector<Frame> Wait(double seconds) {
    const double end = now + seconds;
    std::vector<Frame> out;
    while (me.NextDeadline() <= end) {
      now = std::max(now, me.NextDeadline());
      me.Tick(now);
      for (std::vector<Frame> fs = Out(); !fs.empty(); fs = Out()) {
        for (auto& f : fs) {
          out.push_back(f);
          if (peer) peer(f);
        }
      }
    }
    now = end;
    return out;
  }
  // Our call answered UA: modulo 128 when we called with SABME (our XID
  // that follows is left unanswered, so the 2.2 defaults hold).
  void Connected() {
    me.Connect(Call("N0BBS-1"), {}, now);
    const FrameType call = Out().at(0).type;
    ASSERT_TRUE(call == FrameType::kSABM || call == FrameType::kSABME);
    now += 0.5;
    Feed(From(FrameType::kUA, false, true));
    ext = call == FrameType::kSABME;
    Out();
    ASSERT_EQ(log.Count(Kind::kConnected), 1);
    ASSERT_EQ(me.Find(Call("N0BBS-1"))->extended(), ext);
  }
  static int Count(const std::vector<Frame>& fs, FrameType t) {
    int n = 0;
    for (const auto& f : fs) n += f.type == t;
    return n;
  }
  ax25::Station me;
  Log log;
  double now = 100;
  bool ext = false;  // the link runs modulo 128: the peer's frames and ours are read so
  std::function<void(const Frame&)> peer;
};

}  // namespace ax25_test
