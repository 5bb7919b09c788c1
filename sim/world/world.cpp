/*
 * Builds the world from its config, then answers the TNC's calls with radio links. Create turns
 * each station section into a factory and wires the TNC and the serial line to each other. Call
 * makes a link at once but leaves its outcome to a timer, so a connection, a busy answer or a
 * silence comes when the scheduler gets there.
 */
#include "sim/world/world.h"

#include <algorithm>

#include "sim/air/callsign.h"

namespace sim {

World::World(const WorldConfig& config) : line_(scheduler_, config.baud), radio_(config.radio) {}

World::~World() {
  // The TNC and the stations go before the agenda they have timers on.
  tnc_.reset();
  links_.clear();
}

std::unique_ptr<World> World::Create(const WorldConfig& config, double now, std::string& error,
                                     const Kinds& kinds) {
  std::unique_ptr<World> world(new World(config));
  // Comes before the TNC is built, so that its timers count from the present and not from zero.
  world->scheduler_.AdvanceTo(now);
  std::vector<HeardStation> heard;
  for (const StationConfig& s : config.stations) {
    const auto kind = kinds.find(s.kind);
    if (kind == kinds.end()) {
      error = "[" + s.kind + " " + s.call + "] (line " + std::to_string(s.line) +
              "): no such kind of station";
      return nullptr;
    }
    std::string why;
    StationFactory factory = kind->second(s, *world, why);
    if (!factory) {
      // A kind's message quotes the key it refused: point at that key's line.
      int line = s.line;
      for (const auto& [key, at] : s.option_lines)
        if (why.find('"' + key + '"') != std::string::npos) line = at;
      error = "[" + s.kind + " " + s.call + "] (line " + std::to_string(line) + "): " + why;
      return nullptr;
    }
    world->stations_[s.call] = {s, std::move(factory)};
    // `heard` is in minutes and the clock in seconds: heard 3 at clock 1000 gives 820. A negative
    // value means never heard and leaves the station off the list.
    if (s.heard >= 0) heard.push_back({s.call, now - s.heard * 60});
  }
  // Newest first; stations heard at the same moment keep the order of the config.
  std::stable_sort(heard.begin(), heard.end(),
                   [](const HeardStation& a, const HeardStation& b) { return a.time > b.time; });
  World& w = *world;
  // Dialer is a private base, so the conversion has to be made here in a member; make_unique could
  // not make it.
  Dialer& dialer = w;
  // Both callbacks hold a reference to the world. That works because the world stays at one heap
  // address while its owning pointer is handed on.
  w.tnc_ = std::make_unique<Tnc2>(w.scheduler_, dialer, config.tnc, std::move(heard),
                                  [&w](std::string_view bytes) { w.line_.FromTnc(bytes); });
  w.line_.SetTncInput([&w](char c) { w.tnc_->FromTerminal(c); });
  return world;
}

double World::NextDue() const {
  const double a = scheduler_.NextDue();
  const double b = line_.NextForTerminal();
  // Negative means nothing is due, so it must not enter the minimum: -1 and 5 would give -1
  // instead of 5.
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

const World::Entry* World::Find(const std::string& call) const {
  const auto it = stations_.find(call);
  return it == stations_.end() ? nullptr : &it->second;
}

std::vector<std::string> World::AnsweringCalls() const {
  std::vector<std::string> calls;
  for (const auto& [call, entry] : stations_)
    if (entry.config.answer == Answer::kYes) calls.push_back(call);
  return calls;
}

std::unique_ptr<Station> World::MakeStation(const std::string& call) const {
  const Entry* e = Find(call);
  if (!e || e->config.answer != Answer::kYes) return nullptr;
  return e->factory();
}

RadioLink& World::Call(const std::string& from, const std::string& to,
                       const std::vector<std::string>& digis, CallerPeer& caller,
                       double give_up_after) {
  const Entry* target = Find(to);
  // Each digi repeats the frame once more: two digis make 3 transmissions, and a connect_delay of
  // 1.5 then becomes 4.5 seconds.
  const int transmissions = 1 + static_cast<int>(digis.size());
  // Links are held by pointer, so the references kept by callers and timers stay good when the
  // vector grows.
  links_.push_back(std::make_unique<RadioLink>(scheduler_, radio_, transmissions, caller,
                                               target ? target->config.faults : PathFaults{}));
  RadioLink& link = *links_.back();
  // The target and every digi must be in the world and not set to "no". A busy station can still
  // serve as a digi.
  bool reachable = target && target->config.answer != Answer::kNo;
  for (const std::string& digi : digis) {
    const Entry* d = Find(digi);
    reachable = reachable && d && d->config.answer != Answer::kNo;
  }
  if (!reachable) {
    scheduler_.After(give_up_after, [&link] { link.Refuse(CallOutcome::kNoAnswer); });
    return link;
  }
  const double delay = target->config.connect_delay * transmissions;
  if (target->config.answer == Answer::kBusy) {
    scheduler_.After(delay, [&link] { link.Refuse(CallOutcome::kBusy); });
  } else {
    // The station is made when the delay ends. `target` may be kept until then because a map does
    // not move its entries.
    scheduler_.After(delay, [&link, target, from] { link.Open(target->factory(), from); });
  }
  return link;
}

}  // namespace sim
