// The YAPP sender: one local file to the other side, in plain YAPP or after
// the FBB upload commands YU and YPUT. One state step per tick of
// D2YappTxTimer; the blocking pauses of the protocol are pauses of the clock.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "core/clock.h"
#include "core/yapp_shared.h"
#include "yapp/cancel_wait.h"
#include "yapp/link.h"
#include "yapp/link_loss.h"
#include "yapp/rx_buffer.h"
#include "yapp/transfer_view.h"

namespace yapp {

// TxState values.
inline constexpr double kTxStart = 1;
inline constexpr double kTxAwaitTransEcho = 1.05;
inline constexpr double kTxSendCommand = 1.07;
inline constexpr double kTxAwaitQuestion = 1.1;
inline constexpr double kTxAwaitReady = 1.2;
inline constexpr double kTxSendInit = 2;
inline constexpr double kTxAwaitRR = 3;
inline constexpr double kTxSendHeader = 4;
inline constexpr double kTxAwaitRF = 5;
inline constexpr double kTxData = 6;
inline constexpr double kTxSendEF = 7;
inline constexpr double kTxAwaitAF = 8;
inline constexpr double kTxSendET = 9;
inline constexpr double kTxAwaitAT = 10;
// Quit: our CN is out (or waits for the BBS's question), and the BBS's
// answer CA is awaited.
inline constexpr double kTxAwaitCancelAnswer = 90;
inline constexpr double kTxEnd = 99;
inline constexpr double kTxIdle = 0;

inline constexpr int kYappBlock = 256;

class Sender {
 public:
  // The figures are the shared ones of the transfer in progress.
  Sender(Link& link, core::Clock& clock, TransferView& view, const core::YappFrames& frames,
         core::TransferFigures& figures)
      : link_(link), clock_(clock), view_(view), f_(frames), x_(figures) {}

  struct Request {
    std::string word;  // "YAPP", "YU" or "YPUT"
    std::string remote;
    std::string local;
    std::string description;  // FBB: the answer to the BBS's question
    double timeout = 180;     // YappTimeout
    // The pause after each data byte: the time the byte takes on the line
    // (none on a paced link, which takes a block whole).
    double byte_pause = 0;
    int StayOnEnd = 0;  // WAIT: the window stays at the end
    // FBB: the header carries the file's date, so the BBS offers YAPPC.
    bool yappc = false;
  };
  enum class Opened { kOk, kNoFile, kHeaderTooLong };
  // Opens the file (a missing one is refused) and sets the figures;
  // the first tick starts the exchange. Nothing is sent here.
  Opened Start(const Request& request);
  // One tick of D2YappTxTimer.
  void Tick();
  // The window's Quit once the upload command is out: the BBS is told with
  // CN (after the description it asks for, when it has not had it yet), and
  // the sender runs on until its answer, drops it, ends as Quit does and
  // closes the window. False (nothing done) when there is nothing to cancel,
  // a cancel is already waiting, or the port has gone.
  bool Cancel();
  bool cancelling() const { return tx_state_ == kTxAwaitCancelAnswer; }
  // Quit: stops at once.
  void Stop();
  // Once a second while the data moves and its acknowledgements are
  // awaited: the rate and the time column follow the clock.
  void RefreshTimes();

  double TxState() const { return tx_state_; }
  bool running() const { return tx_state_ != kTxIdle; }
  std::int64_t TxFileLength() const { return tx_file_length_; }
  bool fbb() const { return yapp_variant_ == 2; }
  // The other side answered the header with 6, 6: each block has its checksum.
  bool checksums() const { return checksums_; }

 private:
  void EnterState(double next);
  bool TimedOut() const;
  // A write, retried each second while the port stays open and it fails;
  // false (the transfer is then ending) after YappTimeout seconds of it.
  bool Write(std::string_view bytes);
  bool WriteLine(std::string_view text);
  void Fail(const char* status);
  // The BBS's "***" line: shown, the upload ends, the window stays.
  void Refused(std::string_view line);
  void Drain();

  void StepData();
  // One DT frame; false when the transfer had to end inside it.
  bool SendBlock(const std::string& block);
  // XOFF holds the data until XON; both may come at any time.
  void NoteFlow(char c);
  // False when no XON came within YappTimeout (the transfer is ending).
  bool AwaitXon();
  void ShowTxProgress();
  void Finish();
  void SendCancel();

  Link& link_;
  core::Clock& clock_;
  TransferView& view_;
  const core::YappFrames& f_;
  core::TransferFigures& x_;
  Request request_;
  double tx_state_ = kTxIdle;
  int yapp_variant_ = 1;
  RxBuffer rx_buffer_;
  LinkLossWatch link_watch_;
  std::ifstream file_;
  std::int64_t tx_file_length_ = 0;
  std::int64_t tx_position_ = 0;
  long state_time_ = 0;
  long rate_shown_at_ = -1;
  int tx_retry_ = 0;
  bool held_ = false;
  bool keep_window_ = false;
  bool checksums_ = false;
  std::string header_;
  // The wait for CA, and whether our CN is out yet.
  CancelWait cancel_wait_;
  bool cancel_sent_ = false;
  // What is left in RxBuffer at the end is the BBS's text after its answer
  // (a refusal, the prompt) and goes on to the terminal.
  bool hand_back_ = false;
  // The data phase has begun and the time column follows it.
  bool timing_ = false;
};

}  // namespace yapp
