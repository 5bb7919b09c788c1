/*
 * Joins simulated sessions to an AX.25 link engine and that engine to the air. Received frames,
 * session output, hang-ups, beacons and timer ticks all go into ax25_, and each is followed by
 * Flush, which carries the resulting frames to the air and events to the sessions and then has Arm
 * set the next timer. Without that Flush, output would sit in the engine and the timer would be
 * out of date. The configured path faults are applied on the way.
 */
#include "sim/kiss/kiss_station.h"

#include <algorithm>

namespace sim {

// The link as a session sees it. A disconnect takes it out of active_ but not out of connections_,
// so a session's reference to it stays valid afterwards.
class KissStation::Connection final : public Link {
 public:
  Connection(KissStation& owner, ax25::Address peer) : owner_(owner), peer_(std::move(peer)) {}

  void Send(std::string_view bytes) override { owner_.SendOn(*this, bytes); }
  void Disconnect() override { owner_.HangUp(*this); }
  std::size_t Unsent() const override {
    const ax25::DataLink* link = open ? owner_.ax25_.Find(peer_) : nullptr;
    return link ? link->BytesQueued() : 0;
  }
  Scheduler& scheduler() override { return owner_.scheduler_; }

  const ax25::Address& peer() const { return peer_; }
  std::unique_ptr<Station> station;
  bool open = true;
  bool hung_up = false;   // by the station itself
  bool dropping = false;  // drop_after reached: silent once what was sent is through
  long delivered = 0;     // bytes the station sent
  int sends = 0;

