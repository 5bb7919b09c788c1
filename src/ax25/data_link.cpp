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
constexpr int kLargestWindowExt = 127;
// Under modulo 128 we take at most this many frames ahead of V(R): with more,
// a repeat of an old frame could not be told from a new one.
constexpr int kLargestHeld = 63;
// The 2.2 defaults where XID says nothing.
constexpr int kDefaultInfo = 256;
constexpr int kDefaultWindow = 4;
constexpr int kDefaultWindowExt = 32;
constexpr int kDefaultAckMs = 3000;
constexpr int kDefaultRetries = 10;

std::size_t FrameBytes(std::size_t digis, bool pid, std::size_t info, bool two_control) {
  return 14 + 7 * digis + (two_control ? 2 : 1) + (pid ? 1 : 0) + info;
}

}  // namespace

double Airtime(std::size_t bytes, double bit_rate) {
  // Two flags and the FCS around the frame; bit stuffing adds about 3 %.
  return static_cast<double>(bytes + 4) * 8 * 1.03 / std::max(bit_rate, 1.0);
}

DataLink::DataLink(Address me, Address peer, std::vector<Address> path, LinkSettings settings)
    : me_(std::move(me)), peer_(std::move(peer)), path_(std::move(path)), s_(settings) {
  s_.maxframe = std::clamp(s_.maxframe, 1, kLargestWindow);
  s_.maxframe_ext = std::clamp(s_.maxframe_ext, 1, kLargestWindowExt);
  rx_window_ = std::min(s_.maxframe_ext, kLargestHeld);
  s_.paclen = std::clamp(s_.paclen, 1, kMaxPaclen);
  s_.retry = std::max(s_.retry, 0);
  s_.resptime = std::max(s_.resptime, 0.0);
  s_.check = std::max(s_.check, 1.0);
  s_.txdelay = std::max(s_.txdelay, 0.0);
  for (Address& d : path_) d.flag = false;
  t1v_ = std::clamp(s_.frack * static_cast<double>(2 * path_.size() + 1), kMinT1, kMaxT1);
  t1_ceiling_ = std::clamp(kBackOff * t1v_, kMinT1, kMaxT1);
  srt_ = t1v_ / 2;
  StartModulo(8);
}

int DataLink::LargestWindow() const {
  return extended() ? kLargestWindowExt : kLargestWindow;
}

// The link starts (or starts afresh) modulo 8 or 128, with the defaults of
// that modulo until XID says otherwise.
void DataLink::StartModulo(int modulus) {
  modulus_ = modulus;
  srej_ = extended();
  xid_sent_ = false;
  send_window_ = extended() ? s_.maxframe_ext : s_.maxframe;
  send_paclen_ = s_.paclen;
  // Modulo 128 lets the peer send as far ahead as our window: until a burst
  // shows where it stops, an acknowledgement waits for the end of its
  // transmission. One sent after a guess of seven would go on the air only
  // after the rest, stale, and cut the peer's next transmission short.
  peer_window_ = extended() ? rx_window_ : std::min(peer_window_, kLargestWindow);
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
  f.modulo128 = extended();
  if (type == FrameType::kI || type == FrameType::kRR || type == FrameType::kRNR ||
      type == FrameType::kREJ) {
    ack_pending_ = false;
    received_unacked_ = 0;
    t2_at_ = kNever;
  }
  const bool idle = on_air_until_ <= now_;
  const double air = Airtime(FrameBytes(path_.size(), type == FrameType::kI, info.size(),
                                        extended() && type <= FrameType::kSREJ),
                             s_.bit_rate) *
                     static_cast<double>(1 + path_.size());
  on_air_until_ = std::max(on_air_until_, now_) + (idle ? s_.txdelay : 0) + air;
  frames_.push_back(std::move(f));
}

// SREJ for the one frame N(R). With F=1 (only for V(R)) it also
// acknowledges everything before it.
void DataLink::EmitSrej(int nr, bool final) {
  Emit(FrameType::kSREJ, false, final);
  frames_.back().nr = nr;
  if (final) {
    ack_pending_ = false;
    received_unacked_ = 0;
    t2_at_ = kNever;
  }
}

void DataLink::Raise(LinkEvent::Kind kind, DisconnectReason reason, std::string data) {
  events_.push_back({kind, reason, std::move(data)});
}

