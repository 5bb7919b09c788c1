/*
 * Sends one file to the caller over YAPP, driven by the caller's replies and by timers. Start
 * announces the file and sends SI; Process then takes replies off the input, and OnReply moves
 * from RR to the header, from RF or a resume request to the data and EF, and from AF and AT to the
 * end. The configured faults are played out in SendData: a corrupted block, falling silent midway,
 * or a cancel after EF. Apart from that silence, every ending goes through End, which returns the
 * session to its prompt.
 */
#include "sim/bbs/bbs_yapp_send.h"

#include <cstdio>

#include "sim/air/station_texts.h"
#include "sim/bbs/bbs_yapp_frames.h"

namespace sim {

// The offset and checksums are filled in from a resume request only; for RF the kind alone tells
// whether blocks carry checksums.
struct BbsYappSender::Reply {
  enum Kind { kRR, kRF, kRFChecksum, kAF, kAT, kCancel, kResume } kind;
  std::size_t offset = 0;
  bool checksums = false;
};

// Every reply a receiver sends, taken from the front of `in`: ACK frames
// (6, code), CN (24, length, text) and RE (21, length, "R" 0 offset 0
// ["C" 0]). Bytes that start none of them are dropped.
bool BbsYappSender::TakeReply(std::string& in, Reply& out) {
  while (!in.empty()) {
    const auto c = static_cast<unsigned char>(in[0]);
    if (c == kAck) {
      if (in.size() < 2) return false;
      const auto code = static_cast<unsigned char>(in[1]);
      bool known = true;
      switch (code) {
        case 1:
          out.kind = Reply::kRR;
          break;
        case 2:
          out.kind = Reply::kRF;
          break;
        case 3:
          out.kind = Reply::kAF;
          break;
        case 4:
          out.kind = Reply::kAT;
          break;
        case 6:
          out.kind = Reply::kRFChecksum;
          break;
        default:
          known = false;
      }
      // For an unknown code only the ACK byte is dropped, so in 6, 24 the 24 is still seen as the
      // start of a cancel frame.
      in.erase(0, known ? 2 : 1);
      if (known) return true;
      continue;
    }
    if (c == kCan || c == kNak) {
      std::string body;
      if (!TakeCounted(in, body)) return false;
      if (c == kCan) {
        out.kind = Reply::kCancel;
        return true;
      }
      // TakeCounted has already cut the frame, so an unusable request is skipped and the search
      // goes on behind it.
      if (!ParseResume(body, out.offset, out.checksums)) continue;
      out.kind = Reply::kResume;
      return true;
    }
    in.erase(0, 1);
  }
  return false;
}

BbsYappSender::BbsYappSender(const BbsOptions& options, BbsPort& port, std::string name,
                             std::string data, std::string date_field)
    : o_(options),
      port_(port),
      timers_(port),
      name_(std::move(name)),
      data_(std::move(data)),
      date_(std::move(date_field)) {}

void BbsYappSender::Start() {
  port_.Send(AsLines(port_.Fill(o_.ready_send, {.name = name_})) + kSI);
  // Counts the SI just sent along with the ready text.
  si_sent_ = 1;
  EnterState(State::kWaitRR);
}

// While waiting for RR the SI timer alone limits the wait; the later states use the general
// time-out. kDone and kSilent run neither, so a silent transfer stays as it is.
void BbsYappSender::EnterState(State next) {
  state_ = next;
  timers_.Cancel(si_timer_);
  timers_.Cancel(timeout_timer_);
  if (next == State::kWaitRR) {
    si_timer_ = timers_.Later(o_.si_interval, [this] { OnSiTimer(); });
  } else if (next != State::kDone && next != State::kSilent) {
    timeout_timer_ = timers_.Later(o_.yapp_timeout, [this] {
      timeout_timer_ = 0;
      port_.Send(kAbort);
      End(0, true);
    });
  }
}

// With si_tries at 3, Start sends the first SI, two firings repeat it, and the third firing
// cancels the transfer.
void BbsYappSender::OnSiTimer() {
  si_timer_ = 0;
  if (si_sent_ >= o_.si_tries) {
    port_.Send(CancelFrame(o_.retry_text));
    End(o_.prompt_delay);
    return;
  }
  ++si_sent_;
  port_.Send(kSI);
  si_timer_ = timers_.Later(o_.si_interval, [this] { OnSiTimer(); });
}

void BbsYappSender::Process(std::string& in) {
  if (state_ == State::kSilent) {
    in.clear();  // a BBS fallen silent reads nothing more
    return;
  }
  Reply reply{};
  while (state_ != State::kDone && TakeReply(in, reply)) OnReply(reply);
}

// A cancel is honoured in every waiting state. Other replies out of turn are used up without
// effect, so a second RR, fetched by a repeated SI, does not send the header twice.
void BbsYappSender::OnReply(const Reply& reply) {
  if (reply.kind == Reply::kCancel) {
    port_.Send(kCA);
    End(o_.refusal_prompt_delay);
    return;
  }
  switch (state_) {
    case State::kWaitRR:
      if (reply.kind == Reply::kRR) SendHeader();
      break;
    case State::kWaitStart:
      if (reply.kind == Reply::kRF || reply.kind == Reply::kRFChecksum)
        SendData(0, reply.kind == Reply::kRFChecksum);
      else if (reply.kind == Reply::kResume)
        SendData(reply.offset, reply.checksums);
      break;
    case State::kWaitAF:
      if (reply.kind == Reply::kAF) {
        port_.Send(kET);
        EnterState(State::kWaitAT);
      }
      break;
    case State::kWaitAT:
      if (reply.kind == Reply::kAT) End(o_.prompt_delay);
      break;
    case State::kDone:
    case State::kSilent:
      break;
  }
}

void BbsYappSender::SendHeader() {
  char size[32];
  std::snprintf(size, sizeof size, o_.header_size_padded ? "%7zu" : "%zu", data_.size());
  // The NULs are added as single characters because the size array is appended only up to its own
  // terminator. For "a.txt" with 1200 bytes and padding the body is 5 + 1 + 7 + 1 = 14 bytes long,
  // before any date.
  std::string body = name_ + '\0' + size + '\0';
  if (!date_.empty()) body += date_ + '\0';
  port_.Send(std::string(1, kSoh) + static_cast<char>(body.size()) + body);
  EnterState(State::kWaitStart);
}

// Sends the blocks in one go, without waiting for replies between them. With 300 bytes, blocks of
// 128 and a resume at 128, the chunks are 128 and 44 bytes.
void BbsYappSender::SendData(std::size_t offset, bool checksums) {
  // An offset past the end sends no blocks and goes straight to EF.
  if (offset > data_.size()) offset = data_.size();
  long budget = o_.fault_stop_after;  // file bytes left before the BBS falls silent
  const std::size_t block = static_cast<std::size_t>(o_.block_size);
  // Counts from the first block sent, which after a resume is not the first of the file.
  long number = 0;
  for (std::size_t pos = offset; pos < data_.size(); pos += block) {
    const std::string chunk = data_.substr(pos, block);
    std::string frame = DataFrame(chunk, checksums);
    // A byte changed on the line: the frame's checksum is the one of the
    // bytes as they were.
    if (++number == o_.fault_corrupt_block) frame[2 + chunk.size() / 2] ^= 0x5A;
    // A negative budget means no fault. With 200 and blocks of 128, the first block leaves 72, and
    // the second goes out as its two leading bytes and 72 data bytes.
    if (budget >= 0 && static_cast<long>(chunk.size()) >= budget) {
      if (budget > 0) port_.Send(frame.substr(0, 2 + static_cast<std::size_t>(budget)));
      // Must follow the partial frame, since later sends are dropped.
      port_.FallSilent();
      EnterState(State::kSilent);
      return;
    }
    if (budget >= 0) budget -= static_cast<long>(chunk.size());
    port_.Send(frame);
  }
  if (o_.fault_cancel_after_ef) {
    port_.Send(std::string(kEF) + kAbort);
    End(o_.prompt_delay);
    return;
  }
  port_.Send(kEF);
  EnterState(State::kWaitAF);
}

// No message is passed on, so the caller sees just the prompt; only the time-out asks for the
// remaining input to be dropped.
void BbsYappSender::End(double delay, bool aborted) {
  EnterState(State::kDone);
  port_.Finish(delay, {}, aborted);
}

}  // namespace sim
