// A log of both directions of the serial line: one text line per burst (a
// burst ends at CR LF, after a pause, or when the other side speaks), with the
// time of day it began, ">" for what the terminal sent to the TNC and "<" for
// what the TNC sent back. Bytes outside printable ASCII are written as \r, \n
// or \xHH, and a backslash as \\.
//
//   08:00:01.250 > mycall\r
//   08:00:01.252 < mycall\r\n
//   08:00:01.260 < MYCALL N0SKY\r\n
//   08:00:01.275 < cmd:
//
// Frames on the air, where the TNC is inside the program, come between them
// in a line each, "=>" for one sent and "<=" for one heard, in the monitor's
// form with the information field escaped in the same way:
//
//   08:00:02.010 => N0SKY>N0BBS <C>
//   08:00:02.415 <= N0BBS>N0SKY <I R0 S0>: [FBB-7.00-AB1FHMRX$]\r
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace sim {

class Transcript {
 public:
  explicit Transcript(std::FILE* out) : out_(out) {}
  ~Transcript() { Flush(0, true); }
  Transcript(const Transcript&) = delete;
  Transcript& operator=(const Transcript&) = delete;

  // Bytes that crossed the line at clock value `t`.
  void Add(bool to_tnc, std::string_view bytes, double t);
  // A frame sent (or heard) at clock value `t`, described as `text`; the
  // burst waiting is written first.
  void Frame(bool sent, std::string_view text, double t);
  // Ends the burst waiting once it has been quiet long enough by `t` (or at
  // once with `all`).
  void Flush(double t, bool all = false);
  // When Flush next has work; negative when nothing waits.
  double NextFlush() const;

  static std::string Escape(std::string_view bytes);
  static std::string Stamp(double t);

 private:
  std::FILE* out_;
  bool to_tnc_ = false;
  std::string pending_;
  double first_ = 0;
  double last_ = 0;
};

// Opens the transcript `path` for writing from its start. It holds what the
// password responder answers, so a file is made (or kept) readable by the
// user alone; a device (a terminal, /dev/null) is left as it is. Null, with
// the reason in `error`, when it cannot be opened or made private.
std::FILE* OpenTranscript(const std::string& path, std::string& error);

}  // namespace sim