void DataLink::Drop(DisconnectReason reason) {
  queue_.clear();
  window_.clear();
  release_wanted_ = false;
  carried_ = resetting_ = false;
  t1_at_ = t2_at_ = t3_at_ = quiet_at_ = kNever;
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
  for (auto& h : held_) h.reset();
  held_count_ = 0;
  asked_.reset();
  answered_ = -1;
  batch_ = 0;
  quiet_at_ = kNever;
}

void DataLink::EstablishDataLink() {
  ClearExceptions();
  rc_ = 0;
  retransmitted_ = false;
  Emit(calling_ext_ ? FrameType::kSABME : FrameType::kSABM, true, true);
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
  if (final && held_count_ > 0) {
    AskForMissing();
    return;
  }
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
  t1v_ = std::min(std::max(2 * srt_, ShortestT1()), kMaxT1);
}

// Round trips of short frames say nothing of an answer in a full I frame:
// T1 leaves time for the peer's key-up (taken as ours) and such a frame's
// airtime over every hop, after a second of turnaround.
double DataLink::ShortestT1() const {
  return kMinT1 + s_.txdelay +
         Airtime(FrameBytes(path_.size(), true, kMaxPaclen, extended()), s_.bit_rate) *
             static_cast<double>(1 + path_.size());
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
  return nr >= 0 && nr < modulus_ && static_cast<std::size_t>(Mod(nr - va_)) <= window_.size();
}

// RETRY counts the tries of the oldest frame outstanding: each one
// acknowledged begins the count afresh.
void DataLink::Acknowledge(int nr) {
  const int acked = Mod(nr - va_);
  const int sent = Mod(vs_ - va_);
  for (int i = 0; i < acked && !window_.empty(); ++i) window_.pop_front();
  va_ = Mod(nr);
  if (acked > sent) vs_ = va_;
  if (acked > 0) rc_ = 0;
  // All we sent has arrived, so it is off the air whatever the estimate said
  // (a bit rate set too low must not push T1 ever further out).
  if (acked > 0 && window_.empty()) on_air_until_ = std::min(on_air_until_, now_);
}

