// fuzz-links: skydrift_ax25
//
// The data link in two settings, picked by the first byte.
//
// A hostile peer: the station fed what a peer might send (well-formed frames
// of every kind with random fields, modulo 8 or 128, SABME, SREJ, XID fields
// good and bad, raw bytes), requests of our own and time passing, all in
// random order, as a 2.0 or a 2.2 station: nothing crashes or spins, every frame we send
// is well formed, windows and queues stay within their bounds, no byte is
// delivered that the peer did not send, and a link ends at most once.
//
// Two honest stations: ours and a peer of the same kind (each 2.0 or 2.2, so
// calls fall back or run modulo 128 with SREJ), joined by a channel
// that keeps each direction in order but loses whatever the input says and
// holds frames back for any time while the timers run. Each side sends a
// stream of bytes that tell their own position; whatever each side delivers
// must be exactly the start of what the other sent (no gap, no repeat, no
// reorder), through lost UAs, polls, resets and busy spells, for as long as
// both ends keep the link.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "ax25/frame.h"
#include "ax25/station.h"
#include "ax25/xid.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz_support::Check;
using Kind = ax25::StationEvent::Kind;

ax25::Address Call(const char* text) {
  return *ax25::ParseAddress(text);
}

ax25::LinkSettings Settings(FuzzedDataProvider& in) {
  ax25::LinkSettings s;
  s.maxframe = in.ConsumeIntegralInRange(0, 9);
  s.paclen = in.ConsumeIntegralInRange(0, 300);
  s.frack = in.ConsumeFloatingPointInRange(0.0, 10.0);
  s.retry = in.ConsumeIntegralInRange(0, 5);
  s.resptime = in.ConsumeFloatingPointInRange(0.0, 3.0);
  s.check = in.ConsumeFloatingPointInRange(0.0, 300.0);
  s.bit_rate = in.ConsumeFloatingPointInRange(0.0, 20000.0);
  s.maxframe_ext = in.ConsumeIntegralInRange(0, 130);
  s.version = in.ConsumeBool() ? ax25::Version::k22 : ax25::Version::k20;
  return s;
}

// An XID field: one made of random values, or random bytes.
std::string XidInfo(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) return in.ConsumeBytesAsString(in.ConsumeIntegralInRange(0, 40));
  ax25::XidParams p;
  if (in.ConsumeBool()) p.srej = in.ConsumeBool();
  if (in.ConsumeBool()) p.modulo128 = in.ConsumeBool();
  if (in.ConsumeBool()) p.info_bytes = in.ConsumeIntegralInRange(0, 8191);
  if (in.ConsumeBool()) p.window = in.ConsumeIntegralInRange(0, 255);
  if (in.ConsumeBool()) p.ack_ms = in.ConsumeIntegralInRange(0, 65535);
  if (in.ConsumeBool()) p.retries = in.ConsumeIntegralInRange(0, 255);
  return ax25::EncodeXid(p, in.ConsumeBool());
}

