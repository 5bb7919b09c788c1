// A scripted client of the simulated station: it writes to and reads from a
// SimChannel as the terminal would, in virtual time, and collects what came
// back. A "probe" station records what reaches it and lets a test send from
// the far end.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "sim/air/station.h"
#include "sim/world/sim_channel.h"
#include "sim/world/world.h"

namespace sim_test {

struct ProbeLog {
  sim::Link* link = nullptr;  // of the latest connection
  std::string from;
  std::string received;
  double first_data = -1;  // when the first and the latest bytes arrived
  double last_data = -1;
  int connects = 0;
  int disconnects = 0;
  std::string greeting;  // sent on connect
};

class ProbeStation final : public sim::Station {
 public:
  explicit ProbeStation(std::shared_ptr<ProbeLog> log) : log_(std::move(log)) {}
  void OnConnected(sim::Link& link, const std::string& from) override {
    log_->link = &link;
    log_->from = from;
    ++log_->connects;
    if (!log_->greeting.empty()) link.Send(log_->greeting);
  }
  void OnData(std::string_view bytes) override {
    const double now = log_->link->scheduler().now();
    if (log_->first_data < 0) log_->first_data = now;
    log_->last_data = now;
    log_->received += bytes;
  }
  void OnDisconnected() override { ++log_->disconnects; }

 private:
  std::shared_ptr<ProbeLog> log_;
};

// Serial line, radio and TNC of the tests: quick answers, short retries.
inline constexpr std::string_view kBaseWorld = R"([line]
baud 9600
[radio]
rate 1200
paclen 128
frame_delay 0
[tnc]
mycall N0SKY
frack 2
retry 3
[node RELAY-1]
heard 3
failure_time 10
[node HILL-2]
heard 5
[echo N0BUSY]
answer busy
heard never
[echo N0GONE]
answer no
heard never
[probe PROBE]
heard never
)";

class SimClient {
 public:
  // kBaseWorld followed by `extra` (more keys for PROBE, or further sections).
  explicit SimClient(std::string_view extra = {}, std::string_view base = kBaseWorld) {
    sim::WorldConfig config;
    std::string error;
    if (!sim::ParseWorld(std::string(base) + std::string(extra), config, error)) {
      ADD_FAILURE() << error;
      return;
    }
    sim::Kinds kinds = sim::BuiltinKinds();
    kinds["probe"] = [log = probe](const sim::StationConfig&, sim::Dialer&, std::string&) {
      return sim::StationFactory([log] { return std::make_unique<ProbeStation>(log); });
    };
    channel = sim::MakeSimChannel(clock, config, error, kinds);
    if (!channel) ADD_FAILURE() << error;
  }

  void Send(std::string_view bytes) {
    if (channel) channel->Write(bytes);
  }
  void Type(std::string_view line) { Send(std::string(line) + "\r"); }
  // Lets time pass, reading every `step` seconds as the terminal's tick does.
  void Run(double seconds, double step = 0.01) {
    const double end = clock.Now() + seconds;
    while (clock.Now() < end - 1e-9) {
      clock.AdvanceTo(std::min(end, clock.Now() + step));
      Drain();
    }
  }
  // Runs until `text` is in what has come since the last Take (true), or
  // `limit` seconds have passed.
  bool RunUntil(std::string_view text, double limit) {
    const double end = clock.Now() + limit;
    Drain();
    while (received.find(text) == std::string::npos) {
      if (clock.Now() >= end) return false;
      clock.AdvanceTo(std::min(end, clock.Now() + 0.01));
      Drain();
    }
    return true;
  }
  std::string Take() {
    Drain();
    std::string out = std::move(received);
    received.clear();
    arrivals.clear();
    return out;
  }
  // Connected to `call` straight from command mode, the report taken.
  bool Connect(std::string_view call) {
    Type("c " + std::string(call));
    const bool ok = RunUntil("*** CONNECTED to", 30);
    Run(0.5);
    Take();
    return ok;
  }
  // From converse mode into transparent mode.
  void Transparent() {
    Send("\x03");
    Type("trans");
    Run(0.5);
    Take();
  }

  core::VirtualClock clock;
  std::shared_ptr<ProbeLog> probe = std::make_shared<ProbeLog>();
  std::unique_ptr<sim::SimChannel> channel;
  std::string received;
  std::vector<double> arrivals;  // the time each byte of `received` was read

 private:
  void Drain() {
    if (!channel) return;
    char buf[512];
    long n;
    while ((n = channel->Read(buf, sizeof buf)) > 0) {
      received.append(buf, static_cast<std::size_t>(n));
      arrivals.insert(arrivals.end(), static_cast<std::size_t>(n), clock.Now());
    }
  }
};

}  // namespace sim_test
