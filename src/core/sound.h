// Sound cues: the short tunes that mark a connection, a disconnection and a
// bell from the other station. Tunes are written in music macro notation and
// played as square waves; beeps are the terminal's bell (ui::Application::Beep).
#pragma once

#include <memory>
#include <string_view>
#include <vector>

namespace core {

class Clock;
struct App;

// One note of a tune: it sounds for `sound_seconds` at `frequency` Hz, then
// is silent for `rest_seconds`. A frequency of 0 is a rest.
struct Tone {
  double frequency = 0;
  double sound_seconds = 0;
  double rest_seconds = 0;
  bool operator==(const Tone&) const = default;
};

// Parses music macro notation at tempo 120 (a whole note lasts 2 seconds),
// every note sounding 7/8 of its length: "Ln" sets the note length to 1/n of
// a whole note (1 to 64; 4 at the start), "On" the octave (0 to 6; 3 at the
// start, the octave from middle C, about 262 Hz), "A" to "G" play a note of
// the equal-tempered scale (A of octave 3 = 440 Hz), "P" is a rest; "#" or
// "+" after a note raises it a semitone, "-" lowers it, and a number after a
// note or "P" gives it a length of its own. Blanks, unknown letters and
// numbers out of range are skipped; case does not matter.
std::vector<Tone> ParseTune(std::string_view text);

// The tune of a cue kind ("C", "D", "CONTROLG", compared in upper case);
// empty for any other kind.
std::vector<Tone> CueTune(std::string_view kind);

// Where tunes go. Play returns when the tune has ended.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  virtual void Play(const std::vector<Tone>& tune) = 0;
};

// Plays nothing and returns at once.
class NoSound final : public SoundOutput {
 public:
  void Play(const std::vector<Tone>&) override {}
};

// Square waves through ALSA's default PCM device. When there is no device or
// ALSA refuses, tunes are silent and return at once; ALSA's own messages are
// kept off stderr.
std::unique_ptr<SoundOutput> MakeAlsaSound();

// Plays the tune of `kind` on `out`, then pauses 0.1 second on the clock;
// any other kind only pauses.
void SoundCue(SoundOutput& out, Clock& clock, std::string_view kind);
// The same on the program's sound output and clock; the screen is brought up
// to date before a tune blocks.
void SoundCue(App& app, std::string_view kind);

}  // namespace core
