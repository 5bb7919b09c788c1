#include "yapp/receiver.h"

#include <algorithm>
#include <cmath>

#include "core/text.h"
#include "core/yappc_setting.h"
#include "yapp/frames.h"
#include "yapp/transfer_times.h"

namespace yapp {
namespace {

// States are halves at the finest (3.5), so twice a state is a whole number
// a switch can take.
constexpr int Key(double state) {
  // For example 3 gives 6 and 3.5 gives 7, so the two waits for SI get labels of their own. A
  // state in quarters would fall on a neighbour's label.
  return static_cast<int>(state * 2);
}

// How long EF alone waits for a cancel that may follow it.
constexpr double kCancelGrace = 0.25;
// The columns of a row of the status line.
constexpr std::size_t kStatusWidth = 60;
// Longer than the link-loss watch waits for the TNC's report to settle.
constexpr double kBadBlockGrace = LinkLossWatch::kQuietSeconds + 0.5;

// The states of one data block.
bool InBlock(double state) {
  return state >= kRxWaitBlock && state <= kRxStoreBlock;
}

constexpr std::string_view kMsgBadSize =
    " Invalid file size in the header / Dimensione del file non valida nella testata";
constexpr std::string_view kCancelBadSize = "Invalid file size";
constexpr std::string_view kMsgOpenFailed =
    " ERROR opening the file for the data / ERRORE in apertura del file per i dati";
constexpr std::string_view kMsgWriteFailed =
    " ERROR writing the received data / ERRORE di scrittura dei dati ricevuti";
constexpr std::string_view kMsgCancelling =
    " QUIT: cancelling the transfer [CN] / QUIT: annullamento del trasferimento [CN]";
constexpr std::string_view kCancelQuit = "Cancelled by the user";
constexpr std::string_view kCancelLocalFile = "Local file error";
constexpr std::string_view kCancelBadChecksum = "Checksum error";
constexpr std::string_view kMsgRebuildFailed =
    " File rebuild FAILED, local file kept / Ricostruzione FILE FALLITA, file locale conservato";

}  // namespace

// Link, clock, view, settings, frames and figures are held by reference, so they must outlive the
// receiver.
Receiver::Receiver(Link& link, core::Clock& clock, TransferView& view,
                   const core::Settings& settings, const core::YappFrames& frames,
                   core::TransferFigures& figures)
    : link_(link), clock_(clock), view_(view), settings_(settings), f_(frames), x_(figures) {}

bool Receiver::Start(const ReceiveRequest& request) {
  if (request.LocalName.empty()) {
    view_.Beep();
    Status("Local File name required / MANCA il nome del file LOCALE");
    return false;
  }
  request_ = request;
  // Line 15 may hold anything; a time-out is whole seconds, at most a year.
  const double timeout = settings_.YappTimeout;
  timeout_ = timeout >= 0 ? static_cast<long>(std::floor(std::min(timeout, 3.2e7))) : 0;
  // What a transfer left behind must not be joined into this one.
  x_ = core::TransferFigures{};
  x_.ResumeAllowed = request.YappVariant == kPlainYapp ? "N" : "Y";
  own_resume_ = false;
  unconfirmed_ = 0;
  failure_.clear();
  hand_back_ = false;
  bbs_line_.clear();
  cancel_skip_ = 0;
  quitting_ = false;
  timing_ = false;
  // The BBS's answer comes after the command: what already waits (its prompt
  // after the last transfer) is the terminal's, shown when this one ends.
  for_terminal_.clear();
  if (request.YappVariant != kPlainYapp)
    while (link_.RxPending()) for_terminal_ += link_.ReadChar();
  record_.Close();
  link_watch_ = {};
  running_ = true;
  EnterState(kRxStart);
  view_.SetTimer(TransferTimer::kTermTimer, false);
  view_.SetTimer(TransferTimer::kD2YappRxTimer, true);
  return true;
}

void Receiver::EnterState(double next) {
  state_ = next;
}

// Whole seconds are compared and the limit itself still passes: with 180 s and a state_time_ of
// 1000, the time-out comes at 1181. The steps set state_time_, not EnterState, so several states
// can share one wait.
bool Receiver::TimedOut() const {
  return Now() > state_time_ + timeout_;
}

// Returns false so that a step can end its tick with the call. When the sender must be told too,
// SendCancel follows and replaces kRxEnd with the wait for CA, while failure_ stays set for
// RebuildFile.
bool Receiver::Fail(std::string_view message, bool beep) {
  if (beep) view_.Beep();
  Status(message);
  failure_ = message;
  EnterState(kRxEnd);
  return false;
}

void Receiver::ReceiverTick() {
  if (!running_) return;
  view_.SetTimer(TransferTimer::kD2YappTxTimer, false);
  // A link that ends leaves nothing to wait for; what has come is kept.
  if (state_ != kRxStart && state_ != kRxSendCommand && state_ != kRxEnd &&
      link_watch_.Lost(rx_.view(), clock_.Now(), LinkLossWatch::Carries::kFile)) {
    // The TNC's reports, and a new link's text after them, are the terminal's.
    for_terminal_ += rx_.view().substr(link_watch_.reports_at());
    rx_.Clear();
    view_.LinkLost();
    Fail(kMsgLinkLost, true);
    return;
  }
  const double before = state_;
  const std::size_t had = rx_.size();
  if (!StepWhileBlocksWait(state_, [this] { return Step(); }, InBlock)) return;
  const bool stuck = rx_.full() && rx_.size() == had && state_ == before;
  rx_.Drain(link_);
  // A state that cannot consume from a full buffer would wait with the port
  // unread until its time-out. Before plain YAPP's SI all is dropped anyway,
  // so the oldest half may go; the bad block's wait is short and its own.
  if (!stuck || state_ == kRxBadBlock) return;
  if (state_ == kRxWaitSendInitPlain)
    rx_.CutFront(rx_.size() - kRxBufferLimit / 2);
  else
    Fail(kMsgRxBufferFull, true);
}

bool Receiver::PeerSending() const {
  return running_ && ((state_ >= kRxSendReady && state_ <= kRxWaitEndOfTransmission) ||
                      state_ == kRxBadBlock || state_ == kRxAwaitCancelAnswer);
}

bool Receiver::Cancel() {
  // Once the command is out, the BBS offers the file (SI, again every 20 s)
  // until it is told otherwise; unless it has refused already.
  const bool offered = state_ == kRxWaitSendInit && bbs_line_.empty();
  const bool sending = PeerSending() && state_ != kRxAwaitCancelAnswer;
  if (!running_ || !(offered || sending) || !link_.is_open()) return false;
  // The data of a block already begun comes before any other frame.
  const bool in_block = state_ == kRxWaitBlockData || state_ == kRxBlockArrived ||
                        state_ == kRxStoreBlock;
  const std::int64_t skip = in_block ? static_cast<std::int64_t>(BlockBytes(x_)) : 0;
  record_.Close();
  x_ = core::TransferFigures{};
  timing_ = false;
  own_resume_ = false;
  quitting_ = true;
  request_.StayOnEnd = 0;
  Status(kMsgCancelling);
  SendCancel(kCancelQuit);
  cancel_skip_ = skip;
  return true;
}

void Receiver::Quit() {
  // While the BBS still sends, what follows is dropped up to its next text,
  // which the text set aside must not seem to be.
  if (!PeerSending()) link_.PutBack(for_terminal_);
  for_terminal_.clear();
  record_.Close();
  timing_ = false;
  if (running_) {
    x_ = core::TransferFigures{};
    own_resume_ = false;
  }
  running_ = false;
}

bool Receiver::Step() {
  const bool plain = request_.YappVariant == kPlainYapp;
  switch (Key(state_)) {
    case Key(kRxStart):
      view_.DisableStartButtons();
      Status("TNC in Transparent Mode / TNC in Modo Trasparente");
      EnterTransparentMode(link_, clock_);
      rx_.Clear();
      if (plain) {
        Status("Waiting for Send Init [SI] / In attesa del codice Inizio Invio [SI]");
        state_time_ = Now();
      }
      EnterState(plain ? kRxWaitSendInitPlain : kRxSendCommand);
      return true;

    case Key(kRxSendCommand):
      // What came while the TNC went transparent (its own words, or the
      // BBS's late ones) is no answer either; the terminal shows it after.
      rx_.Drain(link_);
      for_terminal_ += rx_.view();
      rx_.Clear();
      Status("");
      Status("Sending File Name to download / Invio del Nome del File da ricevere");
      link_.SendLine(request_.CommandLine);
      core::PauseSeconds(clock_, 1.0);
      state_time_ = Now();
      EnterState(kRxWaitSendInit);
      return true;

    case Key(kRxWaitSendInit):
      if (TimedOut()) {
        Status(" TimeOut on sending File name /TimeOut sull'invio del nome del File");
        EnterState(kRxEnd);
        EndTransfer();
        return false;
      }
      if (TakeSendInit(rx_, f_, false)) {
        EnterState(kRxSendReady);
        return true;
      }
      // The BBS's refusal is shown as soon as its line is in.
      if (bbs_line_.empty()) {
        if (const auto line = BbsErrorLine(rx_)) {
          bbs_line_ = line->substr(0, kStatusWidth);
          Status(bbs_line_);
        }
      }
      if (HasPrompt(rx_)) {
        // The BBS answered with its prompt: it has no such file. Its line
        // stays under the message; it and the prompt go on to the terminal.
        std::string message = " File to donwload NOT found / File da ricevere NON trovato";
        if (!bbs_line_.empty()) message += "\n" + bbs_line_;
        Status(message);
        hand_back_ = true;
        EnterState(kRxEnd);
        EndTransfer();
        return false;
      }
      return true;

    case Key(kRxWaitSendInitPlain):
      if (Now() > state_time_ + 3 * timeout_)
        return Fail(" TimeOut on waiting for Send Init [SI] / TimeOut in attesa codice [SI]",
                    false);
      if (TakeSendInit(rx_, f_, true)) EnterState(kRxSendReady);
      return true;

    case Key(kRxSendReady):
      link_.SendText(f_.YappRR);
      core::TenthPause(clock_);
      Status("Waiting for File Header / In Attesa della Testata del File");
      state_time_ = Now();
      EnterState(kRxWaitHeader);
      return true;

    // The header's states share the header's time-out.
    case Key(kRxWaitHeader):
    case Key(kRxWaitHeaderLength):
    case Key(kRxWaitHeaderFields):
    case Key(kRxWaitHeaderSize):
      if (TimedOut())
        return Fail(" TimeOut on receiving File Header / TimeOut su ricezione Testata del File",
                    false);
      if (state_ == kRxWaitHeader && TakeHeaderStart(rx_, f_, plain))
        EnterState(kRxWaitHeaderLength);
      else if (state_ == kRxWaitHeaderLength && !rx_.empty())
        EnterState(kRxTakeHeaderLength);
      else if (state_ == kRxWaitHeaderFields && HeaderFieldsArrived(rx_))
        EnterState(kRxCutHeaderName);
      else if (state_ == kRxWaitHeaderSize && rx_.Contains(std::string_view("\0", 1)))
        EnterState(kRxReadHeaderSize);
      return true;

    case Key(kRxTakeHeaderLength):
      rx_.CutFront(1);  // the length byte; the zeros delimit the fields
      EnterState(kRxWaitHeaderFields);
      return true;

    case Key(kRxCutHeaderName):
      CutHeaderName(rx_);  // the local name is used, not the sender's
      EnterState(kRxWaitHeaderSize);
      return true;

    case Key(kRxReadHeaderSize): {
      EnterState(kRxAnswerHeader);
      const std::string size_text = HeaderSizeText(rx_);
      const auto size = ParseSizeText(size_text);
      if (!size) {
        Fail(kMsgBadSize, true);
        return SendCancel(kCancelBadSize);
      }
      x_.FileSize = *size;
      x_.BlockCount = BlocksOf(x_.FileSize, 256);
      x_.BytesDone = 0;
      x_.BlocksDone = 0;
      view_.D2BytesShow(kRowSize, size_text + "/" + Digits(x_.BlockCount));
      return true;
    }

    case Key(kRxAnswerHeader):
      return AnswerTheHeader();

    case Key(kRxOpenRecordFile):
      Status("Opening Disk File for Recording Incoming Data Blocks");
      if (!record_.Open(x_.RecordFile)) return FailLocalFile(kMsgOpenFailed);
      BeginDataPhase(x_, clock_.Now());
      timing_ = true;
      ShowTimes(view_, x_);
      state_time_ = Now();
      Status("Decoding Incoming Data Blocks / Decodifica blocchi di dati in arrivo");
      // An empty file has no block: EF follows the answer directly.
      EnterState(x_.ExpectedBytes == 0 ? kRxCloseRecordFile : kRxWaitBlock);
      return true;

    case Key(kRxWaitBlock):
      if (TimedOut()) return Fail(" ERROR receiving data blocks / ERRORE sui dati ricevuti", true);
      if (BlockStartArrived(rx_, f_)) EnterState(kRxTakeBlockStart);
      return true;

    case Key(kRxTakeBlockStart):
      x_.BlockLength = TakeBlockStart(rx_, f_);
      state_time_ = Now();
      EnterState(kRxWaitBlockData);
      return true;

    case Key(kRxWaitBlockData):
      if (TimedOut())
        return Fail(" TimeOut on receiving data blocks / TimeOut sulla ricezione dei dati", false);
      if (rx_.size() >= BlockBytes(x_)) EnterState(kRxBlockArrived);
      return true;

    case Key(kRxBlockArrived):
      if (!rx_.empty()) EnterState(kRxStoreBlock);
      return true;

    case Key(kRxStoreBlock):
      return StoreTheBlock();

    case Key(kRxCloseRecordFile):
      // Until EF comes, the last block may hold what the TNC said about a
      // lost link rather than the file's last bytes.
      unconfirmed_ = x_.ExpectedBytes > 0 ? x_.BlockLength : 0;
      if (!record_.Close()) return FailLocalFile(kMsgWriteFailed);
      state_time_ = Now();
      ef_seen_at_ = -1;
      EnterState(kRxWaitEndOfFile);
      return true;

    case Key(kRxWaitEndOfFile):
      Status(" Waiting for receiving EOF [EF] / In attesa del codice di Fine File");
      if (TimedOut())
        return Fail(" TimeOut on receiving EOF [EF] / TimeOut su Rx del codice di Fine File [EF]",
                    true);
      switch (LookForEndOfFile(rx_, f_)) {
        case EndOfFile::kNotYet:
          break;
        case EndOfFile::kCancelMayFollow:
          // A cancel sent right behind EF may still be on the line.
          if (ef_seen_at_ < 0) ef_seen_at_ = clock_.Now();
          if (clock_.Now() - ef_seen_at_ < kCancelGrace) break;
          [[fallthrough]];
        case EndOfFile::kArrived:
          EnterState(kRxTakeEndOfFile);
      }
      return true;

    case Key(kRxTakeEndOfFile):
      unconfirmed_ = 0;
      x_.SenderCancelled = TakeEndOfFile(rx_, f_) ? 1 : 0;
      Status(" Received EOF [EF] / Ricevuto il codice di Fine File [EF]");
      EnterState(kRxSendEndOfFileAck);
      return true;

    case Key(kRxSendEndOfFileAck):
      EnterState(kRxWaitEndOfTransmission);
      if (x_.SenderCancelled) return false;
      Status(" Sending Acknowledge EOF [AF] / Invio codice di Ricevuto Fine File [AF]");
      link_.SendLine(f_.YappAF);
      state_time_ = Now();
      return true;

    case Key(kRxWaitEndOfTransmission):
      if (x_.SenderCancelled) {
        EnterState(kRxTakeEndOfTransmission);
        return false;
      }
      Status(" Waiting for receiving EOT [ET] / In attesa del codice di Fine Tx [ET]");
      if (TimedOut())
        return Fail(" TimeOut on receiving EOT [ET] / TimeOut su Rx Fine Tx [ET]", true);
      if (rx_.Contains(f_.YappET)) EnterState(kRxTakeEndOfTransmission);
      return true;

    case Key(kRxTakeEndOfTransmission):
      CutEndOfTransmission(rx_, f_);
      Status(" Received EOT [ET] / Ricevuto il codice di Fine Tx [ET]");
      EnterState(kRxSendEndOfTransmissionAck);
      return true;

    case Key(kRxSendEndOfTransmissionAck):
      EnterState(kRxFinish);
      if (x_.SenderCancelled) return false;
      Status(" Sending Acknowledge EOT [AT] / Invio codice di Ricevuto Fine Tx [AT]");
      link_.SendLine(f_.YappAT);
      state_time_ = Now();
      return true;

    case Key(kRxFinish):
      if (plain) {
        Status(" Transfer: NORMAL END / Trasferimento: FINE  senza errori");
        ShowEndTime();
        hand_back_ = true;
        EndTransfer();
        return false;
      }
      Status(" Waiting for MB Prompt / In attesa del Prompt del MB");
      if (TimedOut())
        return Fail(" TimeOut on Waiting for MB Prompt / TimeOut aspettando il Prompt del MB",
                    true);
      if (HasPrompt(rx_)) {
        Status(" Transfer: NORMAL END / Tasferimento: FINE senza errori");
        ShowEndTime();
        hand_back_ = true;  // the prompt is the terminal's
        EnterState(kRxEnd);
      }
      return true;

    case Key(kRxBadBlock):
      if (clock_.Now() - bad_block_at_ < kBadBlockGrace) return true;
      Fail(kMsgBadChecksum, true);
      return SendCancel(kCancelBadChecksum);

    case Key(kRxAwaitCancelAnswer): {
      const double now = clock_.Now();
      cancel_wait_.Note(now, rx_.size());
      if (SkipToCancelAnswer(rx_, f_, cancel_skip_)) {
        hand_back_ = true;  // what follows CA is text again
        EnterState(kRxEnd);
        return true;
      }
      if (cancel_wait_.GivenUp(now, rx_.size(), static_cast<double>(timeout_))) {
        rx_.Clear();
        EnterState(kRxEnd);
      }
      return true;
    }

    case Key(kRxEnd):
      if (!quitting_) RebuildFile();
      EndTransfer();
      return false;
  }
  return true;
}

// AnswerHeader sends the reply and sets the record file and sizes; this method turns its result
// into the next state. For the two refusals the CN is already out, so AwaitCancelAnswer is called
// and not SendCancel, which would send a second one.
bool Receiver::AnswerTheHeader() {
  Status(" Sending Ready to Receive File [RF] / Invio Pronto a Ricevere [RF]");
  const bool plain = x_.ResumeAllowed != "Y";
  // YAPPC is asked for in the FBB modes only; plain YAPP stays as it is.
  const bool checksums = !plain && core::YappcOn(settings_);
  switch (AnswerHeader(link_, f_, x_, request_.LocalName, checksums)) {
    case HeaderAnswer::kWholeFile:
      if (!plain) core::NextSecondPause(clock_);
      break;
    case HeaderAnswer::kAlreadyReceived:
      Status(" File already received / File GIA' ricevuto");
      core::NextSecondPause(clock_);
      return AwaitCancelAnswer();
    case HeaderAnswer::kLargerOnDisk:
      Status(" A more large File still on disk / Esiste un File PIU' ampio");
      core::NextSecondPause(clock_);
      return AwaitCancelAnswer();
    case HeaderAnswer::kResume:
      own_resume_ = true;
      core::NextSecondPause(clock_);
      view_.D2BytesShow(kRowResume, Digits(x_.ResumeOffset) + "/" + Digits(x_.ResumeOffset / 256));
      break;
  }
  EnterState(kRxOpenRecordFile);
  return true;
}

bool Receiver::StoreTheBlock() {
  const StoredBlock block = StoreBlock(rx_, x_, record_, clock_.Now());
  // A damaged block is not stored: what came before it stays for a resume.
  if (!block.checksum_ok) {
    bad_block_at_ = clock_.Now();
    EnterState(kRxBadBlock);
    return true;
  }
  if (block.more_to_come) {
    // English unless line 16 says Italian, as the start window reads it: an
    // older file's "NOT" must not leave the value without its label.
    view_.D2BytesDes(kRowBlockLength, settings_[16] == "ITA" ? "Lungh. Blocco" : "Block Length");
    view_.D2BytesShow(kRowSize, Digits(x_.FileSize) + "/" + Digits(x_.BlockCount));
    view_.D2BytesShow(kRowBlockLength, Digits(x_.BlockLength));
  }
  if (!block.written) return FailLocalFile(kMsgWriteFailed);
  view_.D2BytesShow(kRowDone, Digits(x_.BytesDone) + "/" + Digits(x_.BlocksDone));
  view_.D2BytesShow(kRowToCome, Digits(x_.BytesLeft) + "/" + Digits(x_.BlockCount - x_.BlocksDone));
  view_.D2BytesShow(kRowRate, RateText(x_.BytesPerSec));
  ShowTimes(view_, x_);
  if (const auto width = BarWidth(x_.BytesDone, x_.FileSize, 50)) view_.D2WorkLa3(*width);
  EnterState(x_.BytesDone == x_.ExpectedBytes ? kRxCloseRecordFile : kRxWaitBlock);
  return true;
}

bool Receiver::AwaitCancelAnswer() {
  cancel_wait_.Begin(clock_.Now(), rx_.size());
  EnterState(kRxAwaitCancelAnswer);
  return false;
}

// The count of block bytes to skip is cleared because the steps that call this are not waiting for
// the rest of a block; Cancel, which may be, sets it again afterwards.
bool Receiver::SendCancel(std::string_view reason) {
  link_.SendLine(CancelFrame(f_, reason));
  cancel_skip_ = 0;
  return AwaitCancelAnswer();
}

bool Receiver::FailLocalFile(std::string_view message) {
  Fail(record_.Reason(message), true);
  return SendCancel(kCancelLocalFile);
}

void Receiver::ShowEndTime() {
  if (!timing_) return;
  timing_ = false;
  FinishTimes(x_, clock_.Now());
  ShowTimes(view_, x_);
}

void Receiver::RefreshTimes() {
  if (!running_ || !timing_) return;
  AdvanceTimes(x_, clock_.Now());
  ShowTimes(view_, x_);
}

void Receiver::RebuildFile() {
  record_.Close();
  if (!failure_.empty()) DropUnconfirmedTail(x_.RecordFile, unconfirmed_);
  unconfirmed_ = 0;
  const bool ours = own_resume_;
  own_resume_ = false;
  if (ours && NeedsRebuild(x_)) {
    Status(" File rebuilding");
    std::string why;
    const bool joined = JoinResumedFile(x_, request_.LocalName, &why);
    // After a failure what arrived is joined (or the file kept), and the
    // failure stays the last word.
    if (!failure_.empty())
      Status(failure_);
    else if (joined)
      Status(" File rebuild OK - NORMAL END / Ricostruzione FILE OK - FINE OK");
    else
      Status(std::string(kMsgRebuildFailed) + (why.empty() ? "" : " (" + why + ")"));
  }
  x_.Resuming = 0;
}

void Receiver::EndTransfer() {
  ShowEndTime();
  // Received binary never reaches the terminal; the BBS's text after a
  // clean end does.
  if (hand_back_) for_terminal_ += rx_.view();
  link_.PutBack(for_terminal_);
  for_terminal_.clear();
  rx_.Clear();
  hand_back_ = false;
  view_.SetTimer(TransferTimer::kD2Timer, false);
  view_.SetTimer(TransferTimer::kD2YappRxTimer, false);
  if (link_.TransparentOn() == 1) link_.ReturnToConverse();
  view_.SetTimer(TransferTimer::kTermTimer, true);
  if (request_.StayOnEnd == 0) {
    view_.SetTimer(TransferTimer::kD2Orologio, false);
    view_.HideWindow();
  }
  running_ = false;
}

}  // namespace yapp
