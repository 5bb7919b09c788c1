// One direction of a connection on the air. Data goes out in frames of up to
// paclen bytes; a frame reaches the far end whole once it has been sent, and
// every repeater on the path sends it once more.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "sim/air/station.h"

namespace sim {

struct RadioSettings {
  double rate = 240;          // bytes a second on the air
  int paclen = 128;           // data bytes in one frame
  double frame_delay = 0.05;  // key-up and frame overhead, seconds a frame
};

class AirPipe {
 public:
  // `deliver` gets each frame's data; `on_end` runs when the end queued by
  // EndAfterPending() arrives. `transmissions` is 1 plus the repeaters.
  AirPipe(Scheduler& scheduler, const RadioSettings& radio, int transmissions,
          std::function<void(std::string_view)> deliver, std::function<void()> on_end);
  ~AirPipe();
  AirPipe(const AirPipe&) = delete;
  AirPipe& operator=(const AirPipe&) = delete;

  void Send(std::string_view bytes);
  // A disconnect frame queued behind the data.
  void EndAfterPending();
  // Everything queued or on the way is lost; nothing more is delivered.
  void Clear();
  std::size_t Unsent() const { return queue_.size() + frame_.size(); }
  // The time one frame of `bytes` takes end to end.
  double FrameTime(std::size_t bytes) const;

 private:
  void StartFrame();
  void FrameArrived();

  Scheduler& scheduler_;
  RadioSettings radio_;
  int transmissions_;
  std::function<void(std::string_view)> deliver_;
  std::function<void()> on_end_;
  std::string queue_;
  std::string frame_;  // the frame on the air
  bool busy_ = false;
  bool end_queued_ = false;
  bool closed_ = false;
  int timer_ = 0;
};

}  // namespace sim
