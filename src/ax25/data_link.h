// One AX.25 connected-mode link between this station and a peer, after the
// AX.25 2.2 data-link state machine. It speaks 2.2 to a peer that does: it
// calls with SABME and takes the peer's SABME, runs the link modulo 128 with
// selective reject (SREJ) then, and negotiates its parameters by XID; a peer
// that answers SABME with DM or FRMR gets SABM and a 2.0 link (modulo 8,
// REJ). Version::k20 speaks 2.0 alone. It does no I/O
// and reads no clock: the caller hands it frames from the peer and requests,
// each with the time now, takes the frames it wants sent and the events it
// raised, and calls Tick() at NextDeadline() at the latest.
//
// Promises, for both moduli:
// - Bytes given to Send() reach the peer in order, without a gap, for as
//   long as the link stays up. A SABM(E) before anything else came from the
//   peer is its call again (our UA was lost) and changes nothing but, where
//   it asks for another modulo, the numbering of what we have sent. A reset
//   (the peer's SABM(E) on a link that is up after that,
//   or ours after an FRMR, an acknowledgement out of the window or a
//   frame we cannot take) puts every frame not yet acknowledged back in front
//   of the queue, to go again from the start of the new sequence: a peer that
//   lost them (it restarted, or never had our UA) loses nothing.
// - kConnected once the link is up, kReset when a link that carried data is
//   reset (what the peer sent may have a gap there), kData for each
//   in-sequence I frame; frames that came after a lost one are kept (within
//   the window) and handed up once the gap is filled, so the data is in order
//   whatever the air did. kDisconnected exactly once per link that was
//   connecting or up, with its reason.
// - Nothing a peer sends (any frame, any sequence number, any XID field, any
//   timing) makes it crash, hang or queue frames without bound: what is kept
//   out of sequence is at most one window of frames.
//
// T1 is measured from the moment our estimate says the last frame we queued
// has left the transmitter (a KISS TNC gives no such signal), so it grows with
// the airtime of what is outstanding; on its expiry the peer is polled rather
// than the window resent.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ax25/address.h"
#include "ax25/frame.h"
#include "ax25/xid.h"

namespace ax25 {

inline constexpr double kNever = std::numeric_limits<double>::infinity();
// The longest I frame we send; what we take is up to kMaxInfo.
inline constexpr int kMaxPaclen = 256;

enum class Version {
  k20,  // SABM only; a peer's SABME is answered DM and its XID FRMR
  k22,  // calls with SABME, falls back to SABM on DM or FRMR; takes a peer's SABME and XID
};

struct LinkSettings {
  int maxframe = 4;        // I frames outstanding under modulo 8, 1..7
  int paclen = 128;        // data bytes an I frame, 1..kMaxPaclen
  double frack = 3;        // seconds of T1 before a round trip is measured, per hop: × (2n + 1)
  int retry = 10;          // N2: tries of a frame or poll before the link is given up; 0 = forever
  double resptime = 0.5;   // T2: how long an acknowledgement waits for more I frames
  double check = 180;      // T3: seconds of silence before the link is checked with a poll
  double bit_rate = 1200;  // of the radio, for the airtime of what we send
  double txdelay = 0.3;    // seconds of key-up before each transmission
  Version version = Version::k22;
  int maxframe_ext = 32;  // I frames outstanding under modulo 128, 1..127
};

enum class DisconnectReason {
  kNormal,      // a disconnect asked for by either side
  kBusy,        // the peer answered the connect with DM
  kRetryCount,  // the peer stopped answering: "retry count exceeded"
};

struct LinkEvent {
  enum class Kind { kConnected, kReset, kDisconnected, kData };
  Kind kind = Kind::kData;
  DisconnectReason reason = DisconnectReason::kNormal;  // kDisconnected
  std::string data;                                     // kData
};

// Seconds one frame of `bytes` (address to information) takes on the air at
// `bit_rate`, with flags, FCS and the usual bit stuffing.
double Airtime(std::size_t bytes, double bit_rate);

class DataLink {
 public:
  // The state numbers of the AX.25 2.2 SDL.
  static constexpr int kDisconnected = 0;
  static constexpr int kAwaitingConnection = 1;
  static constexpr int kAwaitingRelease = 2;
  static constexpr int kConnected = 3;
  static constexpr int kTimerRecovery = 4;

