// The wait for the other side's answer to our CN. It may still be sending
// what it had on its way; a side that has been silent for kQuietSeconds will
// not answer, and none is waited for beyond the time-out.
#pragma once

#include <cstddef>

namespace yapp {

class CancelWait {
 public:
  static constexpr double kQuietSeconds = 10;

  // Our CN is out at `now`, with `buffered` bytes in the receive buffer.
  void Begin(double now, std::size_t buffered) {
    since_ = heard_ = now;
    left_ = buffered;
  }
  // Before a tick's work: more in the buffer than the last tick left is news
  // from the other side.
  void Note(double now, std::size_t buffered) {
    if (buffered != left_) heard_ = now;
  }
  // After the tick's work, `buffered` bytes left: whether to stop waiting.
  bool GivenUp(double now, std::size_t buffered, double timeout) {
    left_ = buffered;
    return now - heard_ > kQuietSeconds || now - since_ > timeout;
  }

 private:
  double since_ = 0;
  double heard_ = 0;
  std::size_t left_ = 0;
};

}  // namespace yapp