void DataLink::CheckIFrameAcked(int nr) {
  const auto acked = static_cast<std::size_t>(Mod(nr - va_));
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
  StartModulo(8);
  calling_ext_ = s_.version == Version::k22;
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
  while (Mod(vs_ - va_) < send_window_) {
    const auto at = static_cast<std::size_t>(Mod(vs_ - va_));
    if (at < window_.size()) {
      retransmitted_ = true;
    } else if (!queue_.empty()) {
      const auto n = std::min(queue_.size(), static_cast<std::size_t>(send_paclen_));
      window_.push_back(queue_.substr(0, n));
      queue_.erase(0, n);
    } else {
      break;
    }
    Emit(FrameType::kI, true, false, vs_, window_[at]);
    vs_ = Mod(vs_ + 1);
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
  const int at = Mod(ns - va_);
  if (at >= Mod(vs_ - va_) || static_cast<std::size_t>(at) >= window_.size()) return;
  retransmitted_ = true;
  Emit(FrameType::kI, true, false, ns, window_[static_cast<std::size_t>(at)]);
  last_sent_end_ = on_air_until_;
  // Its acknowledgement comes after it, whenever T1 was started.
  StopT3();
  t1_at_ = std::max(t1_at_ == kNever ? now_ : t1_at_, on_air_until_ + t1v_);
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
      OnSabm(f, false);
      return;
    case FrameType::kSABME:
      if (s_.version == Version::k22) {
        OnSabm(f, true);
        return;
      }
      OnExtended(f);
      return;
    case FrameType::kXID:
      if (s_.version == Version::k22 && state_ != kDisconnected) {
        OnXid(f);
        return;
      }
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
        StartModulo(calling_ext_ ? 128 : 8);
        StartT3();
        EnterState(kConnected);
        if (!std::exchange(resetting_, false)) Raise(LinkEvent::Kind::kConnected);
        if (extended()) SendXid();
      } else if (state_ == kAwaitingRelease) {
        Drop(DisconnectReason::kNormal);
      }
      // Connected: a late answer to a repeated SABM; nothing to do.
      return;
    case FrameType::kDM:
      if (state_ == kAwaitingConnection && calling_ext_ && !resetting_) {
        // A 2.0 station's answer to SABME: it gets SABM.
        calling_ext_ = false;
        EstablishDataLink();
      } else if (state_ == kAwaitingConnection) {
        if (f.poll) Drop(resetting_ ? DisconnectReason::kNormal : DisconnectReason::kBusy);
      } else if (state_ == kAwaitingRelease) {
        if (f.poll) Drop(DisconnectReason::kNormal);
      } else if (up()) {
        Drop(DisconnectReason::kNormal);
      }
      return;
    case FrameType::kFRMR:
      if (state_ == kAwaitingConnection && calling_ext_ && !resetting_) {
        calling_ext_ = false;  // SABME is a command it does not know
        EstablishDataLink();
      } else if (up() && xid_sent_ &&
                 (f.info.empty() || (static_cast<std::uint8_t>(f.info[0]) & 0xEF) == 0xAF)) {
        xid_sent_ = false;  // our XID is a command it does not know: the defaults hold
      } else if (up()) {
        ResetByUs();
      }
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
// a 2.0 station does (under Version::k20, and XID on a link at rest); the link
// itself goes on as it was. SABME gets DM, so a 2.2 caller falls back to SABM.
// XID gets DM from a link at rest and FRMR (a control field not implemented)
// on a link, so the peer keeps the defaults.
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

// SABM or SABME from the peer.
void DataLink::OnSabm(const Frame& f, bool ext) {
  const int modulus = ext ? 128 : 8;
  if (state_ == kAwaitingConnection) {
    // Both called at once: ours goes on in the peer's modulo.
    Emit(FrameType::kUA, false, f.poll);
    calling_ext_ = ext;
  } else if (state_ == kAwaitingRelease) {
    Emit(FrameType::kDM, false, f.poll);
  } else if (up() && !heard_) {
    // Nothing of the peer's since our UA: it is calling again because our
    // UA was lost (or its T1 ran out before it came). A reset here would
    // take back frames it may have had since; what it did not have goes
    // again on its REJ or our poll, as any lost frame does. Only a call in
    // the other modulo (it fell back to SABM) numbers what we sent afresh:
    // the peer had none of it.
    Emit(FrameType::kUA, false, f.poll);
    if (modulus != modulus_) {
      Requeue();
      ClearExceptions();
      StartModulo(modulus);
    }
  } else if (up()) {
    ResetByPeer(f.poll);
    StartModulo(modulus);
  } else {
    Emit(FrameType::kUA, false, f.poll);
    ResetSequence();
    StartModulo(modulus);
    rc_ = 0;
    StopT1();
    StartT3();
    EnterState(kConnected);
    Raise(LinkEvent::Kind::kConnected);
  }
}

// What we offer in our XID command on a link modulo 128: what we can take
// and do.
XidParams DataLink::OurXid() const {
  XidParams p;
  p.full_duplex = false;
  p.srej = true;
  p.modulo128 = true;
  p.info_bytes = s_.paclen;
  p.window = rx_window_;
  p.ack_ms = static_cast<int>(s_.frack * 1000);
  if (s_.retry > 0) p.retries = s_.retry;
  return p;
}

// After our SABME is answered: the peer learns what we can do, and we what it
// can (a 2.2 stack answers with its XID, an older one with FRMR).
void DataLink::SendXid() {
  Emit(FrameType::kXID, true, true, 0, EncodeXid(OurXid(), true));
  xid_sent_ = true;
}

// The values both sides use from now on, as the XID response names them. The
// modulo stays the link's: it was set by SABM or SABME.
void DataLink::ApplyXid(const XidParams& p) {
  srej_ = extended() && p.srej.value_or(srej_);
  const int ours = extended() ? s_.maxframe_ext : s_.maxframe;
  send_window_ = std::clamp(std::min(ours, p.window.value_or(ours)), 1, LargestWindow());
  send_paclen_ = std::clamp(std::min(s_.paclen, p.info_bytes.value_or(s_.paclen)), 1, kMaxPaclen);
  if (s_.retry > 0 && p.retries) s_.retry = std::clamp(std::max(s_.retry, *p.retries), 1, 255);
}

// The peer's XID: a command is answered with the values both will use (the
// smaller window and field length, SREJ only where both do it, the longer T1
// and RETRY), a response to ours sets them. One that cannot be read is
// ignored: the values in use hold.
void DataLink::OnXid(const Frame& f) {
  XidParams peer;
  if (!ParseXid(f.info, peer)) return;
  if (!f.command) {
    if (std::exchange(xid_sent_, false)) ApplyXid(peer);
    return;
  }
  XidParams agreed;
  agreed.full_duplex = false;
  agreed.modulo128 = extended();
  agreed.srej = extended() && peer.srej.value_or(true);
  agreed.info_bytes =
      std::clamp(peer.info_bytes.value_or(kDefaultInfo), 1, static_cast<int>(kMaxInfo));
  const int rx = extended() ? rx_window_ : kLargestWindow;
  agreed.window =
      std::clamp(peer.window.value_or(extended() ? kDefaultWindowExt : kDefaultWindow), 1, rx);
  agreed.ack_ms = std::clamp(
      std::max(peer.ack_ms.value_or(kDefaultAckMs), static_cast<int>(s_.frack * 1000)), 1, 65535);
  agreed.retries = std::clamp(std::max(peer.retries.value_or(kDefaultRetries), s_.retry), 1, 255);
  Emit(FrameType::kXID, false, f.poll, 0, EncodeXid(agreed, false));
  ApplyXid(agreed);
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
    // The answer to our only poll is a round trip of its own, also when it
    // asks for a frame: T1 comes back from its back-off. Under steady loss
    // each window has a frame sent again, and no other round trip counts.
    if (state_ == kTimerRecovery && !f.command && f.poll && rc_ <= 1) Sample();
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
    if (srej_ || held_count_ > 0) return OnGap(f);
    // A repeat or a gap: one REJ, then only polls are answered until V(R) comes.
    if (reject_exception_) {
      if (f.poll) EnquiryResponse(true);
    } else {
      reject_exception_ = true;
      Emit(FrameType::kREJ, false, f.poll);
    }
    return;
  }
  vr_ = Mod(vr_ + 1);
  reject_exception_ = false;
  carried_ = true;
  NoteAnswer(f.ns);
  if (!f.info.empty()) Raise(LinkEvent::Kind::kData, DisconnectReason::kNormal, f.info);
  ++received_unacked_;
  // The frames kept after it follow it up, as far as they run without a gap.
  bool filled = false;
  while (held_[static_cast<std::size_t>(vr_)]) {
    std::string info = std::move(*held_[static_cast<std::size_t>(vr_)]);
    held_[static_cast<std::size_t>(vr_)].reset();
    --held_count_;
    if (!info.empty()) Raise(LinkEvent::Kind::kData, DisconnectReason::kNormal, std::move(info));
    ++received_unacked_;
    vr_ = Mod(vr_ + 1);
    filled = true;
  }
  CountBurst(f.info.size());
  WatchForQuiet(f.info.size());
  // A gap filled with nothing more missing: the peer's window is likely full
  // of what we kept, and it waits for this acknowledgement.
  if (f.poll || received_unacked_ >= peer_window_ || (filled && held_count_ == 0)) {
    EnquiryResponse(f.poll);
    return;
  }
  // Wait a little for more of the peer's window before acknowledging; data
  // of our own going out carries the acknowledgement anyway.
  ack_pending_ = true;
  t2_at_ = now_ + AckWait(f.info.size());
}