void HostilePeer(FuzzedDataProvider& in) {
  const ax25::LinkSettings s = Settings(in);
  const ax25::Address me = Call("N0SKY");
  const ax25::Address peer = Call("N0BBS-1");
  ax25::Station station(me, s);
  station.SetAcceptIncoming(in.ConsumeBool());

  double now = 0;
  std::size_t fed = 0;  // information bytes the peer sent
  std::size_t delivered = 0;
  std::size_t accepted = 0;  // bytes we were asked to send
  int downs = 0;
  int tries = 0;  // links begun: our connects and incoming SABMs
  const int maxframe = s.maxframe < 1 ? 1 : s.maxframe > 7 ? 7 : s.maxframe;
  const int maxframe_ext = s.maxframe_ext < 1 ? 1 : s.maxframe_ext > 127 ? 127 : s.maxframe_ext;

  while (in.remaining_bytes() > 0) {
    const ax25::DataLink* before = station.Find(peer);
    const bool ext_before = before && before->extended();
    switch (in.ConsumeIntegralInRange(0, 6)) {
      case 0: {
        ax25::Frame f;
        f.dest = in.ConsumeBool() ? me : Call("N0ELSE");
        f.src = peer;
        for (int d = in.ConsumeIntegralInRange(0, 2); d > 0; --d) {
          f.digis.push_back(Call(d == 1 ? "RELAY" : "HILL-2"));
          f.digis.back().flag = in.ConsumeBool();
        }
        f.type = static_cast<ax25::FrameType>(
            in.ConsumeIntegralInRange(0, static_cast<int>(ax25::FrameType::kTEST)));
        f.command = in.ConsumeBool();
        f.poll = in.ConsumeBool();
        // Mostly in the link's own modulo, now and then in the other.
        f.modulo128 = in.ConsumeIntegralInRange(0, 7) == 0 ? !ext_before : ext_before;
        f.ns = in.ConsumeIntegralInRange(0, f.modulo128 ? 127 : 7);
        f.nr = in.ConsumeIntegralInRange(0, f.modulo128 ? 127 : 7);
        if (f.type == ax25::FrameType::kI || f.type == ax25::FrameType::kUI ||
            f.type == ax25::FrameType::kTEST)
          f.info = in.ConsumeBytesAsString(in.ConsumeIntegralInRange(0, 2100));
        if (f.type == ax25::FrameType::kXID) f.info = XidInfo(in);
        // One in the other modulo is read with a byte more (its second control
        // byte as the PID) or less.
        if (f.type == ax25::FrameType::kI && f.dest == me)
          fed += f.info.size() + (f.modulo128 != ext_before ? 1 : 0);
        if (f.type == ax25::FrameType::kSABM ||
            (f.type == ax25::FrameType::kSABME && s.version == ax25::Version::k22))
          ++tries;
        station.Receive(ax25::EncodeFrame(f), now);
        break;
      }
      case 1:
        station.Receive(in.ConsumeBytesAsString(in.ConsumeIntegralInRange(0, 2200)), now);
        break;
      case 2: {
        now += in.ConsumeFloatingPointInRange(0.0, 400.0);
        station.Tick(now);
        Check(station.NextDeadline() > now);
        break;
      }
      case 3: {
        const std::string bytes = in.ConsumeBytesAsString(in.ConsumeIntegralInRange(0, 2000));
        if (station.Find(peer)) accepted += bytes.size();
        station.Send(peer, bytes, now);
        break;
      }
      case 4:
        station.Disconnect(peer, now);
        break;
      case 5:
        if (station.Connect(peer, {}, now)) ++tries;
        break;
      default:
        // The deadline it gave, exactly.
        if (station.NextDeadline() < ax25::kNever) {
          now = station.NextDeadline();
          station.Tick(now);
          Check(station.NextDeadline() > now);
        }
    }
    // Frames of a step are in the modulo the link has after it (or had, if
    // the step ended it).
    const ax25::DataLink* after = station.Find(peer);
    const bool ext = after ? after->extended() : ext_before;
    for (const std::string& bytes : station.TakeFrames()) {
      ax25::Frame f;
      Check(ax25::ParseFrame(bytes, f, ext) == ax25::ParseResult::kOk);
      Check(f.src == me && f.dest == peer);
      if (f.type == ax25::FrameType::kI)
        Check(f.info.size() <= static_cast<std::size_t>(s.paclen < 1 ? 1 : s.paclen));
    }
    for (const auto& e : station.TakeEvents()) {
      if (e.kind == Kind::kData) delivered += e.data.size();
      if (e.kind == Kind::kDisconnected) ++downs;
    }
    Check(delivered <= fed);
    Check(downs <= tries);
    Check(station.links() <= 1);
    if (const ax25::DataLink* link = station.Find(peer)) {
      Check(link->FramesOutstanding() <= (link->extended() ? maxframe_ext : maxframe));
      Check(link->window() >= 1 && link->window() <= (link->extended() ? maxframe_ext : maxframe));
      Check(!link->extended() || s.version == ax25::Version::k22);
      Check(!link->srej() || link->extended());
      Check(link->BytesQueued() <= accepted);
    }
  }
}

