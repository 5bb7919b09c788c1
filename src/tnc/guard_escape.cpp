/*
 * Counts Ctrl-Cs that may form the escape and gives them back as data once a later byte or the
 * clock rules it out.
 */
#include "tnc/guard_escape.h"

#include "core/control_chars.h"

namespace tnc {

std::string GuardEscape::Feed(char c, double t) {
  const bool after_pause = t - last_ >= guard_;
  last_ = t;
  std::string data;
  if (held_ > 0) {
    if (c == core::kCtrlC && !after_pause && held_ < 3) {
      ++held_;
      return data;
    }
    // A fourth quick Ctrl-C lands here too: three are released and it follows them as data.
    data.assign(static_cast<std::size_t>(held_), core::kCtrlC);
    held_ = 0;
  }
  if (c == core::kCtrlC && after_pause) {
    held_ = 1;
    return data;
  }
  data += c;
  return data;
}

bool GuardEscape::Decide(std::string& data) {
  data.clear();
  const bool escape = held_ == 3;
  if (!escape) data.assign(static_cast<std::size_t>(held_), core::kCtrlC);
  held_ = 0;
  return escape;
}

}  // namespace tnc
