/*
 * Turns tune text into a list of timed tones and plays the tune of a cue. CueTune picks the
 * notation for a kind and ParseTune converts it, carrying note length and octave from one command
 * to the next. SoundCue hands the result to a SoundOutput, whose Play blocks until the tune ends,
 * and then pauses on the clock.
 */
#include "core/sound.h"

#include <cctype>
#include <cmath>

#include "core/app.h"
#include "core/clock.h"
#include "core/text.h"

namespace core {
namespace {

constexpr double kWholeNoteSeconds = 2.0;  // tempo 120: a quarter note lasts half a second
constexpr double kSounding = 7.0 / 8.0;
constexpr double kConcertA = 440.0;  // the A of octave 3, nine semitones above middle C

// Semitones above C of the letters A to G.
constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};

// The number at `text[i]` (digits only), advancing `i`; -1 when none.
int ReadNumber(std::string_view text, std::size_t& i) {
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
  int n = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    // Digits past this bound are consumed but no longer added, so n never exceeds 9999 and a long
    // run of digits cannot overflow.
    if (n < 1000) n = n * 10 + (text[i] - '0');
    ++i;
  }
  return n;
}

// The length must be at least 1, which ParseTune checks. Length 4 gives 0.5 s: 0.4375 s of sound
// and 0.0625 s of silence.
Tone Note(double frequency, int length) {
  const double seconds = kWholeNoteSeconds / length;
  if (frequency <= 0) return {0, 0, seconds};
  return {frequency, seconds * kSounding, seconds * (1 - kSounding)};
}

}  // namespace

std::vector<Tone> ParseTune(std::string_view text) {
  std::vector<Tone> tune;
  int length = 4;
  int octave = 3;
  for (std::size_t i = 0; i < text.size();) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i++])));
    if (c == 'L') {
      const int n = ReadNumber(text, i);
      if (n >= 1 && n <= 64) length = n;
    } else if (c == 'O') {
      const int n = ReadNumber(text, i);
      if (n >= 0 && n <= 6) octave = n;
    } else if (c == 'P') {
      const int n = ReadNumber(text, i);
      tune.push_back(Note(0, n >= 1 && n <= 64 ? n : length));
    } else if (c >= 'A' && c <= 'G') {
      int semitone = kSemitone[c - 'A'];
      // The accidental must be read before the length, as in "C#8". C- becomes -1 and B# becomes
      // 12, which the formula below carries into the neighbouring octave.
      if (i < text.size() && (text[i] == '#' || text[i] == '+')) {
        ++semitone;
        ++i;
      } else if (i < text.size() && text[i] == '-') {
        --semitone;
        ++i;
      }
      const int n = ReadNumber(text, i);
      // C of octave 3 gives 440 * 2^(-9/12), about 261.6 Hz.
      const double frequency = kConcertA * std::pow(2.0, octave - 3 + (semitone - 9) / 12.0);
      tune.push_back(Note(frequency, n >= 1 && n <= 64 ? n : length));
    }
  }
  return tune;
}

std::vector<Tone> CueTune(std::string_view kind) {
  const std::string k = ToUpper(kind);
  const std::string octave3 = "O3";
  std::string tune;
  if (k == "C") {
    for (int i = 0; i < 2; ++i) tune += "L8" + octave3 + "C" + "L24" + octave3 + "C";
  } else if (k == "D") {
    tune = "L8" + octave3 + "C" + "L24" + octave3 + "C" + "L24" + octave3 + "C";
  } else if (k == "CONTROLG") {
    tune = "L32" + octave3 + "CDEFGAB" + "O4" + "C";
  }
  return ParseTune(tune);
}

void SoundCue(SoundOutput& out, Clock& clock, std::string_view kind) {
  const auto tune = CueTune(kind);
  if (!tune.empty()) out.Play(tune);
  TenthPause(clock);
}

void SoundCue(App& app, std::string_view kind) {
  // The screen shows what came before the cue while the tune blocks.
  if (!CueTune(kind).empty()) app.ui.Flush();
  // Stands in when the program has no sound output, so the pause still happens.
  NoSound none;
  SoundCue(app.sound ? *app.sound : none, app.clock, kind);
}

}  // namespace core
