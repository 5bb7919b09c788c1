// The TNC link: the one channel to the TNC, with the operations every other
// module uses to talk to it, the TNC command files and the way back from
// transparent mode.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "core/byte_channel.h"
#include "core/clock.h"
#include "core/port_settings.h"
#include "core/settings.h"

namespace core {

// Kept in the working directory while the TNC is in transparent mode, so
// that a run which was killed then is known at the next start.
inline constexpr const char* kTransparentMark = "SKYDRIFT.TRN";

class TncLink {
 public:
  TncLink(Settings& settings, Clock& clock, ChannelFactory factory);
  ~TncLink();
  TncLink(const TncLink&) = delete;
  TncLink& operator=(const TncLink&) = delete;

  // Closes the channel if open and opens it from settings lines 1 to 12;
  // sets ComOpenFailed and, after a good open, sends the start-up file,
  // unless the transparent mark is there: the TNC may then still be
  // transparent, so TransparentOn is 1, nothing is sent, and
  // left_transparent() says so until the TNC is out of transparent mode.
  void OpenTncPort();
  bool left_transparent() const { return left_transparent_; }
  void CloseTncPort();
  bool is_open() const { return channel_ != nullptr; }
  // Why the last open failed (empty after a good one).
  const std::string& open_error() const { return open_error_; }

  // The text and one carriage return. False when the write failed.
  bool SendLine(std::string_view text);
  // The bytes exactly, handed to the channel at most TB (line 8) bytes at a
  // time. False when the port is closed or a write failed or timed out.
  bool SendText(std::string_view bytes);
  // Received bytes wait in a buffer of RB (line 7) bytes; it is topped up from
  // the channel only while it has room, so what does not fit stays with the
  // system and no byte is dropped. A channel that reports a failure is
  // closed (is_open() turns false); what it delivered before still waits here.
  bool RxPending();
  // The oldest received byte as a one-character string; empty when none waits.
  std::string ReadChar();
  // Puts bytes already read back in front of those waiting, for the next
  // reader: what a transfer read past its end belongs to the terminal.
  void PutBack(std::string_view bytes);

  // A transfer left in the middle: what the far end still had on its way
  // (the rest of a file) is dropped, up to and including the answer CA (6 5)
  // to our cancel, up to a line of text that is a BBS's prompt (ending in
  // ">") or a "***" report, which is kept, or until kDropQuietSeconds pass
  // with nothing received. Lines typed meanwhile do not end it: the BBS
  // answers them only after the transfer, so their answers come after it.
  void DropTransferRest();
  // A new transfer reads everything itself.
  void StopDropping() { dropping_ = false; }
  bool dropping() const { return dropping_; }
  static constexpr double kDropQuietSeconds = 10;

  // See ByteChannel::Paced() and CanTakeMore().
  bool Paced() const { return channel_ && channel_->Paced(); }
  bool CanTakeMore() { return !channel_ || channel_->CanTakeMore(); }
  bool TncInProgram() const { return channel_ && channel_->TncInProgram(); }

  // SKYDRIFT.<line 17> when line 13 is "INI"; SKYDRIFT.END when line 14 is
  // "END". Each item goes out as a line, 0.2 s apart, then 1 s more. A
  // missing file, or a closed port, sends nothing and waits not at all; a
  // failed write ends the file there.
  void SendStartupFile();
  void SendClosingFile();
  // Nothing at all has come from the TNC for `seconds` after the start-up
  // file went out, or, in a folder whose settings this run made (a new user,
  // no start-up file), after the port opened: it is off, or on another port.
  // Told once; anything received, or another open, ends the watch. A TNC
  // inside the program is always there.
  enum class Silence { kNone, kStartupUnanswered, kNothingSinceOpen };
  Silence TakeSilence(double seconds);
  // Out of transparent mode into command mode: 2 s quiet, three Ctrl-C
  // 0.25 s apart, 2 s quiet; TransparentOn becomes 0. The mark goes only when
  // all three went out: a port that failed took nothing to the TNC, which may
  // still be transparent at the next start. False when a write failed.
  bool EscapeTransparent();
  // EscapeTransparent, then "conv".
  void ReturnToConverse();

  int ComOpenFailed = 0;
  int TransparentOn = 0;

 private:
  // True when at least one line went out.
  bool SendCommandFile(const std::string& name);
  void Fill();
  // The channel goes; a device of its that ran during pauses stops.
  void DropChannel();
  // The mark is made once TransparentOn, which the engines set directly,
  // turns 1; only the escape takes it away.
  void FollowTransparent();
  void ClearMark();
  // Drops from the front of the receive buffer what DropTransferRest drops.
  void DropWaiting();

  Settings& settings_;
  Clock& clock_;
  ChannelFactory factory_;
  std::unique_ptr<ByteChannel> channel_;
  std::deque<char> rx_;
  std::size_t rx_capacity_ = 8192;
  std::size_t tx_chunk_ = 4096;
  std::string open_error_;
  double silent_since_ = -1;  // when the watch began; -1: no watch
  bool startup_sent_ = false;  // it began with the start-up file
  int marked_ = 0;
  bool left_transparent_ = false;
  bool dropping_ = false;
  double drop_heard_at_ = 0;
  std::string drop_line_;  // the line being dropped, for the prompt
  bool drop_line_cut_ = false;  // its start is no longer there
  bool drop_after_ack_ = false;
};

// The channels of this machine: serial devices ("COM1:", "COM2:", a device
// path) and "host:port".
std::unique_ptr<ByteChannel> OpenSystemChannel(const PortSettings& port, std::string& error);

}  // namespace core