// How long an acknowledgement waits for the peer's next I frame after one of
// `info` bytes: RESPTIME and that frame's airtime over every hop.
double DataLink::AckWait(std::size_t info) const {
  return s_.resptime + Airtime(FrameBytes(path_.size(), true, info, extended()), s_.bit_rate) *
                           static_cast<double>(1 + path_.size());
}

// An I frame past a missing one, under SREJ: kept if it is within the window
// (a repeat of one handed up already, or one beyond, is dropped), and each
// frame missing before it asked for once.
void DataLink::OnGap(const Frame& f) {
  const int ahead = Mod(f.ns - vr_);
  if (ahead >= rx_window_) {
    if (f.poll) EnquiryResponse(true);
    return;
  }
  CountBurst(f.info.size());
  auto& slot = held_[static_cast<std::size_t>(f.ns)];
  if (!slot) {
    slot = f.info;
    ++held_count_;
  }
  WatchForQuiet(f.info.size());
  NoteAnswer(f.ns);
  if (f.poll) {
    EnquiryResponse(true);
    return;
  }
  for (int n = vr_; n != f.ns; n = Mod(n + 1)) {
    const auto at = static_cast<std::size_t>(n);
    if (held_[at] || asked_[at]) continue;
    asked_.set(at);
    asked_in_[at] = batch_;
    EmitSrej(n, n == vr_);
  }
}

