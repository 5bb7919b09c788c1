// The tunes of the sound cues: notes, frequencies and durations, and the
// pause that follows every cue.
#include "core/sound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/clock.h"
#include "support/fake_sound.h"

namespace {

// The A at 440 Hz taken down nine equal semitones: 440 / 2^(9/12) = 261.6256.
constexpr double kMiddleC = 261.6256;
constexpr double kEps = 1e-3;

struct Expected {
  double frequency;
  double length;  // of the whole note, in seconds
};

// The size check leaves only this helper when it fails, which keeps the loop from indexing past a
// shorter tune; the calling test goes on with its next tune.
void ExpectTune(const std::vector<core::Tone>& tune, const std::vector<Expected>& notes) {
  ASSERT_EQ(tune.size(), notes.size());
  for (std::size_t i = 0; i < notes.size(); ++i) {
    EXPECT_NEAR(tune[i].frequency, notes[i].frequency, kEps) << "note " << i;
    // A note sounds for seven eighths of its length and is silent for the rest: 0.5 s gives 0.4375
    // s of sound and 0.0625 s of rest. Frequency 0 marks a pause, which is silent for its whole
    // length.
    const double sounding = notes[i].frequency > 0 ? notes[i].length * 7 / 8 : 0;
    EXPECT_NEAR(tune[i].sound_seconds, sounding, 1e-9) << "note " << i;
    EXPECT_NEAR(tune[i].rest_seconds, notes[i].length - sounding, 1e-9) << "note " << i;
  }
}

TEST(SoundTest, CueTunesAtTempo120InOctave3) {
  // At 120 quarter notes a minute a whole note lasts 2 s, so a note of length n lasts 2 / n: 0.25
  // s for an eighth, 0.0625 s for a 32nd.
  const double eighth = 0.25, l24 = 2.0 / 24, l32 = 2.0 / 32;
  ExpectTune(core::CueTune("C"),
             {{kMiddleC, eighth}, {kMiddleC, l24}, {kMiddleC, eighth}, {kMiddleC, l24}});
  ExpectTune(core::CueTune("c"),
             {{kMiddleC, eighth}, {kMiddleC, l24}, {kMiddleC, eighth}, {kMiddleC, l24}});
  ExpectTune(core::CueTune("D"), {{kMiddleC, eighth}, {kMiddleC, l24}, {kMiddleC, l24}});
  ExpectTune(core::CueTune("ControlG"), {{261.6256, l32},
                                         {293.6648, l32},
                                         {329.6276, l32},
                                         {349.2282, l32},
                                         {391.9954, l32},
                                         {440.0000, l32},
                                         {493.8833, l32},
                                         {523.2511, l32}});
  EXPECT_TRUE(core::CueTune("X").empty());
  EXPECT_TRUE(core::CueTune("").empty());
}

// Each text starts afresh with quarter notes in octave 3, the octave of middle C, so "O0C" lies
// three octaves lower: 261.6256 / 8 = 32.7032. A rejected L or O leaves the former setting in
// force.
TEST(SoundTest, ParserTable) {
  struct Case {
    const char* text;
    std::vector<Expected> notes;
  } cases[] = {
      {"C", {{kMiddleC, 0.5}}},                             // a quarter by default
      {"o2 l2 a", {{220.0, 1.0}}},                          // case does not matter
      {"L16A#B-", {{466.1638, 0.125}, {466.1638, 0.125}}},  // sharp and flat
      {"O4C+C8P4", {{554.3653, 0.5}, {523.2511, 0.25}, {0, 0.5}}},
      {"L0 O9 L65 XYZ 12 C", {{kMiddleC, 0.5}}},  // out of range and unknown: skipped
      {"O6B", {{3951.0664, 0.5}}},
      {"O0C", {{32.7032, 0.5}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    // ExpectTune reports only the note's index, so the trace adds which text failed.
    SCOPED_TRACE(c.text);
    ExpectTune(core::ParseTune(c.text), c.notes);
  }
}

using Tunes = std::vector<std::vector<core::Tone>>;

TEST(SoundTest, EveryCueEndsWithATenthPauseAfterItsTune) {
  core::VirtualClock clock(100);
  auto log = std::make_shared<testing_support::SoundLog>();
  testing_support::RecordingSound out(log, clock);
  core::SoundCue(out, clock, "c");
  EXPECT_EQ(log->tunes, Tunes{core::CueTune("C")});
  EXPECT_DOUBLE_EQ(log->at[0], 100);
  // Only the pause moves the virtual clock; the tune's own length of about 0.67 s does not.
  EXPECT_NEAR(clock.Now(), 100.1, 1e-9);
  core::SoundCue(out, clock, "CONTROLG");
  EXPECT_EQ(log->tunes, (Tunes{core::CueTune("C"), core::CueTune("CONTROLG")}));
  core::SoundCue(out, clock, "bell");  // no tune, the pause stays
  EXPECT_EQ(log->tunes.size(), 2u);
  // Three cues make three pauses of 0.1 s, the one without a tune included.
  EXPECT_NEAR(clock.Now(), 100.3, 1e-9);
}

}  // namespace
