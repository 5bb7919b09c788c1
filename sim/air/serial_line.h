// The serial line between the terminal and the TNC: 10 bits a byte at the
// baud rate, each direction on its own. Bytes the terminal writes reach the
// TNC one by one at the time their last bit is in; the TNC's bytes wait at the
// terminal's end until the terminal reads them.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "sim/air/station.h"

namespace sim {

class SerialLine {
 public:
  SerialLine(Scheduler& scheduler, double baud);
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;
  ~SerialLine();

  double byte_time() const { return byte_time_; }
  // Where the terminal's bytes go, each at its arrival time.
  void SetTncInput(std::function<void(char)> sink) { to_tnc_ = std::move(sink); }

  // The terminal writes at the scheduler's present time.
  void FromTerminal(std::string_view bytes);
  // The TNC sends at the scheduler's present time.
  void FromTnc(std::string_view bytes);

  // Up to `max` bytes that have arrived at the terminal's end by `now`.
  std::size_t TakeForTerminal(double now, char* out, std::size_t max);
  // When the next byte for the terminal arrives; negative when none is on the way.
  double NextForTerminal() const;

 private:
  struct Burst {
    double first;  // arrival of bytes[0]; bytes[i] arrives byte_time later each
    std::string bytes;
  };
  void DeliverToTnc();

  Scheduler& scheduler_;
  double byte_time_;
  std::function<void(char)> to_tnc_;
  std::string to_tnc_queue_;
  double to_tnc_next_ = 0;  // arrival of to_tnc_queue_[0]
  int to_tnc_timer_ = 0;
  std::deque<Burst> to_terminal_;
  double to_terminal_free_ = 0;  // when the line to the terminal is next idle
};

}  // namespace sim
