// Tunes as square waves through ALSA's default PCM device.
#include <alsa/asoundlib.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/sound.h"

namespace core {
namespace {

constexpr unsigned kRate = 22050;
constexpr std::int16_t kLevel = 6000;

// ALSA reports what it cannot find on stderr; a machine without a sound card
// simply has silent tunes.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

std::vector<std::int16_t> Render(const std::vector<Tone>& tune) {
  std::vector<std::int16_t> samples;
  for (const Tone& t : tune) {
    const auto on = static_cast<std::size_t>(std::lround(t.sound_seconds * kRate));
    const auto off = static_cast<std::size_t>(std::lround(t.rest_seconds * kRate));
    for (std::size_t i = 0; i < on; ++i) {
      const double phase = t.frequency > 0 ? std::fmod(i * t.frequency / kRate, 1.0) : 1.0;
      samples.push_back(t.frequency > 0 ? (phase < 0.5 ? kLevel : -kLevel) : 0);
    }
    samples.insert(samples.end(), off, 0);
  }
  return samples;
}

class AlsaSound final : public SoundOutput {
 public:
  AlsaSound() { snd_lib_error_set_handler(Quiet); }

  void Play(const std::vector<Tone>& tune) override {
    const auto samples = Render(tune);
    if (samples.empty()) return;
    snd_pcm_t* pcm = nullptr;
    // Opened without blocking, so a device another program holds fails at
    // once instead of waiting for it.
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return;
    if (snd_pcm_nonblock(pcm, 0) == 0 &&
        snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1,
                           100000) == 0) {
      std::size_t done = 0;
      for (int failures = 0; done < samples.size() && failures < 3;) {
        const snd_pcm_sframes_t n =
            snd_pcm_writei(pcm, samples.data() + done, samples.size() - done);
        if (n > 0) {
          done += static_cast<std::size_t>(n);
        } else if (++failures, n < 0 && snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) {
          break;
        }
      }
      if (done == samples.size()) snd_pcm_drain(pcm);
    }
    snd_pcm_close(pcm);
  }
};

}  // namespace

std::unique_ptr<SoundOutput> MakeAlsaSound() {
  return std::make_unique<AlsaSound>();
}

}  // namespace core
