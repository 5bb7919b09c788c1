#include "yapp/yapp_sender.h"

#include <algorithm>
#include <cmath>

#include "core/file_names.h"
#include "core/text.h"

namespace yapp {
namespace {

constexpr char kXoff = 19;
constexpr char kXon = 17;
constexpr double kPollSeconds = 0.005;
constexpr int kCountColumns = 13;
constexpr double kSiInterval = 15;
constexpr int kSiResends = 6;
// Searches look only at the newest bytes, so a peer that talks without end
// cannot make the buffer grow without end.
constexpr std::size_t kMaxRxBuffer = 4096;

// Until the shared frame constants are in: the sender's frames.
const std::string kSI = "\x05\x01";
const std::string kRR = "\x06\x01";
const std::string kRF = "\x06\x02";
const std::string kAF = "\x06\x03";
const std::string kAT = "\x06\x04";
const std::string kEF = "\x03\x01";
const std::string kET = "\x04\x01";
constexpr char kDT = 2;
std::string HeaderFrame(const std::string& name, const std::string& size) {
  std::string frame{1, static_cast<char>(name.size() + size.size() + 4)};
  frame += name;
  frame += '\0';
  frame += size;
  frame += '\0';
  return frame;
}
void SwitchToTransparent(Link& link, core::Clock& clock) {
  link.SendText("\x03");
  core::PauseSeconds(clock, 1.0);
  link.SendLine("trans");
  core::PauseSeconds(clock, 1.0);
  link.TransparentOn() = 1;
}

std::string Pair(std::int64_t a, std::int64_t b) {
  return RightAligned(std::to_string(a) + "/" + std::to_string(b), kCountColumns);
}

std::int64_t Blocks(std::int64_t bytes) {
  return bytes / kYappBlock + (bytes % kYappBlock != 0 ? 1 : 0);
}

}  // namespace

Sender::Opened Sender::Start(const Request& request) {
  request_ = request;
  file_.close();
  const auto found = core::FindFile(request.local);
  const auto path = found ? *found : core::PathForWrite(request.local);
  if (!found && !request.local.empty()) std::ofstream(path, std::ios::binary);
  file_.open(path, std::ios::binary);
  if (request.local.empty() || !file_) return Opened::kNoFile;
  file_.seekg(0, std::ios::end);
  tx_file_length_ = static_cast<std::int64_t>(file_.tellg());
  file_.seekg(0);
  if (request.remote.size() + std::to_string(tx_file_length_).size() > kMaxHeaderText) {
    file_.close();
    return Opened::kHeaderTooLong;
  }
  block_count_ = Blocks(tx_file_length_);
  tx_position_ = 0;
  bytes_done_ = 0;
  blocks_done_ = 0;
  bytes_per_sec_ = 0;
  total_time_ = 0;
  rate_shown_at_ = -1;
  yapp_variant_ = request.word == "YAPP" ? 1 : 2;
  rx_buffer_.clear();
  held_ = false;
  EnterState(kTxStart);
  return Opened::kOk;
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

bool Sender::Has(std::string_view frame) const {
  return rx_buffer_.find(frame) != std::string::npos;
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
  view_.Status(status);
  EnterState(kTxEnd);
}

void Sender::NoteFlow(char c) {
  if (c == kXoff) held_ = true;
  if (c == kXon) held_ = false;
}

void Sender::Drain() {
  while (link_.RxPending()) {
    const std::string c = link_.ReadChar();
    NoteFlow(c[0]);
    rx_buffer_ += c;
  }
  if (rx_buffer_.size() > kMaxRxBuffer) rx_buffer_.erase(0, rx_buffer_.size() - kMaxRxBuffer);
}

void Sender::Tick() {
  if (!running()) return;
  const double state = tx_state_;
  if (state == kTxStart) {
    view_.DisableStart();
    view_.Status("Setting TNC Transparent Mode / TNC in modo trasparente");
    SwitchToTransparent(link_, clock_);
    EnterState(fbb() ? kTxAwaitTransEcho : kTxSendInit);
  } else if (state == kTxAwaitTransEcho) {
    if (Has("trans")) {
      rx_buffer_.clear();
      EnterState(kTxSendCommand);
    }
  } else if (state == kTxSendCommand) {
    if (!WriteLine(request_.word + " " + request_.remote)) return;
    core::PauseSeconds(clock_, 1.0);
    EnterState(kTxAwaitQuestion);
  } else if (state == kTxAwaitQuestion) {
    if (Has(":")) {
      if (!WriteLine(request_.description)) return;
      core::PauseSeconds(clock_, 1.0);
      EnterState(kTxAwaitReady);
    }
  } else if (state == kTxAwaitReady) {
    if (Has("\r")) {
      rx_buffer_.clear();
      EnterState(kTxSendInit);
    }
  } else if (state == kTxSendInit) {
    view_.Status("Sending Init [SI] / Invio Pronto a Trasmettere [SI]");
    if (!WriteLine(kSI)) return;
    core::TenthPause(clock_);
    EnterState(kTxAwaitRR);
    view_.Status(" Waiting for Receiving Ready [RR] / In attesa di Pronto a Ricevere [RR]");
    // The FBB BBS answers at once; a plain peer may need the SI again.
    tx_retry_ = fbb() ? kSiResends : 0;
  } else if (state == kTxAwaitRR) {
    if (tx_retry_ < kSiResends) {
      if (clock_.WholeSeconds() > state_time_ + kSiInterval) {
        ++tx_retry_;
        view_.Beep();
        if (!WriteLine(kSI)) return;
        state_time_ = clock_.WholeSeconds();
      }
    } else if (TimedOut()) {
      return Fail(
          " TimeOut on waiting for Receiving Ready [RR] / TimeOut su Rx Pronto a Ricevere [RR]");
    }
    if (Has(kRR)) EnterState(kTxSendHeader);
  } else if (state == kTxSendHeader) {
    view_.Status(" Sending File Header [HD] / Invio Testata del File [HD]");
    // The length byte counts two bytes more than name and size with their
    // zeros; the two CRs make up the difference in either mode, and a real
    // FBB BBS waits for them before it answers.
    if (!WriteLine(HeaderFrame(request_.remote, std::to_string(tx_file_length_)))) return;
    if (!WriteLine("")) return;
    core::TenthPause(clock_);
    EnterState(kTxAwaitRF);
    view_.Status(" Waiting for Receiving File [RF] / In attesa del Pronto a Rx File [RF]");
  } else if (state == kTxAwaitRF) {
    if (TimedOut())
      return Fail(" TimeOut on Rx Receiving File [RF] / TimeOut su Rx Pronto a Rx File [RF]");
    if (Has(kRF)) {
      view_.Status(" Sending Data [DT] / Invio Dati [DT]");
      xfer_start_ = clock_.WholeSeconds();
      EnterState(kTxData);
    }
  } else if (state == kTxData) {
    StepData();
    if (tx_state_ == kTxEnd) return;
  } else if (state == kTxSendEF) {
    view_.Status("Sending End Of File [EF] / Invio Fine File [EF]");
    if (held_ && !AwaitXon()) return;
    if (!Write(kEF)) return;
    core::TenthPause(clock_);
    EnterState(kTxAwaitAF);
    view_.Status(" Waiting Rx Ack EOF [AF] / In attesa Ack Rx Fine File [AF]");
  } else if (state == kTxAwaitAF) {
    if (TimedOut()) return Fail(" TimeOut Rx Ack EOF [AF] / TimeOut Rx Ack Fine File [AF]");
    RefreshRate();
    if (Has(kAF)) EnterState(kTxSendET);
  } else if (state == kTxSendET) {
    view_.Status("Sending End Of Tx [ET] / Invio Fine Tx [ET]");
    if (!Write(kET)) return;
    core::TenthPause(clock_);
    EnterState(kTxAwaitAT);
    view_.Status(" Waiting Rx Ack EOT [AT] / In attesa Rx Ack Fine Tx [AT]");
  } else if (state == kTxAwaitAT) {
    if (TimedOut()) return Fail(" TimeOut Rx Ack EOT [AT] / TimeOut Rx Ack Fine Tx [AT]");
    if (Has(kAT)) {
      view_.Status(" Transfer: NORMAL END / Trasferimento: FINE normale");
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
  std::string block;
  const std::int64_t left = tx_file_length_ - tx_position_;
  if (left > 0) {
    block.resize(static_cast<std::size_t>(std::min<std::int64_t>(left, kYappBlock)));
    file_.read(block.data(), static_cast<std::streamsize>(block.size()));
    if (file_.gcount() != static_cast<std::streamsize>(block.size()))
      return Fail(" ERROR reading the file to send / ERRORE leggendo il file da inviare");
    tx_position_ += static_cast<std::int64_t>(block.size());
    bytes_done_ += static_cast<std::int64_t>(block.size());
    ++blocks_done_;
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
  if (block.size() == static_cast<std::size_t>(kYappBlock)) {
    if (!Write(std::string{kDT, 0})) return false;
  } else {
    for (int i = 0; i < 3; ++i) view_.Beep();
    if (!Write(std::string{kDT, static_cast<char>(block.size())})) return false;
  }
  for (char byte : block) {
    if (!Write(std::string(1, byte))) return false;
    // Time for the byte to leave, so that an XOFF is seen before the next.
    if (request_.byte_pause > 0) clock_.Sleep(request_.byte_pause);
    while (link_.RxPending()) NoteFlow(link_.ReadChar()[0]);
    // The byte before the XOFF was taken by the port: it is not sent again.
    if (held_ && !AwaitXon()) return false;
  }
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
  const std::int64_t bytes_left = tx_file_length_ - bytes_done_;
  const long elapsed = UpdateRate();
  long time_to_end = 0;
  if (blocks_done_ > 0)
    time_to_end = static_cast<long>(
        std::max<std::int64_t>(0, elapsed * (block_count_ - blocks_done_) / blocks_done_));
  view_.PrintBytes(0, 0, Pair(bytes_done_, blocks_done_));
  view_.PrintBytes(1, 0, Pair(bytes_left, block_count_ - blocks_done_));
  view_.PrintBytes(3, 0, RightAligned(std::to_string(bytes_per_sec_), kCountColumns));
  view_.PrintTime(1, 3, core::FormatElapsed(elapsed));
  view_.PrintTime(2, 3, core::FormatElapsed(time_to_end));
  view_.PrintTime(3, 3, core::FormatElapsed(total_time_));
  const double share =
      static_cast<double>(bytes_done_) / (static_cast<double>(tx_file_length_) * 2) * 100;
  view_.ShowBar(std::min(kBarWidth, static_cast<int>(std::floor(share)) + 1));
}

// Bytes a second and the total time so far; the seconds since the data began.
long Sender::UpdateRate() {
  const long elapsed = clock_.WholeSeconds() - xfer_start_;
  bytes_per_sec_ = static_cast<std::int64_t>(
      std::floor(static_cast<double>(bytes_done_) / (static_cast<double>(elapsed) + 0.1)));
  // While nothing has gone yet the total keeps its last value.
  if (bytes_per_sec_ > 0) total_time_ = static_cast<long>(tx_file_length_ / bytes_per_sec_);
  return elapsed;
}

// While the last acknowledgement is awaited: the rate once each new second.
void Sender::RefreshRate() {
  const long now = clock_.WholeSeconds();
  if (now == rate_shown_at_) return;
  rate_shown_at_ = now;
  UpdateRate();
  view_.PrintBytes(3, 0, RightAligned(std::to_string(bytes_per_sec_), kCountColumns));
}

void Sender::Finish() {
  file_.close();
  view_.PrintTime(4, 3, core::TimeText(clock_.Now()));
  if (link_.TransparentOn() == 1) link_.ReturnToConverse();
  tx_state_ = kTxIdle;
  view_.Ended(true);
}

}  // namespace yapp
