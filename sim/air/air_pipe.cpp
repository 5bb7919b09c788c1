/*
 * Carries bytes one way as a chain of timed frames, one on the air at a time. Sending only adds to
 * a queue; a frame takes up to paclen bytes from its front, and its timer hands them over and
 * starts the next. An empty frame stands for the disconnect, so it goes out only when the queue is
 * empty.
 */
#include "sim/air/air_pipe.h"

#include <algorithm>

namespace sim {

AirPipe::AirPipe(Scheduler& scheduler, const RadioSettings& radio, int transmissions,
                 std::function<void(std::string_view)> deliver, std::function<void()> on_end)
    : scheduler_(scheduler),
      radio_(radio),
      transmissions_(std::max(transmissions, 1)),
      deliver_(std::move(deliver)),
      on_end_(std::move(on_end)) {
  if (radio_.rate <= 0) radio_.rate = 1;
  if (radio_.paclen <= 0) radio_.paclen = 1;
}

AirPipe::~AirPipe() {
  if (timer_) scheduler_.Cancel(timer_);
}

double AirPipe::FrameTime(std::size_t bytes) const {
  return transmissions_ * (radio_.frame_delay + static_cast<double>(bytes) / radio_.rate);
}

void AirPipe::Send(std::string_view bytes) {
  if (closed_ || end_queued_ || bytes.empty()) return;
  queue_ += bytes;
  if (!busy_) StartFrame();
}

void AirPipe::EndAfterPending() {
  if (closed_ || end_queued_) return;
  end_queued_ = true;
  if (!busy_) StartFrame();
}

void AirPipe::Clear() {
  closed_ = true;
  queue_.clear();
  frame_.clear();
  if (timer_) scheduler_.Cancel(timer_);
  timer_ = 0;
  busy_ = false;
}

void AirPipe::StartFrame() {
  if (queue_.empty() && !end_queued_) return;
  const std::size_t n = std::min(queue_.size(), static_cast<std::size_t>(radio_.paclen));
  frame_ = queue_.substr(0, n);
  queue_.erase(0, n);
  busy_ = true;
  // With the default radio, 128 bytes take 0.05 + 128/240, about 0.58 s, for each transmission.
  timer_ = scheduler_.After(FrameTime(n), [this] { FrameArrived(); });
}

void AirPipe::FrameArrived() {
  timer_ = 0;
  busy_ = false;
  const std::string frame = std::move(frame_);
  frame_.clear();
  if (!frame.empty()) {
    deliver_(frame);  // may Clear() this pipe
    // deliver_ may also have called Send(), which starts a frame itself; a second start would
    // overwrite frame_ and timer_.
    if (!closed_ && !busy_) StartFrame();
    return;
  }
  // An empty frame is the disconnect, sent once the data has gone.
  closed_ = true;
  on_end_();
}

}  // namespace sim
