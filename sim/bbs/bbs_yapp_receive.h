// The BBS's side of a YAPP upload (YU/YPUT), as an FBB BBS does it: RR to SI,
// a header read to exactly the length its length byte gives, RF (or 6, 6 when
// a date field asks for checksummed blocks), AF to EF, AT to ET, and about
// 3 s later the "is saved" line. While its backlog is above the threshold it
// holds the sender back with XOFF, and lets it go with XON once drained.
#pragma once

#include <string>

#include "sim/bbs/bbs_options.h"
#include "sim/bbs/bbs_port.h"

namespace sim {

class BbsYappReceiver {
 public:
  BbsYappReceiver(const BbsOptions& options, BbsPort& port, std::string name);
  void Start();
  // Takes the frames it can from the front of `in`; an incomplete frame stays.
  void Process(std::string& in);

 private:
  enum class State { kWaitSI, kWaitHeader, kData, kWaitET, kDone };

  void EnterState(State next);
  // One frame or one dropped byte from the front of `in`; false while the
  // frame there is incomplete.
  bool Step(std::string& in);
  bool OnHeader(const std::string& body);
  void OnBlock(std::string_view bytes, bool sum_ok);
  void OnEndOfFile();
  // CAN 6 "Abort" CR, then `why` (a text, may be empty) and the prompt.
  void Abort(const std::string& why = {});
  void End(double delay, std::string message, bool aborted = false);
  void AddBacklog(std::size_t bytes);
  void Drain();

  const BbsOptions& o_;
  BbsPort& port_;
  EngineTimers timers_;
  std::string name_;
  State state_ = State::kWaitSI;
  bool checksums_ = false;
  std::string data_;
  std::string saved_message_;
  double data_start_ = 0;
  int timeout_timer_ = 0;
  double backlog_ = 0;
  bool held_ = false;  // XOFF sent, XON not yet
  int drain_timer_ = 0;
};

}  // namespace sim
