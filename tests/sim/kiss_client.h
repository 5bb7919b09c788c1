// The terminal's end of the KISS world in virtual time: an AX.25 station of
// its own (N0SKY) talking KISS over a KissChannel, collecting what it gets.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ax25/kiss.h"
#include "ax25/station.h"
#include "core/clock.h"
#include "sim/kiss/kiss_world.h"
#include "sim_client.h"

namespace sim_test {

// Runs an AX.25 station against a simulated KISS world on a virtual clock, so long radio waits
// cost no real time. A step feeds the bytes from the channel through the decoder to the station,
// lets its timers act, writes its frames back and collects its events, joining received data in
// one string. RunUntil repeats such steps, moving the clock from one due time to the next, while
// Send and Raw step once at the present time.
class KissClient {
 public:
  explicit KissClient(std::string_view world_text, ax25::LinkSettings settings = Settings())
      : me(*ax25::ParseAddress("N0SKY"), settings) {
    sim::WorldConfig config;
    std::string error;
    if (!sim::ParseWorld(world_text, config, error)) {
      ADD_FAILURE() << error;
      return;
    }
    sim::Kinds kinds = sim::BuiltinKinds();
    // The factory holds the same log as `probe`, so a test can read what a probe station got and
    // send through its link.
    kinds["probe"] = [log = probe](const sim::StationConfig&, sim::Dialer&, std::string&) {
      return sim::StationFactory([log] { return std::make_unique<ProbeStation>(log); });
    };
    channel = sim::MakeKissChannel(clock, config, error, kinds);
    if (!channel) ADD_FAILURE() << error;
  }
  static ax25::LinkSettings Settings() {
    ax25::LinkSettings s;
    s.maxframe = 7;
    s.paclen = 256;
    s.frack = 2;
    s.retry = 4;
    s.bit_rate = 9600;
    s.txdelay = 0.1;
    return s;
  }

  // Runs until `done` holds or `limit` seconds have passed; false on the limit.
  bool RunUntil(const std::function<bool()>& done, double limit) {
    const double end = clock.Now() + limit;
    // Stepping before the first check lets a condition that holds already, or at once, succeed
    // without moving the clock.
    Step();
    while (!done()) {
      if (clock.Now() >= end) return false;
      // The next stop is the earliest of the limit, the station's deadline and the world's next
      // event; a negative world time is left out.
      double next = std::min(end, me.NextDeadline());
      const double world = channel->world().NextEvent();
      if (world >= 0) next = std::min(next, world);
      // A deadline may already have passed; the clock must not go back, so the step is then made
      // at the present time.
      clock.AdvanceTo(std::max(next, clock.Now()));
      Step();
    }
    return true;
  }
  void Run(double seconds) {
    RunUntil([] { return false; }, seconds);
  }
  bool Connect(const char* call, std::vector<ax25::Address> via = {}) {
    me.Connect(*ax25::ParseAddress(call), via, clock.Now());
    // Looks for a connection only, so a refused call also waits out the 60 s before it gives
    // false.
    return RunUntil([&] { return Count(ax25::StationEvent::Kind::kConnected) > 0; }, 60);
  }
  void Send(const char* call, std::string_view bytes) {
    me.Send(*ax25::ParseAddress(call), bytes, clock.Now());
    Step();
  }
  void Raw(std::string_view bytes) {
    channel->Write(bytes);
    Step();
  }
  int Count(ax25::StationEvent::Kind kind) const {
    return static_cast<int>(
        std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.kind == kind; }));
  }
  // The pointer leads into `events` and may dangle once another event is added.
  const ax25::StationEvent* Last(ax25::StationEvent::Kind kind) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->kind == kind) return &*it;
    return nullptr;
  }

  core::VirtualClock clock;
  std::shared_ptr<ProbeLog> probe = std::make_shared<ProbeLog>();
  std::unique_ptr<sim::KissChannel> channel;
  ax25::Station me;
  std::string received;
  std::vector<ax25::StationEvent> events;

 private:
  void Step() {
    if (!channel) return;
    const double now = clock.Now();
    char buf[4096];
    long n;
    std::vector<ax25::KissReceived> frames;
    while ((n = channel->Read(buf, sizeof buf)) > 0)
      decoder_.Feed(std::string_view(buf, static_cast<std::size_t>(n)), frames);
    for (const auto& f : frames)
      if (f.command == 0) me.Receive(f.payload, now);
    // Ticking after the receive and before TakeFrames sends replies and timer frames in the same
    // step.
    me.Tick(now);
    for (const std::string& f : me.TakeFrames()) channel->Write(ax25::KissData(f));
    for (auto& e : me.TakeEvents()) {
      if (e.kind == ax25::StationEvent::Kind::kData) received += e.data;
      events.push_back(std::move(e));
    }
  }
  // Kept between steps, so a frame split over two reads is still put together.
  ax25::KissDecoder decoder_;
};

}  // namespace sim_test