// While frames are missing, the end of each transmission of the peer is
// watched for (as T2 does, by its silence).
void DataLink::WatchForQuiet(std::size_t info) {
  quiet_at_ = held_count_ > 0 ? now_ + AckWait(info) : kNever;
}

// A frame we asked for has come: the peer has heard the SREJs that went
// with it (those sent between two of its transmissions go out together),
// and what we ask for from now on goes with the next ones.
void DataLink::NoteAnswer(int ns) {
  const auto at = static_cast<std::size_t>(ns);
  if (asked_[at]) {
    answered_ = std::max(answered_, asked_in_[at]);
    batch_ = std::max(batch_, answered_ + 1);
  }
  asked_.reset(at);
}

// The peer's transmission has ended. A frame still missing that was asked
// for together with one that came was not in it: our SREJ or the frame again
// was lost, and it is asked for again now rather than after the peer's T1
// and poll. One asked for later may still be on its way.
void DataLink::AskAgain() {
  for (int n = vr_, i = 0; held_count_ > 0 && i < rx_window_; n = Mod(n + 1), ++i) {
    const auto at = static_cast<std::size_t>(n);
    if (held_[at] || !asked_[at] || asked_in_[at] > answered_) continue;
    asked_in_[at] = batch_;
    EmitSrej(n, n == vr_);
  }
}

// Every frame missing below the last one kept is asked for again: the answer
// to a poll, when what we asked for before (or its answer) was lost. The
// first, V(R), with F=1.
void DataLink::AskForMissing() {
  int last = -1;
  for (int n = Mod(vr_ + 1), i = 1; i < rx_window_; n = Mod(n + 1), ++i)
    if (held_[static_cast<std::size_t>(n)]) last = n;
  if (last < 0) {
    Emit(FrameType::kRR, false, true);
    return;
  }
  for (int n = vr_; n != last; n = Mod(n + 1)) {
    const auto at = static_cast<std::size_t>(n);
    if (held_[at]) continue;
    asked_.set(at);
    asked_in_[at] = batch_;
    EmitSrej(n, n == vr_);
  }
}

// A burst longer than the window we knew shows a larger one (a BBS's first
// transmission is often its greeting alone).
void DataLink::CountBurst(std::size_t info) {
  if (now_ - last_i_at_ > AckWait(info)) burst_ = 0;
  ++burst_;
  if (burst_ > peer_window_) peer_window_ = std::min(burst_, LargestWindow());
  last_i_at_ = now_;
  last_info_ = info;
  longest_info_ = std::max(longest_info_, last_info_);
}

void DataLink::Tick(double now) {
  now_ = now;
  if (quiet_at_ <= now) {
    quiet_at_ = kNever;
    if (up()) AskAgain();
  }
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
      // SABME goes again, as the state machine has it, and never turns into
      // SABM on silence: a UA does not say which call it answers, and a late
      // one to our SABME taken for the answer to a SABM would have the 2.2
      // peer's frames read modulo 8. A station that ignores SABME gets 2.0
      // by the version setting.
      Emit(calling_ext_ ? FrameType::kSABME : FrameType::kSABM, true, true);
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
    peer_window_ = std::clamp(burst_, 1, LargestWindow());
  burst_ = 0;
  if (ack_pending_ && up()) EnquiryResponse(false);
}

double DataLink::NextDeadline() const {
  return std::min({t1_at_, t2_at_, t3_at_, quiet_at_});
}

std::vector<Frame> DataLink::TakeFrames() {
  return std::exchange(frames_, {});
}

std::vector<LinkEvent> DataLink::TakeEvents() {
  return std::exchange(events_, {});
}

std::size_t DataLink::BytesQueued() const {
  std::size_t n = queue_.size();
  for (const std::string& f : window_) n += f.size();
  return n;
}

}  // namespace ax25
