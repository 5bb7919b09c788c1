// The BBS's side of a YAPP download (YD/YGET), as an FBB BBS does it: the
// "Ready to send" line and SI in one segment, SI again while no RR comes, the
// header with a blank-padded size and a date field, the data blocks at once
// after RF or from an offset after RE, EF, ET, and a refusal answered by CA.
#pragma once

#include <string>

#include "sim/bbs/bbs_options.h"
#include "sim/bbs/bbs_port.h"

namespace sim {

class BbsYappSender {
 public:
  // `date_field` is the header's date field, or empty for none.
  BbsYappSender(const BbsOptions& options, BbsPort& port, std::string name, std::string data,
                std::string date_field);
  void Start();
  // Takes the frames it can from the front of `in`; an incomplete frame stays.
  void Process(std::string& in);

 private:
  enum class State { kWaitRR, kWaitStart, kWaitAF, kWaitAT, kDone, kSilent };
  struct Reply;

  static bool TakeReply(std::string& in, Reply& out);
  void EnterState(State next);
  void OnSiTimer();
  void OnReply(const Reply& reply);
  void SendHeader();
  void SendData(std::size_t offset, bool checksums);
  void End(double delay, bool aborted = false);

  const BbsOptions& o_;
  BbsPort& port_;
  EngineTimers timers_;
  std::string name_;
  std::string data_;
  std::string date_;
  State state_ = State::kWaitRR;
  int si_sent_ = 0;
  int si_timer_ = 0;
  int timeout_timer_ = 0;
};

}  // namespace sim
