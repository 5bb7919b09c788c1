#include "core/tnc_link.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "core/control_chars.h"
#include "core/file_names.h"
#include "core/item_reader.h"
#include "core/serial_channel.h"
#include "core/tcp_channel.h"
#include "core/text.h"

namespace core {
namespace {

constexpr std::size_t kMaxBufferSize = 1 << 20;
// A BBS's prompt or report is a line of some length but not a long one;
// a short printable run ending in ">" is all too common in binary data.
constexpr std::size_t kMinTextLine = 8;
constexpr std::size_t kMaxTextLine = 160;

bool Printable(std::string_view text) {
  for (const char c : text)
    if (c < ' ' || c > '~') return false;
  return true;
}

// Where the line's text begins when it is the BBS's prompt (the whole line,
// ending in ">") or a "***" report of the BBS or the TNC (which the TNC may
// put right after the data, with no line end between); npos when it is a
// piece of a file. `whole`: the line's start is still there.
std::size_t TextLineStart(std::string_view line, bool whole) {
  const std::size_t report = line.rfind("***");
  if (report != std::string_view::npos && line.size() - report >= kMinTextLine &&
      line.size() - report <= kMaxTextLine && Printable(line.substr(report)))
    return report;
  const auto end = line.find_last_not_of(' ');
  if (whole && line.size() >= kMinTextLine && line.size() <= kMaxTextLine && line[end] == '>' &&
      Printable(line))
    return 0;
  return std::string_view::npos;
}

// A buffer size from the settings; a value that is not a positive number gives
// the default.
std::size_t BufferSize(const std::string& text, std::size_t fallback) {
  const double value = std::floor(NumericValue(text));
  // Zero must not get through: as tx_chunk_ it would keep the loop in SendText from advancing.
  // "0.5" floors to 0 and gives the default.
  if (!(value >= 1)) return fallback;
  return static_cast<std::size_t>(std::min(value, static_cast<double>(kMaxBufferSize)));
}

}  // namespace

std::unique_ptr<ByteChannel> OpenSystemChannel(const PortSettings& port, std::string& error) {
  if (IsTcpAddress(port.device)) {
    // The open time-out bounds the connect and a stalled write (at least 1 s).
    const double open_ms = std::clamp(NumericValue(port.open_timeout), 0.0, 3.6e6);
    return TcpChannel::Open(port.device, static_cast<long>(open_ms), error);
  }
  return SerialChannel::Open(port, error);
}

TncLink::TncLink(Settings& settings, Clock& clock, ChannelFactory factory)
    : settings_(settings), clock_(clock), factory_(std::move(factory)) {}

TncLink::~TncLink() {
  DropChannel();
}

void TncLink::DropChannel() {
  if (channel_ && clock_.background() == channel_->background()) clock_.SetBackground(nullptr);
  channel_.reset();
}

void TncLink::OpenTncPort() {
  ComOpenFailed = 0;
  open_error_.clear();
  const PortSettings port = PortSettings::FromSettings(settings_);
  CloseTncPort();
  rx_capacity_ = BufferSize(port.rx_buffer, 8192);
  tx_chunk_ = BufferSize(port.tx_buffer, 4096);
  std::string error;
  if (factory_) channel_ = factory_(port, error);
  if (!channel_) {
    ComOpenFailed = 1;
    open_error_ = error.empty() ? port.Description() + ": cannot open" : error;
    return;
  }
  // A TNC inside the program keeps running while the program pauses.
  if (Background* device = channel_->background()) clock_.SetBackground(device);
  if (FindFile(kTransparentMark)) {
    TransparentOn = 1;
    marked_ = 1;
    left_transparent_ = true;
    return;
  }
  SendStartupFile();
  // The simulated station and a TNC inside the program are always there.
  if (silent_since_ < 0 && settings_.made_here && !TncInProgram() &&
      !EqualNoCase(settings_[1], "SIM:")) {
    silent_since_ = clock_.Now();
    startup_sent_ = false;
  }
}

void TncLink::FollowTransparent() {
  if (TransparentOn != 1 || marked_ == 1) return;
  marked_ = 1;
  std::ofstream(PathForWrite(kTransparentMark)) << "The TNC is in transparent mode.\r\n";
}

void TncLink::ClearMark() {
  marked_ = 0;
  left_transparent_ = false;
  std::error_code ignored;
  if (const auto mark = FindFile(kTransparentMark)) std::filesystem::remove(*mark, ignored);
}

void TncLink::CloseTncPort() {
  silent_since_ = -1;
  if (channel_) channel_->Close();
  DropChannel();
  rx_.clear();
}

bool TncLink::SendLine(std::string_view text) {
  std::string line(text);
  line += '\r';
  return SendText(line);
}

bool TncLink::SendText(std::string_view bytes) {
  FollowTransparent();
  if (!channel_) return false;
  for (std::size_t at = 0; at < bytes.size(); at += tx_chunk_) {
    if (!channel_->Write(bytes.substr(at, tx_chunk_))) return false;
  }
  return true;
}

void TncLink::Fill() {
  char chunk[4096];
  while (channel_ && rx_.size() < rx_capacity_) {
    const std::size_t room = std::min(sizeof chunk, rx_capacity_ - rx_.size());
    const long n = channel_->Read(chunk, room);
    if (n < 0) {
      channel_->Close();
      DropChannel();
      return;
    }
    if (n > 0) silent_since_ = -1;
    rx_.insert(rx_.end(), chunk, chunk + n);
    if (static_cast<std::size_t>(n) < room) return;
  }
}

bool TncLink::RxPending() {
  FollowTransparent();
  // What comes after a quiet spell is no longer the transfer's.
  if (dropping_ && clock_.Now() - drop_heard_at_ >= kDropQuietSeconds) dropping_ = false;
  if (rx_.empty()) Fill();
  while (dropping_ && !rx_.empty()) {
    DropWaiting();
    if (rx_.empty()) Fill();
  }
  return !rx_.empty();
}

void TncLink::DropTransferRest() {
  dropping_ = true;
  drop_heard_at_ = clock_.Now();
  drop_line_.clear();
  drop_line_cut_ = false;
  drop_after_ack_ = false;
}

void TncLink::DropWaiting() {
  drop_heard_at_ = clock_.Now();
  while (!rx_.empty()) {
    const char c = rx_.front();
    rx_.pop_front();
    if (drop_after_ack_ && c == 5) {
      dropping_ = false;
      return;
    }
    drop_after_ack_ = c == 6;
    if (c == '\r' || c == '\n') {
      if (const std::size_t text = TextLineStart(drop_line_, !drop_line_cut_);
          text != std::string::npos) {
        rx_.push_front(c);
        rx_.insert(rx_.begin(), drop_line_.begin() + static_cast<std::ptrdiff_t>(text),
                   drop_line_.end());
        dropping_ = false;
        return;
      }
      drop_line_.clear();
      drop_line_cut_ = false;
    } else {
      // A long run keeps only its end, where a report may begin.
      if (drop_line_.size() >= 2 * kMaxTextLine) {
        drop_line_.erase(0, kMaxTextLine);
        drop_line_cut_ = true;
      }
      drop_line_ += c;
    }
  }
}

std::string TncLink::ReadChar() {
  if (!RxPending()) return {};
  std::string c(1, rx_.front());
  rx_.pop_front();
  return c;
}

void TncLink::PutBack(std::string_view bytes) {
  // This may take the queue past rx_capacity_; Fill then reads nothing until it is below the limit
  // again.
  rx_.insert(rx_.begin(), bytes.begin(), bytes.end());
}

bool TncLink::SendCommandFile(const std::string& name) {
  if (!channel_) return false;
  bool failed = false;
  bool sent = false;
  const bool found = ReadItems(name, [this, &failed, &sent](const std::string& item) {
    if (failed) return;
    failed = !SendLine(item);
    if (!failed) PauseSeconds(clock_, 0.2);
    sent = sent || !failed;
  });
  if (found && !failed) PauseSeconds(clock_, 1.0);
  return sent;
}

void TncLink::SendStartupFile() {
  if (settings_[13] != "INI") return;
  silent_since_ = -1;
  if (!SendCommandFile("SKYDRIFT." + settings_[17]) || TncInProgram()) return;
  silent_since_ = clock_.Now();
  startup_sent_ = true;
}

TncLink::Silence TncLink::TakeSilence(double seconds) {
  if (silent_since_ < 0) return Silence::kNone;
  if (RxPending()) silent_since_ = -1;
  if (silent_since_ < 0 || clock_.Now() - silent_since_ < seconds) return Silence::kNone;
  silent_since_ = -1;
  return startup_sent_ ? Silence::kStartupUnanswered : Silence::kNothingSinceOpen;
}

void TncLink::SendClosingFile() {
  if (settings_[14] == "END") SendCommandFile("SKYDRIFT.END");
}

bool TncLink::EscapeTransparent() {
  const std::string ctrl_c(1, kCtrlC);
  PauseSeconds(clock_, 2.0);
  bool sent = SendText(ctrl_c);
  QuarterPause(clock_);
  sent = SendText(ctrl_c) && sent;
  QuarterPause(clock_);
  sent = SendText(ctrl_c) && sent;
  PauseSeconds(clock_, 2.0);
  TransparentOn = 0;
  if (sent) ClearMark();
  return sent;
}

void TncLink::ReturnToConverse() {
  EscapeTransparent();
  SendLine("conv");
}

}  // namespace core
