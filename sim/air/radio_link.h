// A connection over the radio between a caller (the TNC, or a node calling
// onwards) and the station it called. The called station sees it as its Link;
// the caller holds it through the Caller* calls and hears back through
// CallerPeer. Links live as long as the world, so a station may keep using
// its Link after it was disconnected (the calls then do nothing).
#pragma once

#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "sim/air/air_pipe.h"
#include "sim/air/station.h"

namespace sim {

// Faults of what a station sends over its links.
struct PathFaults {
  long drop_after = -1;     // the link fails once this many bytes have come from the station
  long restart_after = -1;  // over KISS: the station restarts once, after this many bytes, and
                            // calls again on the link (what it had queued is gone)
  double corrupt = 0;       // chance of each byte arriving changed
  unsigned seed = 1;        // of the corruption, so a run can be repeated
  std::string extra_bytes;  // stray bytes put after every extra_every-th send of the station
  int extra_every = 1;
};

enum class CallOutcome { kConnected, kBusy, kNoAnswer };
enum class HangUp {
  kFarEnd,     // the called station disconnected
  kConfirmed,  // the caller's own disconnect has been acknowledged
  kLost,       // the link failed
};

class CallerPeer {
 public:
  virtual ~CallerPeer() = default;
  virtual void OnAnswer(CallOutcome outcome) = 0;
  virtual void OnReceived(std::string_view bytes) = 0;
  virtual void OnHangUp(HangUp why) = 0;
};

class RadioLink final : public Link {
 public:
  RadioLink(Scheduler& scheduler, const RadioSettings& radio, int transmissions, CallerPeer& caller,
            PathFaults faults);

  // The called station answers: the link is up and `station` gets it.
  void Open(std::unique_ptr<Station> station, const std::string& from);
  // The call fails (busy or no answer).
  void Refuse(CallOutcome outcome);

  void CallerSend(std::string_view bytes);
  // A disconnect behind the data already sent; OnHangUp(kConfirmed) follows.
  void CallerDisconnect();
  // Gone at once: nothing more is delivered either way and no OnHangUp follows.
  void CallerAbort();
  std::size_t CallerUnsent() const { return up_.Unsent(); }
  bool calling() const { return state_ == State::kCalling; }
  bool open() const { return state_ == State::kUp; }

  // Link, for the called station.
  void Send(std::string_view bytes) override;
  void Disconnect() override;
  std::size_t Unsent() const override { return down_.Unsent(); }
  Scheduler& scheduler() override { return scheduler_; }

 private:
  enum class State { kCalling, kUp, kClosed };

  void FromStation(std::string_view bytes);
  void StationGone();
  void CallerGone();
  void Close();

  Scheduler& scheduler_;
  CallerPeer& caller_;
  PathFaults faults_;
  std::mt19937 rng_;
  AirPipe up_;    // caller to station
  AirPipe down_;  // station to caller
  std::unique_ptr<Station> station_;
  State state_ = State::kCalling;
  long delivered_ = 0;
  int sends_ = 0;
};

// Places calls: the world, for the TNC and the nodes.
class Dialer {
 public:
  virtual ~Dialer() = default;
  // Calls `to` as `from` through `digis`. The outcome comes to `caller` later:
  // after the station's answer time, or after `give_up_after` seconds for a
  // station that does not answer.
  virtual RadioLink& Call(const std::string& from, const std::string& to,
                          const std::vector<std::string>& digis, CallerPeer& caller,
                          double give_up_after) = 0;
};

}  // namespace sim
