// What a BBS transfer engine may do to its session: send, keep time, and hand
// the session back when the transfer is over. Engines parse frames straight
// from the session's input buffer, so whatever follows a transfer's last frame
// stays there for the command reader.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "sim/air/station_texts.h"

namespace sim {

class BbsPort {
 public:
  virtual ~BbsPort() = default;
  // Dropped once the connection is gone or the BBS has fallen silent.
  virtual void Send(std::string_view bytes) = 0;
  virtual double Now() const = 0;
  // One of the BBS's texts with its placeholders filled in.
  virtual std::string Fill(std::string_view text, const TextArgs& args) const = 0;
  // Runs `action` after `delay` seconds unless the session has ended first.
  virtual int Later(double delay, std::function<void()> action) = 0;
  virtual void Cancel(int id) = 0;
  // The transfer is over: after `delay` seconds the session sends `message`
  // (CR-ended lines, may be empty) and its prompt, and reads commands again.
  // An aborted transfer drops what input is left, a partial frame among it.
  virtual void Finish(double delay, std::string message, bool drop_input = false) = 0;
  // The "stops sending" fault: nothing more goes out on this connection.
  virtual void FallSilent() = 0;
};

// A timer owned by an engine: its action does not run once the engine is gone.
class EngineTimers {
 public:
  explicit EngineTimers(BbsPort& port) : port_(port) {}
  int Later(double delay, std::function<void()> action) {
    std::weak_ptr<int> alive = life_;
    return port_.Later(delay, [alive, action = std::move(action)] {
      if (alive.lock()) action();
    });
  }
  void Cancel(int& id) {
    if (id) port_.Cancel(id);
    id = 0;
  }

 private:
  BbsPort& port_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace sim