  // `path`: the digipeaters towards the peer, in order.
  DataLink(Address me, Address peer, std::vector<Address> path, LinkSettings settings);

  // Calls the peer (SABME, or SABM under Version::k20); kConnected or
  // kDisconnected follows. Does nothing unless disconnected.
  void Connect(double now);
  // Queues bytes for the peer, cut into I frames of PACLEN (or the shorter
  // field agreed by XID). Taken while
  // connecting or connected (sent once up); ignored otherwise.
  void Send(std::string_view data, double now);
  // Ends the link once everything queued has been acknowledged. Asked again
  // while that is under way, it drops the link at once (DM).
  void Disconnect(double now);
  // A frame from the peer (the caller has checked it is addressed to us from
  // this peer and has passed every digipeater).
  void Receive(const Frame& frame, double now);
  // A frame from the peer that could not be taken (information over
  // kMaxInfo, a control field we do not know): the link is reset.
  void Refuse(double now);
  // Runs the timers due by `now`.
  void Tick(double now);
  // When Tick() must next be called; kNever when no timer runs.
  double NextDeadline() const;

  std::vector<Frame> TakeFrames();
  std::vector<LinkEvent> TakeEvents();

  int state() const { return state_; }
  // Our own address on this link, kept for its lifetime.
  const Address& me() const { return me_; }
  bool up() const { return state_ == kConnected || state_ == kTimerRecovery; }
  const Address& peer() const { return peer_; }
  const std::vector<Address>& path() const { return path_; }
  // The link runs modulo 128 (SABME answered UA either way).
  bool extended() const { return modulus_ == 128; }
  // Selective reject is in use both ways on this link.
  bool srej() const { return srej_; }
  // The I frames we send before waiting for an acknowledgement, now (after XID).
  int window() const { return send_window_; }
  // Bytes given to Send() that the peer has not yet acknowledged.
  std::size_t BytesQueued() const;
  // Bytes given to Send() that are not yet in an I frame.
  std::size_t BytesUnsent() const { return queue_.size(); }
  // I frames sent and not yet acknowledged.
  int FramesOutstanding() const { return static_cast<int>(window_.size()); }
  // The current T1 (without the airtime of what is outstanding) and the
  // smoothed round trip it comes from.
  double t1() const { return t1v_; }
  double srt() const { return srt_; }

 private:
  void EnterState(int next);
  void Emit(FrameType type, bool command, bool poll, int ns = 0, const std::string& info = {});
  void EmitSrej(int nr, bool final);
  int Mod(int v) const { return v & (modulus_ - 1); }
  int LargestWindow() const;
  void StartModulo(int modulus);
  void Raise(LinkEvent::Kind kind, DisconnectReason reason = DisconnectReason::kNormal,
             std::string data = {});
  void Drop(DisconnectReason reason);

  // The procedures of the AX.25 2.2 SDL.
  void EstablishDataLink();
  void ClearExceptions();
  void TransmitEnquiry();
  void EnquiryResponse(bool final);
  void CheckIFrameAcked(int nr);
  void NrErrorRecovery();
  void Sample();
  void MeasureRoundTrip();
  void StartT1();
  void StopT1() { t1_at_ = kNever; }
  void StartT3() { t3_at_ = now_ + s_.check; }
  void StopT3() { t3_at_ = kNever; }

