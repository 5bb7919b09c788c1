// The TNC's report that the link has ended, as it comes in the middle of a
// transfer: "*** DISCONNECTED" (its prompt perhaps after it) as the last
// thing that arrived, or "*** LINK RESET", after which the stream may have a
// gap, so a transfer ends on it as on a lost link. Data of a file may hold the same words, so the report
// counts only once nothing more has come after it for a moment, or, where no
// file data can hold it, when the TNC's report of a new link follows it: a
// TNC2 takes a station that calls again at once (a BBS restarted) within the
// same read, and the end of the old link must not be lost behind the new
// one. (The TNC inside refuses callers for a while after such a loss, so the
// quiet comes.)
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
  // What the watched buffer holds: the far end's short replies (an upload's
  // acknowledgements), or a file coming in, whose data may hold the TNC's
  // words anywhere, a saved session's "*** DISCONNECTED" and "*** CONNECTED
  // to" among them.
  enum class Carries { kReplies, kFile };
  // True once `rx` has ended with the report, unchanged, for kQuietSeconds,
  // or, for replies, holds "*** DISCONNECTED" with a "*** CONNECT" report
  // right after it. A file that comes in waits for the quiet: were a new
  // link's report enough there, such a file could never be fetched.
  bool Lost(std::string_view rx, double now, Carries carries = Carries::kReplies);
  // Once Lost: where in `rx` the TNC's reports begin. They and what follows
  // them (a new link's greeting) are the terminal's.
  std::size_t reports_at() const { return reports_at_; }

  static constexpr double kQuietSeconds = 1.0;

 private:
  std::size_t size_ = 0;
  double since_ = -1;
  std::size_t reports_at_ = 0;
};

}  // namespace yapp
