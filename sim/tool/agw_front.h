// The simulated world's stations behind a software TNC's AGW port (Direwolf's
// 8000): each answering station's call is registered there, a connect to it
// gets a fresh station, and the station's data go back in pieces no longer
// than an AX.25 frame carries, no faster than the TNC's queue empties (the
// AGW 'Y' count of frames still outstanding), so a BBS that hands over a
// whole file at once does not swamp it.
//
// It runs no thread: Pump() reads what came, runs nothing of the world's
// agenda (the caller catches the world up first) and writes what is due.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_channel.h"
#include "sim/world/world.h"

namespace sim {

class AgwFront {
 public:
  AgwFront(World& world, std::unique_ptr<core::ByteChannel> agw);
  ~AgwFront();

  // Registers the calls; false and `error` when the TNC refuses one.
  bool Start(std::string& error);
  // False once the AGW port has gone (with `error`).
  bool Pump(double now, std::string& error);
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  struct Header {
    char kind = 0;
    std::string from, to;
    std::string data;
  };
  class Session;

  void Put(char kind, const std::string& from, const std::string& to, std::string_view data = {});
  bool ReadFrames(std::vector<Header>& out, std::string& error);
  void OnFrame(const Header& h, double now);
  Session* Find(const std::string& ours, const std::string& theirs);
  bool Ours(const std::string& call) const;

  World& world_;
  std::unique_ptr<core::ByteChannel> agw_;
  std::vector<std::string> calls_;
  std::string in_;
  std::string out_;
  std::vector<std::unique_ptr<Session>> sessions_;  // kept for the world's lifetime
};

}  // namespace sim
