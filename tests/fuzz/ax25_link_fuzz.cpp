// fuzz-links: skydrift_ax25
//
// The station and its data link fed what a peer might send (well-formed
// frames of every kind with random fields, raw bytes), requests of our own and
// time passing, all in random order: nothing crashes or spins, every frame we
// send is well formed, windows and queues stay within their bounds, no byte is
// delivered that the peer did not send, and a link ends at most once.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "ax25/frame.h"
#include "ax25/station.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz_support::Check;
using Kind = ax25::StationEvent::Kind;

ax25::Address Call(const char* text) {
  return *ax25::ParseAddress(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  ax25::LinkSettings s;
  s.maxframe = in.ConsumeIntegralInRange(0, 9);
  s.paclen = in.ConsumeIntegralInRange(0, 300);
  s.frack = in.ConsumeFloatingPointInRange(0.0, 10.0);
  s.retry = in.ConsumeIntegralInRange(0, 5);
  s.resptime = in.ConsumeFloatingPointInRange(0.0, 3.0);
  s.check = in.ConsumeFloatingPointInRange(0.0, 300.0);
  s.bit_rate = in.ConsumeFloatingPointInRange(0.0, 20000.0);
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

  while (in.remaining_bytes() > 0) {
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
        f.ns = in.ConsumeIntegralInRange(0, 7);
        f.nr = in.ConsumeIntegralInRange(0, 7);
        if (f.type == ax25::FrameType::kI || f.type == ax25::FrameType::kUI)
          f.info = in.ConsumeBytesAsString(in.ConsumeIntegralInRange(0, 256));
        if (f.type == ax25::FrameType::kI && f.dest == me) fed += f.info.size();
        if (f.type == ax25::FrameType::kSABM) ++tries;
        station.Receive(ax25::EncodeFrame(f), now);
        break;
      }
      case 1:
        station.Receive(in.ConsumeBytesAsString(in.ConsumeIntegralInRange(0, 400)), now);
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
    for (const std::string& bytes : station.TakeFrames()) {
      ax25::Frame f;
      Check(ax25::ParseFrame(bytes, f) == ax25::ParseResult::kOk);
      Check(f.src == me && f.dest == peer);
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
      Check(link->FramesOutstanding() <= maxframe);
      Check(link->BytesQueued() <= accepted);
    }
  }
  return 0;
}
