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

// A buffer size from the settings; a value that is not a positive number gives
// the default.
std::size_t BufferSize(const std::string& text, std::size_t fallback) {
  const double value = std::floor(NumericValue(text));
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
  if (FindFile(kTransparentMark)) {
    TransparentOn = 1;
    marked_ = 1;
    left_transparent_ = true;
    return;
  }
  SendStartupFile();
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
  if (channel_) channel_->Close();
  channel_.reset();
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
      channel_.reset();
      return;
    }
    rx_.insert(rx_.end(), chunk, chunk + n);
    if (static_cast<std::size_t>(n) < room) return;
  }
}

bool TncLink::RxPending() {
  FollowTransparent();
  if (rx_.empty()) Fill();
  return !rx_.empty();
}

std::string TncLink::ReadChar() {
  if (!RxPending()) return {};
  std::string c(1, rx_.front());
  rx_.pop_front();
  return c;
}

void TncLink::PutBack(std::string_view bytes) {
  rx_.insert(rx_.begin(), bytes.begin(), bytes.end());
}

void TncLink::SendCommandFile(const std::string& name) {
  if (!channel_) return;
  bool failed = false;
  const bool found = ReadItems(name, [this, &failed](const std::string& item) {
    if (failed) return;
    failed = !SendLine(item);
    if (!failed) PauseSeconds(clock_, 0.2);
  });
  if (found && !failed) PauseSeconds(clock_, 1.0);
}

void TncLink::SendStartupFile() {
  if (settings_[13] == "INI") SendCommandFile("SKYDRIFT." + settings_[17]);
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
