// Two or more stations on one simulated channel in virtual time: a frame
// takes its airtime (one transmitter at a time, as on one frequency) plus a
// delay, and a test may lose any frame it picks.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ax25/data_link.h"
#include "ax25/frame.h"
#include "ax25/station.h"

namespace ax25_test {

class Air {
 public:
  explicit Air(double bit_rate = 1200, double delay = 0.05) : bit_rate_(bit_rate), delay_(delay) {}

  void Add(ax25::Station& s) { stations_.push_back(&s); }
  // Frames for which this returns true are lost (n counts every frame sent).
  std::function<bool(const ax25::Frame& f, int n)> lose;
  // Every frame sent, in order, as parsed, and the bytes of them all.
  std::vector<ax25::Frame> sent;
  std::size_t bytes_sent = 0;

  double now() const { return now_; }

  // Runs until `done` holds or `limit` seconds of virtual time have passed;
  // false on the time limit.
  bool RunUntil(const std::function<bool()>& done, double limit = 600) {
    const double end = now_ + limit;
    Pump();
    while (!done()) {
      double next = end;
      if (!in_flight_.empty()) next = std::min(next, in_flight_.begin()->first);
      for (auto* s : stations_) next = std::min(next, s->NextDeadline());
      if (next >= end) {
        now_ = end;
        return done();
      }
      now_ = std::max(now_, next);
      if (!in_flight_.empty() && in_flight_.begin()->first <= now_) {
        auto node = in_flight_.extract(in_flight_.begin());
        for (auto* s : stations_) s->Receive(node.mapped(), now_);
      }
      for (auto* s : stations_)
        if (s->NextDeadline() <= now_) s->Tick(now_);
      Pump();
    }
    return true;
  }
  void Run(double seconds) {
    RunUntil([] { return false; }, seconds);
  }

  // Puts on the air what the stations have to send.
  void Pump() {
    for (auto* s : stations_)
      for (std::string& bytes : s->TakeFrames()) {
        ax25::Frame f;
        ax25::ParseFrame(bytes, f);
        // Read in the modulo of the sender's link.
        if (const ax25::DataLink* link = s->Find(f.dest); link && link->extended())
          ax25::ParseFrame(bytes, f, true);
        sent.push_back(f);
        bytes_sent += bytes.size();
        const double start = std::max(now_, air_free_);
        air_free_ = start + ax25::Airtime(bytes.size(), bit_rate_);
        if (lose && lose(f, count_++)) continue;
        in_flight_.emplace(air_free_ + delay_, std::move(bytes));
      }
  }

  int Count(ax25::FrameType type, const std::string& from = "") const {
    int n = 0;
    for (const auto& f : sent)
      if (f.type == type && (from.empty() || f.src.Text() == from)) ++n;
    return n;
  }

 private:
  double bit_rate_;
  double delay_;
  double now_ = 1000;
  double air_free_ = 0;
  int count_ = 0;
  std::vector<ax25::Station*> stations_;
  std::multimap<double, std::string> in_flight_;
};

// Collects a station's events as they come.
struct Log {
  std::string data;
  std::vector<ax25::StationEvent> events;
  void Take(ax25::Station& s) {
    for (auto& e : s.TakeEvents()) {
      if (e.kind == ax25::StationEvent::Kind::kData) data += e.data;
      events.push_back(e);
    }
  }
  int Count(ax25::StationEvent::Kind kind) const {
    int n = 0;
    for (const auto& e : events)
      if (e.kind == kind) ++n;
    return n;
  }
  const ax25::StationEvent* Last(ax25::StationEvent::Kind kind) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->kind == kind) return &*it;
    return nullptr;
  }
};

inline ax25::Address Call(const char* text) {
  return *ax25::ParseAddress(text);
}

}  // namespace ax25_test
