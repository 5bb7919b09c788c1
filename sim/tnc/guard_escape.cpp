/*
 * Splits transparent-mode input into data and held Ctrl-Cs: Feed keeps back up to three, and
 * Decide rules on them after the closing silence.
 */
#include "sim/tnc/guard_escape.h"

namespace sim {

std::string GuardEscape::Feed(char c, double t) {
  const double gap = t - last_;
  last_ = t;
  std::string out;
  if (held_ > 0) {
    if (c == kCommandChar && gap < guard_ && held_ < 3) {
      ++held_;
      return out;
    }
    // Another byte, a late Ctrl-C or a fourth one ends the candidate; the held ones go out first,
    // which keeps the order.
    out.assign(static_cast<std::size_t>(held_), kCommandChar);
    held_ = 0;
  }
  if (c == kCommandChar && gap >= guard_) {
    held_ = 1;
    return out;
  }
  out += c;
  return out;
}

bool GuardEscape::Decide(std::string& release) {
  release.clear();
  if (held_ == 0) return false;
  const bool escape = held_ == 3;
  if (!escape) release.assign(static_cast<std::size_t>(held_), kCommandChar);
  held_ = 0;
  return escape;
}

}  // namespace sim
