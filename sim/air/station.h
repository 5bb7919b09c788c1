// The simulated world's stations (nodes, the BBS) and what they see of a
// connection. The world runs on its own agenda of timed events: whoever drives
// it (a test in virtual time, the SIM: device, skydrift-sim) calls AdvanceTo()
// with the current time, and everything due up to then happens in order.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace sim {

class Scheduler {
 public:
  double now() const { return now_; }
  // Runs `action` at `now() + delay`; returns an id for Cancel.
  int After(double delay, std::function<void()> action) {
    int id = next_id_++;
    agenda_.emplace(now_ + (delay > 0 ? delay : 0), std::make_pair(id, std::move(action)));
    return id;
  }
  void Cancel(int id) {
    for (auto it = agenda_.begin(); it != agenda_.end(); ++it)
      if (it->second.first == id) {
        agenda_.erase(it);
        return;
      }
  }
  // Runs every action due up to `t`, each at its own time, in time order.
  void AdvanceTo(double t) {
    while (!agenda_.empty() && agenda_.begin()->first <= t) {
      auto node = agenda_.extract(agenda_.begin());
      if (node.key() > now_) now_ = node.key();
      node.mapped().second();
    }
    if (t > now_) now_ = t;
  }
  // The time of the next action, or a negative value when nothing is due.
  double NextDue() const { return agenda_.empty() ? -1 : agenda_.begin()->first; }

 private:
  double now_ = 0;
  int next_id_ = 1;
  std::multimap<double, std::pair<int, std::function<void()>>> agenda_;
};

// A station's side of one connection: what it sends goes over the radio to
// the station that connected in (and on to the terminal).
class Link {
 public:
  virtual ~Link() = default;
  virtual void Send(std::string_view bytes) = 0;
  // The station hangs up once what it has sent has gone out; the calling side
  // sees its TNC report the disconnect. The station gets no OnDisconnected
  // for a hang-up of its own.
  virtual void Disconnect() = 0;
  // Bytes sent but not yet delivered over the radio.
  virtual std::size_t Unsent() const = 0;
  virtual Scheduler& scheduler() = 0;
};

// The world makes a fresh Station for every connection it answers.
class Station {
 public:
  virtual ~Station() = default;
  // A new connection from `from` (a callsign). The link outlives the
  // connection's OnDisconnected call.
  virtual void OnConnected(Link& link, const std::string& from) = 0;
  // Bytes from the connected peer, in the order they were sent.
  virtual void OnData(std::string_view bytes) = 0;
  // The peer hung up or the link dropped.
  virtual void OnDisconnected() = 0;
};

}  // namespace sim
