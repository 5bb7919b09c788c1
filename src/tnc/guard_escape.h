// The TNC2 way out of transparent mode: a pause of at least the guard time,
// three Ctrl-C each within the guard time of the one before, and the guard
// time of silence again. Every other byte, a Ctrl-C among data included, is
// data. Ctrl-Cs that may be the escape are held until it is clear which they
// are, so nothing of the data is lost or reordered.
#pragma once

#include <limits>
#include <string>

namespace tnc {

class GuardEscape {
 public:
  explicit GuardEscape(double guard = 1.0) : guard_(guard) {}

  // A byte in transparent mode at time `t`: returns what is data now.
  std::string Feed(char c, double t);
  // Any byte from the terminal outside transparent mode, for the leading pause.
  void Note(double t) { last_ = t; }
  // When the held Ctrl-Cs must be judged; infinity when none are held.
  double DecisionTime() const {
    return held_ > 0 ? last_ + guard_ : std::numeric_limits<double>::infinity();
  }
  // At or after DecisionTime(): true when the three Ctrl-Cs were the escape;
  // otherwise they were data and come back in `data`.
  bool Decide(std::string& data);
  void Reset() { held_ = 0; }

 private:
  double guard_;
  double last_ = -std::numeric_limits<double>::infinity();
  int held_ = 0;
};

}  // namespace tnc