  void OnUFrame(const Frame& f);
  void OnExtended(const Frame& f);
  void OnSFrame(const Frame& f);
  void OnPollAnswer(const Frame& f, bool busy);
  void EndRecoveryIfAcked();
  void OnIFrame(const Frame& f);
  void OnGap(const Frame& f);
  void CountBurst(std::size_t info);
  void AskForMissing();
  void WatchForQuiet(std::size_t info);
  void AskAgain();
  void NoteAnswer(int ns);
  double AckWait(std::size_t info) const;
  double ShortestT1() const;
  void OnSabm(const Frame& f, bool extended);
  void OnXid(const Frame& f);
  void SendXid();
  XidParams OurXid() const;
  void ApplyXid(const XidParams& p);
  void OnT1();
  void OnT2();
  bool RetriesUsed() const { return s_.retry > 0 && rc_ >= s_.retry; }
  bool NrValid(int nr) const;
  void Acknowledge(int nr);  // V(A) := N(R)
  void PushIFrames();
  void ResendOne(int ns);
  void MaybeRelease();
  void ResetSequence();
  void Requeue();
  void ResetByPeer(bool poll);
  void ResetByUs();
  void BackOff();

  Address me_;
  Address peer_;
  std::vector<Address> path_;
  LinkSettings s_;
  int state_ = kDisconnected;
  int modulus_ = 8;
  bool srej_ = false;
  bool calling_ext_ = false;  // the SABM(E) we send while connecting is SABME
  bool xid_sent_ = false;     // our XID command awaits its answer
  int send_window_ = 4;       // I frames we send before waiting (MAXFRAME, or after XID)
  int send_paclen_ = 128;     // data bytes an I frame we send (PACLEN, or after XID)
  int rx_window_ = 32;        // I frames the peer may send ahead of V(R) under modulo 128

  int vs_ = 0;  // V(S): the next I frame to send
  int va_ = 0;  // V(A): the oldest unacknowledged one
  int vr_ = 0;  // V(R): the next one expected
  int rc_ = 0;  // tries of the present frame or poll
  bool peer_busy_ = false;
  bool reject_exception_ = false;
  bool ack_pending_ = false;
  bool release_wanted_ = false;
  bool retransmitted_ = false;  // since the last measured round trip (Karn)
  bool carried_ = false;        // an I frame went either way since the link came up
  bool resetting_ = false;      // our SABM resets a link the terminal sees as up
  bool heard_ = false;          // an I or S frame of the peer's since the link came up

  std::string queue_;               // accepted, not yet in an I frame
  std::deque<std::string> window_;  // I frames V(A) onwards, all sent at least once
  // Under SREJ: I frames that came after a missing one, by N(S), and the
  // missing ones we have asked for.
  std::array<std::optional<std::string>, 128> held_;
  int held_count_ = 0;
  std::bitset<128> asked_;
  std::array<int, 128> asked_in_{};  // the batch of SREJs each was asked for in
  int batch_ = 0;                    // the batch SREJs go in now
  int answered_ = -1;                // the latest batch of which a frame has come
  double quiet_at_ = kNever;         // the peer's transmission has ended, while frames are missing
  int received_unacked_ = 0;         // in-sequence I frames since our last N(R)
  int burst_ = 0;                    // in-sequence I frames since the peer last went quiet
  int peer_window_ = 7;              // the peer's MAXFRAME, as far as we can tell
  std::size_t last_info_ = 0;        // of the latest I frame
  std::size_t longest_info_ = 0;     // of any I frame: the peer's PACLEN
  double last_i_at_ = -kNever;
  double now_ = 0;
  double on_air_until_ = 0;   // our estimate of when the last frame we sent is out
  double last_sent_end_ = 0;  // the same for the newest frame awaiting acknowledgement
  double srt_ = 0;
  double t1v_ = 0;
  double t1_ceiling_ = 0;  // how far T1 backs off while retrying

  double t1_at_ = kNever;
  double t2_at_ = kNever;
  double t3_at_ = kNever;

  std::vector<Frame> frames_;
  std::vector<LinkEvent> events_;
};

}  // namespace ax25
