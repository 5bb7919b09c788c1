// A network node: it answers a connect with its prompt, connects onwards on
// "C CALL" and then relays both ways until either end hangs up, which hangs up
// the other end too. Its reports are the node's call, "} " and the words of a
// network node: "Connected to", "Busy from", "Failure with".
#pragma once

#include <string>
#include <string_view>

#include "sim/air/radio_link.h"
#include "sim/air/station.h"

namespace sim {

struct NodeSettings {
  std::string call;
  // Sent on connect; "|" starts a new line and {node} is the node's call. It
  // must not hold a word the terminal takes for a connect report or a failure.
  std::string prompt = "{node}} Welcome to the {node} node. C CALL links onwards, B leaves.";
  double failure_time = 20;  // how long a station that does not answer is tried
};

class Node final : public Station, private CallerPeer {
 public:
  Node(NodeSettings settings, Dialer& dialer) : s_(std::move(settings)), dialer_(dialer) {}

  void OnConnected(Link& link, const std::string& from) override;
  void OnData(std::string_view bytes) override;
  void OnDisconnected() override;

 private:
  enum class State { kIdle, kCommand, kCalling, kLinked, kGone };

  void OnAnswer(CallOutcome outcome) override;
  void OnReceived(std::string_view bytes) override;
  void OnHangUp(HangUp why) override;

  void EnterState(State next) { state_ = next; }
  void Command(const std::string& line);
  void Report(const std::string& text);

  NodeSettings s_;
  Dialer& dialer_;
  State state_ = State::kIdle;
  Link* user_ = nullptr;
  std::string user_call_;
  RadioLink* down_ = nullptr;
  std::string target_;
  std::string line_;
  std::string pending_;  // typed while the call onwards is on its way
};

}  // namespace sim
