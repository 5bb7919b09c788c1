// A station of the world on the KISS world's air: an AX.25 station of its
// callsign (the program's own data link) that answers connects (or DM when
// the world says busy) and gives each connection a fresh world Station (node,
// BBS, echo) as it would get over the TNC2 world's radio. The station's path
// faults work as there: corrupt and extra_bytes change what it sends, and
// drop_after makes it fall silent once that much has been delivered, so the
// far end sees its retries run out. A station with a beacon sends it as a UI
// frame every so often, through the digipeaters it names.
#pragma once

#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "ax25/station.h"
#include "sim/air/station.h"
#include "sim/bbs/bbs.h"
#include "sim/kiss/kiss_air.h"
#include "sim/world/world_file.h"

namespace sim {

class KissStation {
 public:
  KissStation(Scheduler& scheduler, KissAir& air, int transmitter, const StationConfig& config,
              StationFactory factory);
  ~KissStation();
  KissStation(const KissStation&) = delete;
  KissStation& operator=(const KissStation&) = delete;

  const ax25::Address& call() const { return ax25_.my_call(); }
  // A frame addressed to this station that has passed all its digipeaters.
  void Receive(const std::string& frame, const ax25::Address& from);

 private:
  class Connection;

  void Flush();
  void Arm();
  void Beacon();
  void SendOn(Connection& c, std::string_view bytes);
  void HangUp(Connection& c);

  Scheduler& scheduler_;
  KissAir& air_;
  int transmitter_;
  StationConfig config_;
  StationFactory factory_;
  ax25::Station ax25_;
  std::mt19937 rng_;
  std::vector<std::unique_ptr<Connection>> connections_;  // all there ever were
  std::map<std::string, Connection*> active_;             // by peer
  std::map<std::string, bool> silent_;                    // peers no longer heard or answered
  int timer_ = 0;
  int beacon_timer_ = 0;
  bool flushing_ = false;
  bool restarted_ = false;  // restart_after has happened
};

}  // namespace sim