 private:
  KissStation& owner_;
  ax25::Address peer_;
};

namespace {

ax25::LinkSettings LinkSettingsOf(const KissAirSettings& a) {
  ax25::LinkSettings s;
  s.maxframe = a.maxframe;
  s.maxframe_ext = a.emaxframe;
  s.version = a.version;
  s.paclen = a.paclen;
  s.frack = a.frack;
  s.retry = a.retry;
  s.resptime = a.resptime;
  s.bit_rate = a.bit_rate;
  s.txdelay = a.txdelay;
  return s;
}

ax25::Address AddressOf(const std::string& call) {
  if (auto a = ax25::ParseAddress(call)) return *a;
  return {};
}

}  // namespace

KissStation::KissStation(Scheduler& scheduler, KissAir& air, int transmitter,
                         const StationConfig& config, StationFactory factory)
    : scheduler_(scheduler),
      air_(air),
      transmitter_(transmitter),
      config_(config),
      factory_(std::move(factory)),
      ax25_(AddressOf(config.call), LinkSettingsOf(air.settings())),
      rng_(config.faults.seed) {
  ax25_.SetAcceptIncoming(config.answer == Answer::kYes, 64);
  // SendOn takes a remainder by extra_every, so zero must not get through.
  if (config_.faults.extra_every < 1) config_.faults.extra_every = 1;
  if (!config_.beacon.text.empty())
    beacon_timer_ = scheduler_.After(config_.beacon.every, [this] { Beacon(); });
}

KissStation::~KissStation() {
  if (timer_) scheduler_.Cancel(timer_);
  if (beacon_timer_) scheduler_.Cancel(beacon_timer_);
}

void KissStation::Beacon() {
  std::vector<ax25::Address> via;
  for (const std::string& d : config_.beacon.via) via.push_back(AddressOf(d));
  ax25_.SendUi(AddressOf(config_.beacon.to), via, config_.beacon.text);
  Flush();
  beacon_timer_ = scheduler_.After(config_.beacon.every, [this] { Beacon(); });
}

// Frames from a silent peer are dropped before the engine sees them; Flush drops those going the
// other way.
void KissStation::Receive(const std::string& frame, const ax25::Address& from) {
  if (silent_.count(from.Text())) return;
  ax25_.Receive(frame, scheduler_.now());
  Flush();
}

void KissStation::SendOn(Connection& c, std::string_view bytes) {
  if (!c.open || c.dropping || bytes.empty()) return;
  std::string out(bytes);
  const PathFaults& f = config_.faults;
  if (f.corrupt > 0) {
    std::uniform_real_distribution<double> chance(0, 1);
    // Starting at 1 guarantees that the XOR changes the byte.
    std::uniform_int_distribution<int> flip(1, 255);
    for (char& ch : out)
      if (chance(rng_) < f.corrupt) ch = static_cast<char>(ch ^ flip(rng_));
  }
  if (!f.extra_bytes.empty() && ++c.sends % f.extra_every == 0) out += f.extra_bytes;
  // The limit counts extra bytes too. With drop_after 100, 90 delivered and 20 to send, 10 bytes
  // go out and the connection starts dropping.
  if (f.drop_after >= 0 && c.delivered + static_cast<long>(out.size()) >= f.drop_after) {
    out.resize(static_cast<std::size_t>(std::max(0L, f.drop_after - c.delivered)));
    c.dropping = true;
  }
  c.delivered += static_cast<long>(out.size());
  const double now = scheduler_.now();
  if (!out.empty()) ax25_.Send(c.peer(), out, now);
  if (c.dropping && c.station) {
    // The station learns of the failure at once; the far end only by its retries.
    scheduler_.After(0, [&c] { c.station->OnDisconnected(); });
  }
  Flush();
}

// Only marks the connection and asks the engine to disconnect; open stays true until the
// kDisconnected event arrives.
void KissStation::HangUp(Connection& c) {
  if (!c.open || c.hung_up) return;
  c.hung_up = true;
  ax25_.Disconnect(c.peer(), scheduler_.now());
  Flush();
}

// Frames to the air and events to the stations, until neither is left; a
// station's answer to an event comes back here and waits its turn.
void KissStation::Flush() {
  if (flushing_) return;
  flushing_ = true;
  for (;;) {
    auto frames = ax25_.TakeFrames();
    auto events = ax25_.TakeEvents();
    if (frames.empty() && events.empty()) break;
    for (const std::string& f : frames) {
      ax25::Frame parsed;
      // A frame whose addresses cannot be read is transmitted anyway, since there is no peer to
      // look up in silent_.
      const ax25::ParseResult r = ax25::ParseFrame(f, parsed);  // for its addresses
      if (r != ax25::ParseResult::kTruncated && r != ax25::ParseResult::kBadAddress &&
          silent_.count(parsed.dest.Text()))
        continue;
      air_.Transmit(transmitter_, f);
    }
    for (auto& e : events) {
      const std::string peer = e.peer.Text();
      const auto it = active_.find(peer);
      Connection* c = it == active_.end() ? nullptr : it->second;
      switch (e.kind) {
        // After a simulated restart the new link also arrives here, finds its entry still in
        // active_ and so keeps its session.
        case ax25::StationEvent::Kind::kConnected:
          if (c) break;  // the far end reset the link: the session goes on
          connections_.push_back(std::make_unique<Connection>(*this, e.peer));
          c = connections_.back().get();
          active_[peer] = c;
          c->station = factory_();
          if (c->station) c->station->OnConnected(*c, peer);
          break;
        case ax25::StationEvent::Kind::kData:
          if (c && c->station && !c->dropping) c->station->OnData(e.data);
          break;
        case ax25::StationEvent::Kind::kDisconnected:
          // Silence ends with the link, so a later call from the same peer is heard again.
          silent_.erase(peer);
          if (!c) break;
          active_.erase(peer);
          c->open = false;
          // A session that hung up itself is not told, and a dropping one has already been told
          // through SendOn.
          if (!c->hung_up && !c->dropping && c->station) c->station->OnDisconnected();
          break;
        case ax25::StationEvent::Kind::kReset:  // the session goes on
        case ax25::StationEvent::Kind::kRefused:
          break;
      }
    }
  }
  // A dropping link falls silent once its last bytes are through.
  Connection* restart = nullptr;
  for (auto& [peer, c] : active_) {
    const ax25::DataLink* link = ax25_.Find(c->peer());
    if (c->dropping && (!link || link->BytesQueued() == 0)) silent_[peer] = true;
    // Bytes still queued do not count: 500 delivered with 120 queued gives 380 through.
    const long through = c->delivered - static_cast<long>(link ? link->BytesQueued() : 0);
    if (!restarted_ && config_.faults.restart_after >= 0 && through >= config_.faults.restart_after)
      restart = c;
  }
  if (restart) {
    // A restart forgets the links and what they held; the station calls
    // again, and its session goes on on the new link.
    restarted_ = true;
    ax25::Station fresh(ax25_.my_call(), ax25_.settings());
    fresh.SetAcceptIncoming(config_.answer == Answer::kYes, 64);
    ax25_ = std::move(fresh);
    ax25_.Connect(restart->peer(), {}, scheduler_.now());
    // The flag must be cleared first, or the nested Flush would return at once and the new call
    // would not go out. That Flush also arms the timer, hence the return.
    flushing_ = false;
    Flush();
    return;
  }
  flushing_ = false;
  Arm();
}

// One timer serves the engine's earliest deadline and is set anew after each Flush, because
// traffic moves the deadlines.
void KissStation::Arm() {
  if (timer_) scheduler_.Cancel(timer_);
  timer_ = 0;
  const double next = ax25_.NextDeadline();
  if (next == ax25::kNever) return;
  timer_ = scheduler_.After(next - scheduler_.now(), [this] {
    // Cleared before Flush so that Arm does not cancel a timer that has already fired.
    timer_ = 0;
    ax25_.Tick(scheduler_.now());
    Flush();
  });
}

}  // namespace sim
