// A plain station to chat with: it greets, sends every line it gets back, and
// hangs up on "B".
#pragma once

#include <string>
#include <string_view>

#include "sim/air/station.h"

namespace sim {

class EchoStation final : public Station {
 public:
  // {call} in the greeting is the station's own call; "|" starts a new line.
  EchoStation(std::string call, std::string greeting)
      : call_(std::move(call)), greeting_(std::move(greeting)) {}

  void OnConnected(Link& link, const std::string& from) override;
  void OnData(std::string_view bytes) override;
  void OnDisconnected() override { link_ = nullptr; }

 private:
  std::string call_;
  std::string greeting_;
  Link* link_ = nullptr;
  std::string line_;
};

}  // namespace sim
