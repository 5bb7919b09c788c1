// The YAPP receiver: one file from a BBS or another station, one state step
// per tick of the transfer window's D2YappRxTimer. Plain "Yapp" waits for the
// sender's SI; the FBB modes "YD" and "YGET" send the command line, resume a
// partly received file or refuse one already complete, and wait for the BBS
// prompt afterwards.
//
// States keep their numbers; every change goes through EnterState. The
// engine does no I/O of its own: the link, the clock and the window's fields
// come in through Link, core::Clock and TransferView.
#pragma once

#include <cstdint>
#include <string>

#include "core/clock.h"
#include "core/settings.h"
#include "core/yapp_shared.h"
#include "yapp/cancel_wait.h"
#include "yapp/link.h"
#include "yapp/link_loss.h"
#include "yapp/reception.h"
#include "yapp/rx_buffer.h"
#include "yapp/transfer_view.h"

namespace yapp {

// RxState values.
inline constexpr double kRxStart = 1;
inline constexpr double kRxSendCommand = 2;
inline constexpr double kRxWaitSendInit = 3;
inline constexpr double kRxWaitSendInitPlain = 3.5;
inline constexpr double kRxSendReady = 4;
inline constexpr double kRxWaitHeader = 5;
inline constexpr double kRxWaitHeaderLength = 6;
inline constexpr double kRxTakeHeaderLength = 7;
inline constexpr double kRxWaitHeaderFields = 8;
inline constexpr double kRxCutHeaderName = 9;
inline constexpr double kRxWaitHeaderSize = 10;
inline constexpr double kRxReadHeaderSize = 11;
inline constexpr double kRxAnswerHeader = 12;
inline constexpr double kRxOpenRecordFile = 13;
inline constexpr double kRxWaitBlock = 14;
inline constexpr double kRxTakeBlockStart = 15;
inline constexpr double kRxWaitBlockData = 16;
inline constexpr double kRxBlockArrived = 17;
inline constexpr double kRxStoreBlock = 18;
inline constexpr double kRxCloseRecordFile = 19;
inline constexpr double kRxWaitEndOfFile = 20;
inline constexpr double kRxTakeEndOfFile = 21;
inline constexpr double kRxSendEndOfFileAck = 22;
inline constexpr double kRxWaitEndOfTransmission = 23;
inline constexpr double kRxTakeEndOfTransmission = 24;
inline constexpr double kRxSendEndOfTransmissionAck = 25;
inline constexpr double kRxFinish = 26;
// Our CN is out (a refusal, a quit, a local file that failed): what the
// sender still had on its way is dropped until its answer CA.
inline constexpr double kRxAwaitCancelAnswer = 90;
// A block whose checksum is wrong: a moment for the TNC to report a lost link
// (whose words may have filled the block), then CN.
inline constexpr double kRxBadBlock = 91;
inline constexpr double kRxEnd = 99;

// YappVariant values.
inline constexpr int kPlainYapp = 1;
inline constexpr int kFbbYapp = 2;

struct ReceiveRequest {
  int YappVariant = kPlainYapp;
  std::string CommandLine;  // "YD name" or "YGET name"; unused in plain mode
  std::string LocalName;
  int StayOnEnd = 0;
};

class Receiver {
 public:
  Receiver(Link& link, core::Clock& clock, TransferView& view, const core::Settings& settings,
           const core::YappFrames& frames, core::TransferFigures& figures);

  // Starts at state 1 (the terminal's timer is stopped, D2YappRxTimer
  // started). Without a local name nothing starts: the status line says so
  // and the result is false.
  bool Start(const ReceiveRequest& request);
  // One tick: the step of the current state (in the data phase the next ones
  // too, while complete blocks wait), then the bytes waiting at the link into
  // RxBuffer, up to its bound.
  void ReceiverTick();
  // The window's Quit once the FBB command is out or while the sender is
  // sending: CN goes out and the receiver runs on until its answer, dropping
  // what is still on its way, then ends as Quit does and closes the window.
  // False (nothing done) when there is no transfer to cancel, a cancel is
  // already waiting, or the port has gone.
  bool Cancel();
  // The sender may still have bytes of the transfer on their way.
  bool PeerSending() const;
  // Abandons the transfer (the window's Quit): what was written so far stays
  // on disk, a resumed file is not joined.
  void Quit();

  double RxState() const { return state_; }
  bool running() const { return running_; }
  const RxBuffer& rx_buffer() const { return rx_; }

  // Each second: the time column follows the clock while the data moves.
  void RefreshTimes();

  // State 99's two procedures.
  void RebuildFile();
  void EndTransfer();

 private:
  // False when the step ends the tick at once.
  bool Step();
  void EnterState(double next);
  void Status(std::string_view text) { view_.D2MsgLAB(text); }
  bool TimedOut() const;
  long Now() const { return clock_.WholeSeconds(); }
  // A time-out or other failure: the message, state 99 on the next tick.
  bool Fail(std::string_view message, bool beep);
  bool AnswerTheHeader();
  // Enters kRxAwaitCancelAnswer once our CN is out; ends the tick.
  bool AwaitCancelAnswer();
  // Sends CN with `reason`, then awaits its answer.
  bool SendCancel(std::string_view reason);
  // A local file that failed: the message, CN to the sender, its answer.
  bool FailLocalFile(std::string_view message);
  bool StoreTheBlock();
  // The data phase is over: the time column as it ended.
  void ShowEndTime();

  Link& link_;
  core::Clock& clock_;
  TransferView& view_;
  const core::Settings& settings_;
  const core::YappFrames& f_;
  core::TransferFigures& x_;
  RxBuffer rx_;
  RecordFile record_;
  ReceiveRequest request_;
  double state_ = kRxEnd;
  LinkLossWatch link_watch_;
  bool running_ = false;
  long state_time_ = 0;  // StateTime
  double ef_seen_at_ = -1;
  double bad_block_at_ = 0;
  long timeout_ = 180;  // YappTimeout
  // This run asked for a resume, so "resume.tmp" is its own to join.
  bool own_resume_ = false;
  // Bytes of the last block while no EF has confirmed the data.
  std::int64_t unconfirmed_ = 0;
  // The message of the failure that ended this run; empty while none did.
  std::string failure_;
  // What is left in RxBuffer at the end is the BBS's text (its prompt, its
  // refusal) and goes on to the terminal; otherwise it is dropped.
  bool hand_back_ = false;
  // What waited for the terminal when an FBB transfer began.
  std::string for_terminal_;
  // The BBS's "***" line while the command waits for its SI.
  std::string bbs_line_;
  // The wait for CA, and the data bytes of a block begun before it.
  CancelWait cancel_wait_;
  std::int64_t cancel_skip_ = 0;
  // The cancel is the user's Quit: no join, and the window goes at the end.
  bool quitting_ = false;
  // The data phase has begun and the time column follows it.
  bool timing_ = false;
};

}  // namespace yapp
