/*
 * Receives one uploaded file over YAPP and writes it to the upload directory at its end. Process
 * feeds the session's buffer through Step, which accepts a frame only in the state that expects it
 * and moves on from SI through header and data to EF and ET. Each state entered before the end
 * arms a fresh time-out, and both success and failure leave through End, which hands the session
 * back. Beside this, a simulated backlog fed by the consumed bytes decides when XOFF and XON go
 * out.
 */
#include "sim/bbs/bbs_yapp_receive.h"

#include <cctype>
#include <cmath>

#include "sim/air/station_texts.h"
#include "sim/bbs/bbs_files.h"
#include "sim/bbs/bbs_yapp_frames.h"

namespace sim {
namespace {

constexpr double kDrainTick = 0.1;

struct Header {
  std::string size;
  std::string date;
};

// name 0 size [0 [date [0]]]: the fields after the name, split at NUL.
bool SplitHeader(const std::string& body, Header& out) {
  const auto name_end = body.find('\0');
  if (name_end == std::string::npos || name_end == 0) return false;
  const auto size_end = body.find('\0', name_end + 1);
  out.size = body.substr(
      name_end + 1, size_end == std::string::npos ? std::string::npos : size_end - name_end - 1);
  if (size_end != std::string::npos) {
    const auto date_end = body.find('\0', size_end + 1);
    out.date = body.substr(
        size_end + 1, date_end == std::string::npos ? std::string::npos : date_end - size_end - 1);
  }
  return true;
}

// Leading blanks are skipped, so "    120" gives 120; a blank after the digits, or no digits, is
// refused.
bool ParseSize(std::string text, long& size) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  size = 0;
  for (std::size_t i = first; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    // Tested before the multiplication, so too many digits are refused before a 64-bit size could
    // overflow.
    if (size > (1L << 40)) return false;
    size = size * 10 + (text[i] - '0');
  }
  return true;
}

// Decides whether blocks carry checksums: at least four characters, all hex digits.
bool IsDateField(const std::string& text) {
  if (text.size() < 4) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

BbsYappReceiver::BbsYappReceiver(const BbsOptions& options, BbsPort& port, std::string name)
    : o_(options), port_(port), timers_(port), name_(std::move(name)) {}

void BbsYappReceiver::Start() {
  port_.Send(AsLines(port_.Fill(o_.ready_receive, {.name = name_})));
  EnterState(State::kWaitSI);
}

// Entering the current state again is meaningful, as it restarts the time-out.
void BbsYappReceiver::EnterState(State next) {
  state_ = next;
  timers_.Cancel(timeout_timer_);
  if (next != State::kDone)
    timeout_timer_ = timers_.Later(o_.yapp_timeout, [this] {
      // This timer has fired, so its id is forgotten before Abort leads back into EnterState,
      // which would cancel it.
      timeout_timer_ = 0;
      Abort();
    });
}

void BbsYappReceiver::Process(std::string& in) {
  while (state_ != State::kDone && !in.empty()) {
    const std::size_t before = in.size();
    const bool stepped = Step(in);
    // Dropped bytes count as well as frames. After an abort the buffer has been emptied, but
    // AddBacklog ignores the difference in kDone.
    AddBacklog(before - in.size());
    if (!stepped) break;
  }
}

bool BbsYappReceiver::Step(std::string& in) {
  const auto c = static_cast<unsigned char>(in[0]);
  // Tested ahead of the states, so the sender can cancel at any point before the end.
  if (c == kCan) {
    std::string text;
    if (!TakeCounted(in, text)) return false;
    port_.Send(kCA);
    End(o_.refusal_prompt_delay, {});
    return true;
  }
  if (c == kEnq && (state_ == State::kWaitSI || state_ == State::kWaitHeader)) {
    if (in.size() < 2) return false;
    if (in[1] != 1) {
      // Only the start byte goes; the next one may itself begin a frame.
      in.erase(0, 1);
      return true;
    }
    in.erase(0, 2);
    port_.Send(kRR);  // a repeated SI gets its RR again
    EnterState(State::kWaitHeader);
    return true;
  }
  if (c == kSoh && state_ == State::kWaitHeader) {
    std::string body;
    if (!TakeCounted(in, body)) return false;
    // The frame is already cut, so the step counts as done even when it aborts.
    if (!OnHeader(body)) Abort();
    return true;
  }
  if (c == kStx && state_ == State::kData) {
    if (in.size() < 2) return false;
    // A length byte of 0 stands for 256 here, which is why TakeCounted does not fit. With
    // checksums a block of 128 takes 2 + 128 + 1 = 131 bytes.
    const std::size_t length = in[1] == 0 ? 256 : static_cast<unsigned char>(in[1]);
    const std::size_t total = 2 + length + (checksums_ ? 1 : 0);
    if (in.size() < total) return false;
    const std::string bytes = in.substr(2, length);
    bool sum_ok = true;
    if (checksums_) {
      unsigned sum = 0;
      for (unsigned char b : bytes) sum += b;
      sum_ok = static_cast<unsigned char>(in[total - 1]) == (sum & 0xFF);
    }
    in.erase(0, total);
    OnBlock(bytes, sum_ok);
    return true;
  }
  if ((c == kEtx && state_ == State::kData) || (c == kEot && state_ == State::kWaitET)) {
    if (in.size() < 2) return false;
    if (in[1] != 1) {
      in.erase(0, 1);
      return true;
    }
    in.erase(0, 2);
    if (c == kEtx) {
      OnEndOfFile();
    } else {
      port_.Send(kAT);
      End(o_.prompt_delay, saved_message_);
    }
    return true;
  }
  in.erase(0, 1);  // CRs after the header, and anything else that starts no frame
  return true;
}

// False means an unreadable header, which the caller aborts without a text. A file too large has
// been aborted here with its own text, hence true.
bool BbsYappReceiver::OnHeader(const std::string& body) {
  Header header;
  long size = 0;
  if (!SplitHeader(body, header) || !ParseSize(header.size, size)) return false;
  if (size > o_.max_upload) {
    Abort(o_.error_too_large);
    return true;
  }
  checksums_ = IsDateField(header.date);
  port_.Send(checksums_ ? kRFChecksum : kRF);
  data_start_ = port_.Now();
  EnterState(State::kData);
  return true;
}

void BbsYappReceiver::OnBlock(std::string_view bytes, bool sum_ok) {
  if (!sum_ok) {
    Abort();
    return;
  }
  // Counts the bytes really received, so the limit holds whatever size the header gave.
  if (static_cast<long>(data_.size() + bytes.size()) > o_.max_upload) {
    Abort(o_.error_too_large);
    return;
  }
  data_ += bytes;
  EnterState(State::kData);  // a fresh time-out for the next block
}

void BbsYappReceiver::OnEndOfFile() {
  // Whole seconds, rounded down and at least 1: 5000 bytes in 2.7 s are reported as 2500, and in
  // 0.4 s as 5000.
  const long seconds = std::lround(std::floor(port_.Now() - data_start_));
  const long rate = static_cast<long>(data_.size()) / (seconds > 0 ? seconds : 1);
  if (WriteNewFile(o_.upload_dir, name_, data_)) {
    const std::string bytes = std::to_string(data_.size());
    const std::string per_second = std::to_string(rate);
    // Kept until ET has been answered, so that no text lands between the protocol frames.
    saved_message_ =
        AsLines(port_.Fill(o_.saved, {.name = name_, .bytes = bytes, .rate = per_second}));
  } else {
    saved_message_ = AsLines(port_.Fill(o_.error_exists, {.name = name_}));
  }
  port_.Send(kAF);
  EnterState(State::kWaitET);
}

void BbsYappReceiver::Abort(const std::string& why) {
  port_.Send(kAbort);
  End(0, why.empty() ? why : AsLines(port_.Fill(why, {.name = name_})), true);
}

void BbsYappReceiver::End(double delay, std::string message, bool aborted) {
  EnterState(State::kDone);
  timers_.Cancel(drain_timer_);
  // A sender held back by XOFF is released before the session goes on.
  if (held_) port_.Send(std::string(1, kXon));
  held_ = false;
  port_.Finish(delay, std::move(message), aborted);
}

// A threshold of 0 or less turns flow control off. One drain timer runs at a time, started here
// when none is pending.
void BbsYappReceiver::AddBacklog(std::size_t bytes) {
  if (o_.flow_threshold <= 0 || bytes == 0 || state_ == State::kDone) return;
  backlog_ += static_cast<double>(bytes);
  if (!held_ && backlog_ > static_cast<double>(o_.flow_threshold)) {
    port_.Send(std::string(1, kXoff));
    held_ = true;
  }
  if (!drain_timer_) drain_timer_ = timers_.Later(kDrainTick, [this] { Drain(); });
}

// Each tick takes a tenth of the per-second rate: at 1000 a backlog of 250 goes to 150, 50 and 0.
// At 0 the timer stops until more bytes arrive.
void BbsYappReceiver::Drain() {
  drain_timer_ = 0;
  backlog_ -= o_.flow_drain_rate * kDrainTick;
  if (backlog_ < 0) backlog_ = 0;
  if (held_ && backlog_ <= static_cast<double>(o_.flow_resume)) {
    port_.Send(std::string(1, kXon));
    held_ = false;
  }
  if (backlog_ > 0) drain_timer_ = timers_.Later(kDrainTick, [this] { Drain(); });
}

}  // namespace sim