// A byte that says where in its stream it stands, so a gap, a repeat or a
// reorder shows.
char StreamByte(std::size_t at, int side) {
  return static_cast<char>((at * 7 + at / 251 + at / 65521 + side * 101) & 0xFF);
}

struct Side {
  ax25::Station station;
  ax25::Address peer;
  std::deque<std::string> in_flight;  // towards the other side, oldest first
  std::string sent;                   // everything given to Send()
  std::size_t delivered = 0;          // bytes of the other's stream delivered here
  bool down = false;                  // has reported the end of its link
};

void HonestPeers(FuzzedDataProvider& in) {
  const ax25::LinkSettings s = Settings(in);
  ax25::LinkSettings t = s;
  t.version = in.ConsumeBool() ? ax25::Version::k22 : ax25::Version::k20;
  Side a{ax25::Station(Call("N0SKY"), s), Call("N0BBS-1"), {}, {}, 0, false};
  Side b{ax25::Station(Call("N0BBS-1"), t), Call("N0SKY"), {}, {}, 0, false};
  a.station.SetAcceptIncoming(false);
  double now = 0;
  constexpr std::size_t kMaxStream = 1 << 16;

  auto collect = [&](Side& from, Side& to, int from_side) {
    for (std::string& f : from.station.TakeFrames()) from.in_flight.push_back(std::move(f));
    for (const auto& e : from.station.TakeEvents()) {
      if (e.kind == Kind::kDisconnected) from.down = true;
      if (e.kind != Kind::kData) continue;
      // Once either end has given the link up, a new one is a new stream.
      if (from.down || to.down) continue;
      for (char c : e.data) {
        Check(from.delivered < to.sent.size());
        Check(c == StreamByte(from.delivered, 1 - from_side));
        ++from.delivered;
      }
    }
  };
  auto settle = [&] {
    collect(a, b, 0);
    collect(b, a, 1);
  };
  a.station.Connect(a.peer, {}, now);
  settle();

  while (in.remaining_bytes() > 0 && !(a.down && b.down)) {
    const int what = in.ConsumeIntegralInRange(0, 7);
    Side& from = (what & 1) ? b : a;
    Side& to = (what & 1) ? a : b;
    switch (what >> 1) {
      case 0:  // the oldest frame on its way arrives, or is lost
        if (!from.in_flight.empty()) {
          std::string f = std::move(from.in_flight.front());
          from.in_flight.pop_front();
          if (in.ConsumeIntegralInRange(0, 3) != 0) to.station.Receive(f, now);
        }
        break;
      case 1: {
        const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, 1500);
        if (from.sent.size() + n > kMaxStream || !from.station.Find(from.peer)) break;
        std::string bytes;
        for (std::size_t i = 0; i < n; ++i)
          bytes += StreamByte(from.sent.size() + i, (what & 1) ? 1 : 0);
        if (from.station.Send(from.peer, bytes, now)) from.sent += bytes;
        break;
      }
      case 2:
        now += in.ConsumeFloatingPointInRange(0.0, 60.0);
        a.station.Tick(now);
        b.station.Tick(now);
        break;
      default: {
        const double next = std::min(a.station.NextDeadline(), b.station.NextDeadline());
        if (next < ax25::kNever) {
          now = std::max(now, next);
          a.station.Tick(now);
          b.station.Tick(now);
        }
      }
    }
    settle();
    Check(a.station.links() <= 1 && b.station.links() <= 1);
    // Both 2.2, or the link is 2.0 at both ends.
    const ax25::DataLink* la = a.station.Find(a.peer);
    if (la && la->extended())
      Check(s.version == ax25::Version::k22 && t.version == ax25::Version::k22);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  if (in.ConsumeBool())
    HonestPeers(in);
  else
    HostilePeer(in);
  return 0;
}
