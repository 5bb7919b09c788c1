// A sound output for tests: it records each tune it is given, and when, in
// place of playing it.
#pragma once

#include <memory>
#include <vector>

#include "core/clock.h"
#include "core/sound.h"

namespace testing_support {

struct SoundLog {
  std::vector<std::vector<core::Tone>> tunes;
  std::vector<double> at;  // the clock when each began
};

class RecordingSound final : public core::SoundOutput {
 public:
  RecordingSound(std::shared_ptr<SoundLog> log, const core::Clock& clock)
      : log_(std::move(log)), clock_(clock) {}
  void Play(const std::vector<core::Tone>& tune) override {
    log_->tunes.push_back(tune);
    log_->at.push_back(clock_.Now());
  }

 private:
  std::shared_ptr<SoundLog> log_;
  const core::Clock& clock_;
};

}  // namespace testing_support
