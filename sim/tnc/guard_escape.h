// The way out of transparent mode: at least the guard time of silence, three
// command characters (Ctrl-C) each within the guard time of the one before,
// and the guard time of silence again. Anything else, a Ctrl-C inside data
// included, is data. Candidate Ctrl-Cs are held back until it is clear which
// they are.
#pragma once

#include <limits>
#include <string>

namespace sim {

class GuardEscape {
 public:
  static constexpr char kCommandChar = 3;

  explicit GuardEscape(double guard = 1.0) : guard_(guard) {}

  // Any byte from the terminal, in any mode, at time `t`.
  void Note(double t) { last_ = t; }
  // A byte in transparent mode at `t`: returns what passes as data now (held
  // Ctrl-Cs let go first). Call Decide() first when DecisionDue(t).
  std::string Feed(char c, double t);
  // When held Ctrl-Cs wait for the closing silence to end; negative if none.
  double DecisionTime() const { return held_ > 0 ? last_ + guard_ : -1; }
  bool DecisionDue(double t) const { return held_ > 0 && t >= last_ + guard_; }
  // After the closing silence: true for the escape; otherwise the held
  // Ctrl-Cs are data, put in `release`.
  bool Decide(std::string& release);
  // Held bytes are forgotten (leaving transparent mode another way).
  void Drop() { held_ = 0; }

 private:
  double guard_;
  double last_ = -std::numeric_limits<double>::infinity();
  int held_ = 0;
};

}  // namespace sim
