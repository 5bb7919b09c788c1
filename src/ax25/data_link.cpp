#include "ax25/data_link.h"

#include <algorithm>
#include <utility>

namespace ax25 {
namespace {

constexpr double kMinT1 = 1.0;
constexpr double kMaxT1 = 60.0;
// T1 doubles with each try, up to this many times the link's first T1: with
// FRACK 3 and RETRY 10 a peer that has gone is given up within two minutes
// (3 + 6 + 9 x 12 s and the airtime of the polls), not after eight.
constexpr double kBackOff = 4.0;
// A peer sends at most this many I frames before it must wait for us.
constexpr int kLargestWindow = 7;

int Mod8(int v) {
  return v & 7;
}

std::size_t FrameBytes(std::size_t digis, bool pid, std::size_t info) {
  return 14 + 7 * digis + 1 + (pid ? 1 : 0) + info;
}

}  // namespace

double Airtime(std::size_t bytes, double bit_rate) {
  // Two flags and the FCS around the frame; bit stuffing adds about 3 %.
  return static_cast<double>(bytes + 4) * 8 * 1.03 / std::max(bit_rate, 1.0);
}

DataLink::DataLink(Address me, Address peer, std::vector<Address> path, LinkSettings settings)
    : me_(std::move(me)), peer_(std::move(peer)), path_(std::move(path)), s_(settings) {
  s_.maxframe = std::clamp(s_.maxframe, 1, kLargestWindow);
  s_.paclen = std::clamp(s_.paclen, 1, kMaxPaclen);
  s_.retry = std::max(s_.retry, 0);
  s_.resptime = std::max(s_.resptime, 0.0);
  s_.check = std::max(s_.check, 1.0);
  s_.txdelay = std::max(s_.txdelay, 0.0);
  for (Address& d : path_) d.flag = false;
  t1v_ = std::clamp(s_.frack * static_cast<double>(2 * path_.size() + 1), kMinT1, kMaxT1);
  t1_ceiling_ = std::clamp(kBackOff * t1v_, kMinT1, kMaxT1);
  srt_ = t1v_ / 2;
}

// Every change of state passes here.
void DataLink::EnterState(int next) {
  if (!up()) heard_ = false;
  state_ = next;
}

void DataLink::Emit(FrameType type, bool command, bool poll, int ns, const std::string& info) {
  Frame f;
  f.dest = peer_;
  f.src = me_;
  f.digis = path_;
  f.command = command;
  f.type = type;
  f.poll = poll;
  f.ns = ns;
  f.nr = vr_;
  f.info = info;
  if (type == FrameType::kI || type == FrameType::kRR || type == FrameType::kRNR ||
      type == FrameType::kREJ) {
    ack_pending_ = false;
    received_unacked_ = 0;
    t2_at_ = kNever;
  }
  const bool idle = on_air_until_ <= now_;
  const double air =
      Airtime(FrameBytes(path_.size(), type == FrameType::kI, info.size()), s_.bit_rate) *
      static_cast<double>(1 + path_.size());
  on_air_until_ = std::max(on_air_until_, now_) + (idle ? s_.txdelay : 0) + air;
  frames_.push_back(std::move(f));
}

void DataLink::Raise(LinkEvent::Kind kind, DisconnectReason reason, std::string data) {
  events_.push_back({kind, reason, std::move(data)});
}

void DataLink::Drop(DisconnectReason reason) {
  queue_.clear();
  window_.clear();
  release_wanted_ = false;
  carried_ = resetting_ = false;
  t1_at_ = t2_at_ = t3_at_ = kNever;
  Raise(LinkEvent::Kind::kDisconnected, reason);
  EnterState(kDisconnected);
}

void DataLink::ResetSequence() {
  vs_ = va_ = vr_ = 0;
  window_.clear();
  ClearExceptions();
}

// What the peer has not acknowledged goes again, in front of what waits, as
// the first frames of the new sequence.
void DataLink::Requeue() {
  std::string again;
  for (const std::string& f : window_) again += f;
  queue_.insert(0, again);
  window_.clear();
  vs_ = va_ = vr_ = 0;
}

// The peer's SABM on a link that is up and has carried its frames: it
// restarted, or reset the link after an error of its own.
void DataLink::ResetByPeer(bool poll) {
  Emit(FrameType::kUA, false, poll);
  ClearExceptions();
  heard_ = false;
  Requeue();
  rc_ = 0;
  StopT1();
  StartT3();
  EnterState(kConnected);
  if (std::exchange(carried_, false)) Raise(LinkEvent::Kind::kReset);
}

// An error we cannot recover from in sequence: the link starts afresh with
// our SABM, and for the terminal it stays up meanwhile.
void DataLink::ResetByUs() {
  Requeue();
  carried_ = false;
  resetting_ = true;
  Raise(LinkEvent::Kind::kReset);
  EstablishDataLink();
}

void DataLink::BackOff() {
  t1v_ = std::max(t1v_, std::min(2 * t1v_, t1_ceiling_));
}

void DataLink::ClearExceptions() {
  peer_busy_ = false;
  reject_exception_ = false;
  ack_pending_ = false;
  received_unacked_ = 0;
  t2_at_ = kNever;
}

void DataLink::EstablishDataLink() {
  ClearExceptions();
  rc_ = 0;
  retransmitted_ = false;
  Emit(FrameType::kSABM, true, true);
  last_sent_end_ = on_air_until_;
  StopT3();
  StartT1();
  EnterState(kAwaitingConnection);
}

void DataLink::TransmitEnquiry() {
  Emit(FrameType::kRR, true, true);  // we are never busy: what comes is kept
  last_sent_end_ = on_air_until_;
  StartT1();
}

void DataLink::EnquiryResponse(bool final) {
  Emit(FrameType::kRR, false, final);
}

// T1 counts from the moment what we queued should be out on the air.
void DataLink::StartT1() {
  t1_at_ = std::max(now_, on_air_until_) + t1v_;
}

// A round trip that belongs to one transmission: from the end of the last
// frame we sent to its answer.
void DataLink::Sample() {
  const double sample = now_ - last_sent_end_;
  if (sample > 0) srt_ = srt_ * 7 / 8 + sample / 8;
  t1v_ = std::clamp(2 * srt_, kMinT1, kMaxT1);
}

// Everything outstanding is acknowledged. Only frames never sent twice give
// a round trip (Karn); after a retry T1 keeps its longer value until one does.
void DataLink::MeasureRoundTrip() {
  if (!retransmitted_) Sample();
  retransmitted_ = false;
}

bool DataLink::NrValid(int nr) const {
  // Any frame of the window may be acknowledged, also one that waits to be
  // sent again after a poll: the peer may have had it all along.
  return static_cast<std::size_t>(Mod8(nr - va_)) <= window_.size();
}

// RETRY counts the tries of the oldest frame outstanding: each one
// acknowledged begins the count afresh.
void DataLink::Acknowledge(int nr) {
  const int acked = Mod8(nr - va_);
  const int sent = Mod8(vs_ - va_);
  for (int i = 0; i < acked && !window_.empty(); ++i) window_.pop_front();
  va_ = Mod8(nr);
  if (acked > sent) vs_ = va_;
  if (acked > 0) rc_ = 0;
  // All we sent has arrived, so it is off the air whatever the estimate said
  // (a bit rate set too low must not push T1 ever further out).
  if (acked > 0 && window_.empty()) on_air_until_ = std::min(on_air_until_, now_);
}

void DataLink::CheckIFrameAcked(int nr) {
  const auto acked = static_cast<std::size_t>(Mod8(nr - va_));
  if (peer_busy_) {
    Acknowledge(nr);
    StopT3();
    if (t1_at_ == kNever) StartT1();  // a busy peer is polled until it clears
  } else if (acked > 0 && acked == window_.size()) {
    Acknowledge(nr);
    StopT1();
    MeasureRoundTrip();
    StartT3();
  } else if (acked > 0) {
    Acknowledge(nr);
    StartT1();
  }
}

void DataLink::NrErrorRecovery() {
  ResetByUs();
}

void DataLink::Connect(double now) {
  now_ = now;
  if (state_ != kDisconnected) return;
  ResetSequence();
  queue_.clear();
  release_wanted_ = false;
  carried_ = resetting_ = false;
  EstablishDataLink();
}

void DataLink::Send(std::string_view data, double now) {
  now_ = now;
  if (state_ == kDisconnected || state_ == kAwaitingRelease || release_wanted_) return;
  queue_.append(data);
  PushIFrames();
}

void DataLink::Disconnect(double now) {
  now_ = now;
  switch (state_) {
    case kDisconnected:
      return;
    case kAwaitingConnection:
    case kAwaitingRelease:
      Emit(FrameType::kDM, false, false);
      Drop(DisconnectReason::kNormal);
      return;
    default:
      if (release_wanted_) {
        Emit(FrameType::kDM, false, false);
        Drop(DisconnectReason::kNormal);
        return;
      }
      release_wanted_ = true;
      MaybeRelease();
  }
}

void DataLink::MaybeRelease() {
  if (!release_wanted_ || state_ != kConnected || !queue_.empty() || !window_.empty()) return;
  release_wanted_ = false;
  rc_ = 0;
  Emit(FrameType::kDISC, true, true);
  StopT3();
  StartT1();
  EnterState(kAwaitingRelease);
}

void DataLink::PushIFrames() {
  if (state_ != kConnected || peer_busy_) return;
  bool sent = false;
  while (Mod8(vs_ - va_) < s_.maxframe) {
    const auto at = static_cast<std::size_t>(Mod8(vs_ - va_));
    if (at < window_.size()) {
      retransmitted_ = true;
    } else if (!queue_.empty()) {
      const auto n = std::min(queue_.size(), static_cast<std::size_t>(s_.paclen));
      window_.push_back(queue_.substr(0, n));
      queue_.erase(0, n);
    } else {
      break;
    }
    Emit(FrameType::kI, true, false, vs_, window_[at]);
    vs_ = Mod8(vs_ + 1);
    sent = true;
    carried_ = true;
  }
  if (!sent) return;
  last_sent_end_ = on_air_until_;
  StopT3();
  if (t1_at_ == kNever)
    StartT1();
  else
    t1_at_ = std::max(t1_at_, on_air_until_ + t1v_);
}

// SREJ: the one frame N(S) goes again, if it is outstanding.
void DataLink::ResendOne(int ns) {
  const int at = Mod8(ns - va_);
  if (at >= Mod8(vs_ - va_) || static_cast<std::size_t>(at) >= window_.size()) return;
  retransmitted_ = true;
  Emit(FrameType::kI, true, false, ns, window_[static_cast<std::size_t>(at)]);
  last_sent_end_ = on_air_until_;
  if (t1_at_ == kNever) StartT1();
}

void DataLink::Refuse(double now) {
  now_ = now;
  if (up()) ResetByUs();
}

void DataLink::Receive(const Frame& f, double now) {
  now_ = now;
  switch (f.type) {
    case FrameType::kI:
      OnIFrame(f);
      break;
    case FrameType::kRR:
    case FrameType::kRNR:
    case FrameType::kREJ:
    case FrameType::kSREJ:
      OnSFrame(f);
      break;
    default:
      OnUFrame(f);
  }
  if (state_ == kConnected && t1_at_ == kNever) StartT3();
  PushIFrames();
  MaybeRelease();
}

void DataLink::OnUFrame(const Frame& f) {
  switch (f.type) {
    case FrameType::kSABM:
      if (state_ == kAwaitingConnection) {
        Emit(FrameType::kUA, false, f.poll);  // both called at once
      } else if (state_ == kAwaitingRelease) {
        Emit(FrameType::kDM, false, f.poll);
      } else if (up() && !heard_) {
        // Nothing of the peer's since our UA: it is calling again because our
        // UA was lost (or its T1 ran out before it came). A reset here would
        // take back frames it may have had since; what it did not have goes
        // again on its REJ or our poll, as any lost frame does.
        Emit(FrameType::kUA, false, f.poll);
      } else if (up()) {
        ResetByPeer(f.poll);
      } else {
        Emit(FrameType::kUA, false, f.poll);
        ResetSequence();
        rc_ = 0;
        StopT1();
        StartT3();
        EnterState(kConnected);
        Raise(LinkEvent::Kind::kConnected);
      }
      return;
    case FrameType::kSABME:
    case FrameType::kXID:
      OnExtended(f);
      return;
    case FrameType::kDISC:
      if (state_ == kDisconnected || state_ == kAwaitingConnection) {
        Emit(FrameType::kDM, false, f.poll);
      } else {
        Emit(FrameType::kUA, false, f.poll);
        Drop(DisconnectReason::kNormal);
      }
      return;
    case FrameType::kUA:
      // Only the answer to our SABM or DISC, which went with P=1, counts.
      if (!f.poll) return;
      if (state_ == kAwaitingConnection) {
        StopT1();
        if (rc_ == 0) Sample();
        retransmitted_ = false;
        rc_ = 0;
        vs_ = va_ = vr_ = 0;
        StartT3();
        EnterState(kConnected);
        if (!std::exchange(resetting_, false)) Raise(LinkEvent::Kind::kConnected);
      } else if (state_ == kAwaitingRelease) {
        Drop(DisconnectReason::kNormal);
      }
      // Connected: a late answer to a repeated SABM; nothing to do.
      return;
    case FrameType::kDM:
      if (state_ == kAwaitingConnection) {
        if (f.poll) Drop(resetting_ ? DisconnectReason::kNormal : DisconnectReason::kBusy);
      } else if (state_ == kAwaitingRelease) {
        if (f.poll) Drop(DisconnectReason::kNormal);
      } else if (up()) {
        Drop(DisconnectReason::kNormal);
      }
      return;
    case FrameType::kFRMR:
      if (up()) ResetByUs();
      return;
    case FrameType::kUI:
      // A poll in a UI frame is answered as any other.
      if (!f.command || !f.poll) return;
      if (up())
        EnquiryResponse(true);
      else
        Emit(FrameType::kDM, false, true);
      return;
    case FrameType::kTEST:
      if (f.command) Emit(FrameType::kTEST, false, f.poll, 0, f.info);
      return;
    default:
      return;
  }
}

// What belongs to AX.25 2.2 (modulo 128, parameter negotiation), answered as
// a 2.0 station does; the link itself goes on as it was. SABME gets DM, so a
// 2.2 caller falls back to SABM. XID gets DM from a link at rest and FRMR
// (a control field not implemented) on a link, so the peer keeps the 2.0
// defaults.
void DataLink::OnExtended(const Frame& f) {
  if (!f.command) return;
  if (f.type == FrameType::kSABME || state_ == kDisconnected) {
    Emit(FrameType::kDM, false, f.poll);
    return;
  }
  std::string info;
  info += static_cast<char>(0xAF | (f.poll ? 0x10 : 0));
  info += static_cast<char>((vr_ << 5) | (vs_ << 1));
  info += static_cast<char>(0x01);
  Emit(FrameType::kFRMR, false, f.poll, 0, info);
}

void DataLink::OnSFrame(const Frame& f) {
  if (!up()) {
    if ((state_ == kDisconnected || state_ == kAwaitingRelease) && f.command && f.poll)
      Emit(FrameType::kDM, false, true);
    return;
  }
  heard_ = true;
  const bool busy = f.type == FrameType::kRNR;
  const bool was_busy = peer_busy_;
  peer_busy_ = busy;
  if (f.command && f.poll) EnquiryResponse(true);
  if (!NrValid(f.nr)) {
    NrErrorRecovery();
    return;
  }
  if (f.type == FrameType::kSREJ) {
    // Only with F=1 does its N(R) acknowledge what comes before it.
    if (f.poll) Acknowledge(f.nr);
    ResendOne(f.nr);
    return;
  }
  if (state_ == kTimerRecovery && !f.command && f.poll) {
    OnPollAnswer(f, busy);
    return;
  }
  if (state_ == kConnected) {
    // A peer that was busy threw away what we sent meanwhile: once it clears,
    // that goes again at once, as after a REJ.
    if (f.type == FrameType::kREJ || (was_busy && !busy)) {
      Acknowledge(f.nr);
      StopT1();
      vs_ = va_;  // send again from N(R)
      if (window_.empty() && queue_.empty()) StartT3();
    } else {
      CheckIFrameAcked(f.nr);
    }
    return;
  }
  Acknowledge(f.nr);
  EndRecoveryIfAcked();
}

// Timer recovery ends on the answer to our poll, and also on any frame that
// acknowledges everything we sent.
void DataLink::EndRecoveryIfAcked() {
  if (state_ != kTimerRecovery || !window_.empty() || peer_busy_) return;
  StopT1();
  StartT3();
  EnterState(kConnected);
}

// The answer to our poll: the peer is there.
void DataLink::OnPollAnswer(const Frame& f, bool busy) {
  StopT1();
  // The answer to our only poll is a round trip of its own.
  if (rc_ <= 1) Sample();
  Acknowledge(f.nr);
  vs_ = va_;  // what is outstanding goes again from N(R)
  EnterState(kConnected);
  if (window_.empty() || busy) {
    // A busy peer is asked again on T3 for as long as it answers; what it
    // has not taken goes once it clears.
    if (window_.empty()) retransmitted_ = false;
    rc_ = 0;
    StartT3();
  }
  // Otherwise an answer that acknowledged nothing counts as a try of what is
  // outstanding, so a peer that answers and never takes it is given up after
  // RETRY tries.
}

void DataLink::OnIFrame(const Frame& f) {
  if (!up()) {
    if ((state_ == kDisconnected || state_ == kAwaitingRelease) && f.poll)
      Emit(FrameType::kDM, false, true);
    return;
  }
  heard_ = true;
  if (!NrValid(f.nr)) {
    NrErrorRecovery();
    return;
  }
  if (state_ == kConnected) {
    CheckIFrameAcked(f.nr);
  } else {
    Acknowledge(f.nr);
    EndRecoveryIfAcked();
  }
  if (f.ns != vr_) {
    // A repeat or a gap: one REJ, then only polls are answered until V(R) comes.
    if (reject_exception_) {
      if (f.poll) EnquiryResponse(true);
    } else {
      reject_exception_ = true;
      Emit(FrameType::kREJ, false, f.poll);
    }
    return;
  }
  vr_ = Mod8(vr_ + 1);
  reject_exception_ = false;
  carried_ = true;
  if (!f.info.empty()) Raise(LinkEvent::Kind::kData, DisconnectReason::kNormal, f.info);
  ++received_unacked_;
  const double gap =
      s_.resptime + Airtime(FrameBytes(path_.size(), true, f.info.size()), s_.bit_rate) *
                        static_cast<double>(1 + path_.size());
  if (now_ - last_i_at_ > gap) burst_ = 0;
  ++burst_;
  // A burst longer than the window we knew shows a larger one (a BBS's first
  // transmission is often its greeting alone).
  if (burst_ > peer_window_) peer_window_ = std::min(burst_, kLargestWindow);
  last_i_at_ = now_;
  last_info_ = f.info.size();
  longest_info_ = std::max(longest_info_, last_info_);
  if (f.poll || received_unacked_ >= peer_window_) {
    EnquiryResponse(f.poll);
    return;
  }
  // Wait a little for more of the peer's window before acknowledging; data
  // of our own going out carries the acknowledgement anyway.
  ack_pending_ = true;
  t2_at_ = now_ + gap;
}

void DataLink::Tick(double now) {
  now_ = now;
  if (t1_at_ <= now) {
    t1_at_ = kNever;
    OnT1();
  }
  if (t2_at_ <= now) {
    t2_at_ = kNever;
    OnT2();
  }
  if (t3_at_ <= now) {
    t3_at_ = kNever;
    if (state_ == kConnected) {
      rc_ = 0;
      TransmitEnquiry();
      EnterState(kTimerRecovery);
    }
  }
  PushIFrames();
  MaybeRelease();
}

void DataLink::OnT1() {
  retransmitted_ = true;
  BackOff();
  switch (state_) {
    case kAwaitingConnection:
      if (RetriesUsed()) return Drop(DisconnectReason::kRetryCount);
      ++rc_;
      Emit(FrameType::kSABM, true, true);
      StartT1();
      return;
    case kAwaitingRelease:
      if (RetriesUsed()) return Drop(DisconnectReason::kRetryCount);
      ++rc_;
      Emit(FrameType::kDISC, true, true);
      StartT1();
      return;
    case kConnected:
    case kTimerRecovery:
      if (RetriesUsed()) {
        Emit(FrameType::kDM, false, false);
        return Drop(DisconnectReason::kRetryCount);
      }
      ++rc_;
      TransmitEnquiry();
      EnterState(kTimerRecovery);
      return;
    default:
      return;
  }
}

// The peer has gone quiet. A burst that ended on a full frame ended because
// the peer's window was full, not its data used up: its length is the peer's
// MAXFRAME, and a burst that long is acknowledged at once from now on.
void DataLink::OnT2() {
  if (burst_ > 0 && last_info_ >= longest_info_)
    peer_window_ = std::clamp(burst_, 1, kLargestWindow);
  burst_ = 0;
  if (ack_pending_ && up()) EnquiryResponse(false);
}

double DataLink::NextDeadline() const {
  return std::min({t1_at_, t2_at_, t3_at_});
}

std::vector<Frame> DataLink::TakeFrames() {
  return std::exchange(frames_, {});
}

std::vector<LinkEvent> DataLink::TakeEvents() {
  return std::exchange(events_, {});
}

int DataLink::window() const {
  return s_.maxframe;
}

std::size_t DataLink::BytesQueued() const {
  std::size_t n = queue_.size();
  for (const std::string& f : window_) n += f.size();
  return n;
}

}  // namespace ax25
