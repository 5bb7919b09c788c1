/*
 * Paces bytes between terminal and TNC at the line's speed, each direction on its own. Bytes for
 * the TNC are pushed one at a time by a timer. Bytes for the terminal wait as bursts stamped with
 * their first arrival time, and the reader takes whatever is due when it asks.
 */
#include "sim/air/serial_line.h"

#include <algorithm>
#include <cmath>

namespace sim {

SerialLine::SerialLine(Scheduler& scheduler, double baud)
    : scheduler_(scheduler), byte_time_(10.0 / (baud > 0 ? baud : 9600)) {}

SerialLine::~SerialLine() {
  if (to_tnc_timer_) scheduler_.Cancel(to_tnc_timer_);
}

void SerialLine::FromTerminal(std::string_view bytes) {
  if (bytes.empty()) return;
  if (to_tnc_queue_.empty()) to_tnc_next_ = scheduler_.now() + byte_time_;
  to_tnc_queue_ += bytes;
  if (!to_tnc_timer_)
    to_tnc_timer_ = scheduler_.After(to_tnc_next_ - scheduler_.now(), [this] { DeliverToTnc(); });
}

void SerialLine::DeliverToTnc() {
  to_tnc_timer_ = 0;
  if (to_tnc_queue_.empty()) return;
  const char c = to_tnc_queue_.front();
  to_tnc_queue_.erase(0, 1);
  if (!to_tnc_queue_.empty()) {
    // Counting from the last due time, not from now, keeps delays from adding up.
    to_tnc_next_ += byte_time_;
    to_tnc_timer_ = scheduler_.After(to_tnc_next_ - scheduler_.now(), [this] { DeliverToTnc(); });
  }
  if (to_tnc_) to_tnc_(c);
}

void SerialLine::FromTnc(std::string_view bytes) {
  if (bytes.empty()) return;
  // A new burst starts only when the line has finished the ones before it.
  const double start = std::max(scheduler_.now(), to_terminal_free_);
  to_terminal_.push_back({start + byte_time_, std::string(bytes)});
  to_terminal_free_ = start + byte_time_ * static_cast<double>(bytes.size());
}

std::size_t SerialLine::TakeForTerminal(double now, char* out, std::size_t max) {
  std::size_t n = 0;
  while (n < max && !to_terminal_.empty()) {
    Burst& b = to_terminal_.front();
    if (b.first > now) break;
    // A hair of slack so that a byte due exactly now is not held back by rounding.
    const double due = std::floor((now - b.first) / byte_time_ + 1e-9) + 1;
    // With 1 ms a byte and a first byte due at 2.000 s, a read at 2.0025 s finds three bytes due;
    // the burst's next one is then due at 2.003 s.
    const std::size_t ready = std::min({b.bytes.size(), static_cast<std::size_t>(due), max - n});
    std::copy_n(b.bytes.data(), ready, out + n);
    n += ready;
    if (ready == b.bytes.size()) {
      to_terminal_.pop_front();
    } else {
      b.bytes.erase(0, ready);
      b.first += byte_time_ * static_cast<double>(ready);
      break;
    }
  }
  return n;
}

double SerialLine::NextForTerminal() const {
  return to_terminal_.empty() ? -1 : to_terminal_.front().first;
}

}  // namespace sim
