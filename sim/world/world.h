// The simulated world at work: the serial line, the TNC at its far end and the
// stations on the air, all on one agenda. It runs no thread: whoever drives it
// catches it up to the present (CatchUp) before passing bytes in or taking
// them out, so what happened meanwhile happened at its own time.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim/air/radio_link.h"
#include "sim/air/serial_line.h"
#include "sim/air/station.h"
#include "sim/bbs/bbs.h"
#include "sim/tnc/tnc2.h"
#include "sim/world/world_file.h"

namespace sim {

// Makes the factory of one station from its section of the world file; an
// empty factory and `error` when its options are bad.
using KindBuilder =
    std::function<StationFactory(const StationConfig& config, Dialer& dialer, std::string& error)>;
using Kinds = std::map<std::string, KindBuilder>;

// node, bbs and echo.
Kinds BuiltinKinds();

class World final : private Dialer {
 public:
  // The world as it stands at clock value `now`; null and `error` when a
  // station's kind or options are bad.
  static std::unique_ptr<World> Create(const WorldConfig& config, double now, std::string& error,
                                       const Kinds& kinds = BuiltinKinds());
  ~World() override;

  void CatchUp(double now) { scheduler_.AdvanceTo(now); }
  // Bytes the terminal writes now (after CatchUp).
  void FromTerminal(std::string_view bytes) { line_.FromTerminal(bytes); }
  // Bytes that have reached the terminal's end of the line by `now`.
  std::size_t TakeForTerminal(double now, char* out, std::size_t max) {
    return line_.TakeForTerminal(now, out, max);
  }
  // The next moment anything happens; negative when nothing is due.
  double NextDue() const;
  // The same for the world's own events alone, and for the next byte on its
  // way to the terminal.
  double NextEvent() const { return scheduler_.NextDue(); }
  double NextForTerminal() const { return line_.NextForTerminal(); }

  Scheduler& scheduler() { return scheduler_; }
  // Every station of the world with what makes a fresh one for a connection,
  // for serving them over another air (the KISS world).
  void ForEachStation(
      const std::function<void(const StationConfig&, const StationFactory&)>& visit) const {
    for (const auto& [call, entry] : stations_) visit(entry.config, entry.factory);
  }
  Tnc2& tnc() { return *tnc_; }
  // For a front end that puts the stations on another network (AGW): the
  // calls of the stations that answer, and a fresh station for a connection
  // to one of them (null for any other call).
  std::vector<std::string> AnsweringCalls() const;
  std::unique_ptr<Station> MakeStation(const std::string& call) const;
  double byte_time() const { return line_.byte_time(); }

 private:
  struct Entry {
    StationConfig config;
    StationFactory factory;
  };

  explicit World(const WorldConfig& config);
  RadioLink& Call(const std::string& from, const std::string& to,
                  const std::vector<std::string>& digis, CallerPeer& caller,
                  double give_up_after) override;
  const Entry* Find(const std::string& call) const;

  Scheduler scheduler_;
  SerialLine line_;
  RadioSettings radio_;
  std::map<std::string, Entry> stations_;
  std::vector<std::unique_ptr<RadioLink>> links_;
  std::unique_ptr<Tnc2> tnc_;
};

}  // namespace sim
