#include "yapp/yapp_sender.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "core/control_chars.h"
#include "core/text.h"
#include "yapp/file_to_send.h"
#include "yapp/frames.h"
#include "yapp/transfer_times.h"

namespace yapp {

using core::kXoff;
using core::kXon;
namespace {

constexpr double kPollSeconds = 0.005;
constexpr double kSiInterval = 15;
constexpr int kSiResends = 6;
// Searches look only at the newest bytes, so a peer that talks without end
// cannot make the buffer grow without end.
constexpr std::size_t kMaxRxBuffer = 4096;

constexpr std::string_view kMsgCancelling =
    " QUIT: cancelling the transfer [CN] / QUIT: annullamento del trasferimento [CN]";
constexpr std::string_view kCancelQuit = "Cancelled by the user";

std::string Pair(std::int64_t a, std::int64_t b) {
  return Digits(a) + "/" + Digits(b);
}

std::int64_t Blocks(std::int64_t bytes) {
  return bytes / kYappBlock + (bytes % kYappBlock != 0 ? 1 : 0);
}

// The file's time of last change, for the header's date field.
std::time_t FileTime(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 ? st.st_mtime : 0;
}

}  // namespace

Sender::Opened Sender::Start(const Request& request) {
  request_ = request;
  if (!OpenFileToSend(request.local, file_, tx_file_length_)) return Opened::kNoFile;
  const auto plain_header = HeaderFrame(f_, request.remote, tx_file_length_);
  if (!plain_header) {
    file_.close();
    return Opened::kHeaderTooLong;
  }
  header_ = *plain_header;
  // A name too long for the date field goes with the header of old.
  if (request.yappc && request.word != "YAPP")
    if (const auto dated =
            DatedHeaderFrame(f_, request.remote, tx_file_length_, DosStamp(FileTime(request.local))))
      header_ = *dated;
  checksums_ = false;
  x_ = core::TransferFigures{};
  x_.BlockCount = Blocks(tx_file_length_);
  tx_position_ = 0;
  rate_shown_at_ = -1;
  yapp_variant_ = request.word == "YAPP" ? 1 : 2;
  rx_buffer_.Clear();
  link_watch_ = {};
  held_ = false;
  keep_window_ = false;
  hand_back_ = false;
  timing_ = false;
  EnterState(kTxStart);
  return Opened::kOk;
}

bool Sender::Cancel() {
  // The plain sender's peer hears of the file with its SI; the FBB BBS once
  // it has the command.
  const double first = fbb() ? kTxAwaitQuestion : kTxAwaitRR;
  if (!running() || tx_state_ < first || tx_state_ > kTxAwaitAT || !link_.is_open()) return false;
  file_.close();
  request_.StayOnEnd = 0;
  keep_window_ = false;
  view_.D2MsgLAB(kMsgCancelling);
  const bool asked = tx_state_ != kTxAwaitQuestion;
  EnterState(kTxAwaitCancelAnswer);
  cancel_sent_ = false;
  cancel_wait_.Begin(clock_.Now(), rx_buffer_.size());
  if (asked) SendCancel();
  return true;
}

void Sender::SendCancel() {
  WriteLine(CancelFrame(f_, kCancelQuit));
  cancel_sent_ = true;
}

void Sender::Stop() {
  file_.close();
  tx_state_ = kTxIdle;
}

void Sender::EnterState(double next) {
  tx_state_ = next;
  state_time_ = clock_.WholeSeconds();
}

bool Sender::TimedOut() const {
  return clock_.WholeSeconds() > state_time_ + static_cast<long>(request_.timeout);
}

bool Sender::Write(std::string_view bytes) {
  const double give_up = clock_.Now() + request_.timeout;
  while (!link_.SendText(bytes)) {
    if (!link_.is_open() || clock_.Now() >= give_up) {
      Fail(" ERROR writing to the TNC port / ERRORE scrivendo sulla porta del TNC");
      return false;
    }
    core::PauseSeconds(clock_, 1.0);
  }
  return true;
}

bool Sender::WriteLine(std::string_view text) {
  return Write(std::string(text) + '\r');
}

void Sender::Fail(const char* status) {
  view_.Beep();
  view_.D2MsgLAB(status);
  EnterState(kTxEnd);
}

void Sender::Refused(std::string_view line) {
  view_.Beep();
  view_.D2MsgLAB(BbsLine(line));
  keep_window_ = true;  // the BBS's words are the only news
  EnterState(kTxEnd);
}

void Sender::NoteFlow(char c) {
  if (c == kXoff) held_ = true;
  if (c == kXon) held_ = false;
}

void Sender::Drain() {
  // The BBS's answer to the upload command is taken a line at a time, so that
  // after a refusal what follows it (the prompt) is left for the terminal.
  const bool by_line =
      tx_state_ == kTxAwaitQuestion || (tx_state_ == kTxAwaitCancelAnswer && !cancel_sent_);
  while (link_.RxPending()) {
    const std::string c = link_.ReadChar();
    NoteFlow(c[0]);
    rx_buffer_.Append(c);
    if (by_line && c == "\r") break;
  }
  if (rx_buffer_.size() > kMaxRxBuffer) rx_buffer_.CutFront(rx_buffer_.size() - kMaxRxBuffer);
}

void Sender::Tick() {
  if (!running()) return;
  const double state = tx_state_;
  if (state != kTxStart && state != kTxEnd && link_watch_.Lost(rx_buffer_.view(), clock_.Now())) {
    // The TNC's reports, and a new link's text after them, are the terminal's.
    rx_buffer_.CutFront(link_watch_.reports_at());
    hand_back_ = true;
    view_.LinkLost();
    return Fail(kMsgLinkLost);
  }
  if (state == kTxStart) {
    view_.DisableStartButtons();
    view_.D2MsgLAB("Setting TNC Transparent Mode / TNC in modo trasparente");
    EnterTransparentMode(link_, clock_);
    EnterState(fbb() ? kTxAwaitTransEcho : kTxSendInit);
  } else if (state == kTxAwaitTransEcho) {
    if (rx_buffer_.Contains("trans")) {
      rx_buffer_.Clear();
      EnterState(kTxSendCommand);
    }
  } else if (state == kTxSendCommand) {
    if (!WriteLine(request_.word + " " + request_.remote)) return;
    core::PauseSeconds(clock_, 1.0);
    EnterState(kTxAwaitQuestion);
  } else if (state == kTxAwaitQuestion) {
    // A "***" line instead of the question is a refusal (a name the BBS
    // has already): the description would reach its command line.
    if (const std::size_t stars = rx_buffer_.Find("***")) {
      const std::string_view line = rx_buffer_.view().substr(stars - 1);
      if (const auto end = line.find('\r'); end != std::string_view::npos)
        return Refused(line.substr(0, end));
    } else if (rx_buffer_.Contains(":")) {
      if (!WriteLine(request_.description)) return;
      core::PauseSeconds(clock_, 1.0);
      EnterState(kTxAwaitReady);
    }
  } else if (state == kTxAwaitReady) {
    if (rx_buffer_.Contains("\r")) {
      rx_buffer_.Clear();
      EnterState(kTxSendInit);
    }
  } else if (state == kTxSendInit) {
    view_.D2MsgLAB("Sending Init [SI] / Invio Pronto a Trasmettere [SI]");
    if (!WriteLine(f_.YappSI)) return;
    core::TenthPause(clock_);
    EnterState(kTxAwaitRR);
    view_.D2MsgLAB(" Waiting for Receiving Ready [RR] / In attesa di Pronto a Ricevere [RR]");
    // The FBB BBS answers at once; a plain peer may need the SI again.
    tx_retry_ = fbb() ? kSiResends : 0;
  } else if (state == kTxAwaitRR) {
    if (tx_retry_ < kSiResends) {
      if (clock_.WholeSeconds() > state_time_ + kSiInterval) {
        ++tx_retry_;
        view_.Beep();
        if (!WriteLine(f_.YappSI)) return;
        state_time_ = clock_.WholeSeconds();
      }
    } else if (TimedOut()) {
      return Fail(
          " TimeOut on waiting for Receiving Ready [RR] / TimeOut su Rx Pronto a Ricevere [RR]");
    }
    if (rx_buffer_.Contains(f_.YappRR)) EnterState(kTxSendHeader);
  } else if (state == kTxSendHeader) {
    view_.D2MsgLAB(" Sending File Header [HD] / Invio Testata del File [HD]");
    // The old header's length byte counts two bytes more than name and size
    // with their zeros; the two CRs make up the difference in either mode,
    // and a real FBB BBS waits for them before it answers. The dated header
    // counts exactly, and the BBS passes over the CRs after it.
    if (!WriteLine(header_)) return;
    if (!WriteLine("")) return;
    core::TenthPause(clock_);
    EnterState(kTxAwaitRF);
    view_.D2MsgLAB(" Waiting for Receiving File [RF] / In attesa del Pronto a Rx File [RF]");
  } else if (state == kTxAwaitRF) {
    if (TimedOut())
      return Fail(" TimeOut on Rx Receiving File [RF] / TimeOut su Rx Pronto a Rx File [RF]");
    // 6, 6 asks for YAPPC; it is honoured in any mode.
    checksums_ = rx_buffer_.Contains(f_.YappRFChecksum);
    if (checksums_ || rx_buffer_.Contains(f_.YappRF)) {
      view_.D2MsgLAB(" Sending Data [DT] / Invio Dati [DT]");
      x_.XferStart = clock_.WholeSeconds();
      x_.RateStart = clock_.Now();
      timing_ = true;
      ShowTimes(view_, x_);
      EnterState(kTxData);
    }
  } else if (state == kTxData) {
    StepData();
    if (tx_state_ == kTxEnd) return;
  } else if (state == kTxSendEF) {
    view_.D2MsgLAB("Sending End Of File [EF] / Invio Fine File [EF]");
    if (held_ && !AwaitXon()) return;
    if (!Write(f_.YappEF)) return;
    core::TenthPause(clock_);
    EnterState(kTxAwaitAF);
    view_.D2MsgLAB(" Waiting Rx Ack EOF [AF] / In attesa Ack Rx Fine File [AF]");
  } else if (state == kTxAwaitAF) {
    if (TimedOut()) return Fail(" TimeOut Rx Ack EOF [AF] / TimeOut Rx Ack Fine File [AF]");
    RefreshTimes();
    if (rx_buffer_.Contains(f_.YappAF)) EnterState(kTxSendET);
  } else if (state == kTxSendET) {
    view_.D2MsgLAB("Sending End Of Tx [ET] / Invio Fine Tx [ET]");
    if (!Write(f_.YappET)) return;
    core::TenthPause(clock_);
    EnterState(kTxAwaitAT);
    view_.D2MsgLAB(" Waiting Rx Ack EOT [AT] / In attesa Rx Ack Fine Tx [AT]");
  } else if (state == kTxAwaitAT) {
    if (TimedOut()) return Fail(" TimeOut Rx Ack EOT [AT] / TimeOut Rx Ack Fine Tx [AT]");
    if (rx_buffer_.Contains(f_.YappAT)) {
      view_.D2MsgLAB(" Transfer: NORMAL END / Trasferimento: FINE normale");
      EnterState(kTxEnd);
    }
  } else if (state == kTxAwaitCancelAnswer) {
    const double now = clock_.Now();
    cancel_wait_.Note(now, rx_buffer_.size());
    if (!cancel_sent_) {
      // Quit before the BBS asked for the description: a refusal ends it
      // all; otherwise the BBS gets its answer, then the cancel.
      if (rx_buffer_.Contains("***")) {
        hand_back_ = rx_buffer_.view().ends_with('\r');
        if (hand_back_) EnterState(kTxEnd);
      } else if (rx_buffer_.Contains(":")) {
        if (!WriteLine(request_.description)) return;
        rx_buffer_.Clear();
        SendCancel();
      }
    } else {
      std::int64_t skip = 0;
      if (SkipToCancelAnswer(rx_buffer_, f_, skip)) {
        hand_back_ = true;
        EnterState(kTxEnd);
      }
    }
    if (cancel_wait_.GivenUp(now, rx_buffer_.size(), request_.timeout) &&
        tx_state_ == kTxAwaitCancelAnswer) {
      rx_buffer_.Clear();
      EnterState(kTxEnd);
    }
  } else if (state == kTxEnd) {
    return Finish();
  }
  Drain();
}

void Sender::StepData() {
  // An XOFF that came during the pause after the last block holds this one.
  if (held_ && !AwaitXon()) return;
  // A TNC inside the program says when its window wants more: the next block
  // waits for that instead of a pause.
  if (link_.Paced() && !link_.CanTakeMore()) return;
  std::string block;
  const std::int64_t left = tx_file_length_ - tx_position_;
  if (left > 0) {
    block.resize(static_cast<std::size_t>(std::min<std::int64_t>(left, kYappBlock)));
    file_.read(block.data(), static_cast<std::streamsize>(block.size()));
    if (file_.gcount() != static_cast<std::streamsize>(block.size()))
      return Fail(" ERROR reading the file to send / ERRORE leggendo il file da inviare");
    tx_position_ += static_cast<std::int64_t>(block.size());
    x_.BytesDone += static_cast<std::int64_t>(block.size());
    ++x_.BlocksDone;
    ShowTxProgress();
    if (!SendBlock(block)) return;
  }
  // A full block leaves the end of the file for the next tick, so a length
  // that is a multiple of 256 goes to EF without an empty frame.
  if (block.size() < static_cast<std::size_t>(kYappBlock)) {
    file_.close();
    EnterState(kTxSendEF);
  }
}

bool Sender::SendBlock(const std::string& block) {
  const bool whole = block.size() == static_cast<std::size_t>(kYappBlock);
  if (!whole)
    for (int i = 0; i < 3; ++i) view_.Beep();
  const std::string start = f_.YappDT + static_cast<char>(whole ? 0 : block.size());
  if (link_.Paced()) {
    // The TNC inside the program takes the block whole and its window paces
    // the next: no byte waits for a line, and what comes meanwhile is left
    // for the end of the tick.
    std::string frame = start + block;
    if (checksums_) frame += static_cast<char>(Checksum(block));
    return Write(frame);
  }
  if (!Write(start)) return false;
  for (char byte : block) {
    if (!Write(std::string(1, byte))) return false;
    // Time for the byte to leave, so that an XOFF is seen before the next.
    if (request_.byte_pause > 0) clock_.Sleep(request_.byte_pause);
    while (link_.RxPending()) NoteFlow(link_.ReadChar()[0]);
    // The byte before the XOFF was taken by the port: it is not sent again.
    if (held_ && !AwaitXon()) return false;
  }
  if (checksums_ && !Write(std::string(1, static_cast<char>(Checksum(block))))) return false;
  core::PauseSeconds(clock_, 1.0);
  return true;
}

bool Sender::AwaitXon() {
  const double give_up = clock_.Now() + request_.timeout;
  for (;;) {
    while (link_.RxPending()) {
      NoteFlow(link_.ReadChar()[0]);
      if (!held_) return true;
    }
    if (clock_.Now() >= give_up || !link_.is_open()) {
      Fail(" TimeOut waiting for XON / TimeOut in attesa di XON");
      return false;
    }
    clock_.Sleep(kPollSeconds);
  }
}

void Sender::ShowTxProgress() {
  x_.BytesLeft = tx_file_length_ - x_.BytesDone;
  EstimateTimes(x_, clock_.Now(), tx_file_length_);
  view_.D2BytesShow(kRowDone, Pair(x_.BytesDone, x_.BlocksDone));
  view_.D2BytesShow(kRowToCome, Pair(x_.BytesLeft, x_.BlockCount - x_.BlocksDone));
  view_.D2BytesShow(kRowRate, RateText(x_.BytesPerSec));
  ShowTimes(view_, x_);
  const double share =
      static_cast<double>(x_.BytesDone) / (static_cast<double>(tx_file_length_) * 2) * 100;
  view_.D2WorkLa3(std::min(kBarWidth, static_cast<int>(std::floor(share)) + 1));
}

void Sender::RefreshTimes() {
  const long now = clock_.WholeSeconds();
  if (!running() || !timing_ || now == rate_shown_at_) return;
  rate_shown_at_ = now;
  x_.BytesPerSec = RateOf(x_.BytesDone, clock_.Now() - x_.RateStart);
  view_.D2BytesShow(kRowRate, RateText(x_.BytesPerSec));
  AdvanceTimes(x_, clock_.Now());
  ShowTimes(view_, x_);
}

void Sender::Finish() {
  file_.close();
  if (hand_back_) link_.PutBack(rx_buffer_.view());
  rx_buffer_.Clear();
  hand_back_ = false;
  if (timing_) {
    timing_ = false;
    FinishTimes(x_, clock_.Now());
    ShowTimes(view_, x_);
  } else {
    view_.D2TimeShow(kRowEndAt, core::TimeText(clock_.Now()));
  }
  if (link_.TransparentOn() == 1) link_.ReturnToConverse();
  tx_state_ = kTxIdle;
  view_.SetTimer(TransferTimer::kD2Timer, false);
  view_.SetTimer(TransferTimer::kD2YappTxTimer, false);
  view_.SetTimer(TransferTimer::kTermTimer, true);
  if (request_.StayOnEnd == 0 && !keep_window_) {
    view_.SetTimer(TransferTimer::kD2Orologio, false);
    view_.HideWindow();
  }
}

}  // namespace yapp
