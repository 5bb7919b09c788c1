// The TNC's report that the link has ended, as it comes in the middle of a
// transfer: "*** DISCONNECTED" (its prompt perhaps after it) as the last
// thing that arrived, or "*** LINK RESET", after which the stream may have a
// gap, so a transfer ends on it as on a lost link. Data of a file may hold the same words, so the report
// counts only once nothing more has come after it for a moment.
#pragma once

#include <cstddef>
#include <string_view>

namespace yapp {

// What a transfer shows when its link is gone.
inline constexpr const char* kMsgLinkLost = " Link lost (*** DISCONNECTED) / Collegamento perso";

// `rx` ends with either report, line ends and a "cmd:" prompt after it allowed.
bool EndsWithDisconnectReport(std::string_view rx);

// One engine's watch over its receive buffer; each transfer starts a new one.
class LinkLossWatch {
 public:
  // True once `rx` has ended with the report, unchanged, for kQuietSeconds.
  bool Lost(std::string_view rx, double now);

  static constexpr double kQuietSeconds = 1.0;

 private:
  std::size_t size_ = 0;
  double since_ = -1;
};

}  // namespace yapp
