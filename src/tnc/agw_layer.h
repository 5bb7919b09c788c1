// A modem's own AX.25 (Direwolf, the sound-card modems) as what the TNC
// stands on, through the modem's AGW port: the units from below and for it
// are whole AGW messages (ax25/agw.h) of one radio port.
//
// How the TNC's requests map onto the AGW protocol:
// - MYCALL is registered with 'X' (the old call unregistered with 'x'), so
//   the server hands us the connects to it; a refusal is reported as a note
//   and the call is then not used. NOCALL is never registered.
// - Connect is 'C', or 'v' with the digipeaters; the server's 'C' reports
//   the link up (again on a link up: a reset), its 'd' the end: "RETRYOUT" in it is a peer that stopped
//   answering, any other 'd' to a call not yet up is the peer's refusal.
// - Data goes as 'D' messages of at most PACLEN bytes, handed to the server
//   only while fewer than two windows (2 x MAXFRAME) of them are
//   unacknowledged by its count ('Y', asked while any are); the rest waits
//   here. Disconnect waits until the server has none left, since its 'd'
//   throws away what it still holds.
// - An incoming connect the TNC does not take (CONOK off, a link up) was
//   already answered by the server's own AX.25; it is dropped with 'd' at once.
// - Raw monitoring ('k') feeds the monitor and the stations heard.
// - A message of a kind no AGW server sends is said once a kind, and left.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ax25/agw.h"
#include "tnc/link_layer.h"

namespace tnc {

class AgwLayer final : public LinkLayer {
 public:
  // Messages of radio `port` only are taken; ours go to it.
  explicit AgwLayer(int port = 0);

  void SetMyCall(const ax25::Address& me) override;
  const ax25::Address& my_call() const override { return me_; }
  void SetSettings(const ax25::LinkSettings& settings) override { s_ = settings; }
  void SetTransmit(bool on) override;
  void SetAcceptIncoming(bool accept, std::size_t max_links) override {
    accept_ = accept;
    max_links_ = max_links;
  }

  void Receive(std::string_view message, double now) override;
  bool Connect(const ax25::Address& peer, const std::vector<ax25::Address>& via,
               double now) override;
  // As a raw frame ('K'), so any bytes and PID go as given.
  bool SendUi(const ax25::Address& dest, const std::vector<ax25::Address>& via,
              std::string_view info, std::uint8_t pid) override;
  bool Send(const ax25::Address& peer, std::string_view data, double now) override;
  void Disconnect(const ax25::Address& peer, double now) override;
  void Tick(double now) override;
  double NextDeadline() const override;

  std::vector<std::string> TakeFrames() override { return std::exchange(frames_, {}); }
  std::vector<ax25::StationEvent> TakeEvents() override { return std::exchange(events_, {}); }
  std::vector<std::string> TakeNotes() override { return std::exchange(notes_, {}); }

  // The frame of a raw message ('K') of our radio port.
  bool AsFrame(std::string_view message, ax25::Frame& out) const override;
  std::vector<ax25::Address> Path(const ax25::Address& peer) const override;
  std::size_t BytesUnsent(const ax25::Address& peer) const override;
  const ax25::HeardList& heard() const override { return heard_; }

  // The server's count for this many seconds is asked again meanwhile.
  static constexpr double kAskEvery = 0.1;
  // A count not answered in this long is taken as none outstanding.
  static constexpr double kAnswerWithin = 3.0;

 private:
  enum class State { kConnecting, kUp, kClosing };
  enum class Registration { kAsked, kDone, kRefused };
  struct Link {
    Link(ax25::Address p, ax25::Address m, State s = State::kConnecting, bool in = false)
        : peer(std::move(p)), me(std::move(m)), state(s), incoming(in) {}
    ax25::Address peer;
    ax25::Address me;  // MYCALL when it was made, for its lifetime
    std::vector<ax25::Address> via;  // of a call we made
    State state = State::kConnecting;
    bool incoming = false;
    std::string queue;      // not yet handed to the server
    long outstanding = 0;   // 'D' messages the server holds unacknowledged, as far as known
    long handed = 0;        // 'D' messages handed over, in all
    long handed_asked = 0;  // ... when the count now asked for was asked
    bool asked = false;
    bool released = false;  // our 'd' has gone
    double ask_at = 0;  // when the count is next asked, or (asked) given up on
  };

  void Put(char kind, const ax25::Address& from, const std::string& to, std::string data = {},
           int pid = 0);
  void Put(char kind, const std::string& to, std::string data = {}, int pid = 0) {
    Put(kind, me_, to, std::move(data), pid);
  }
  // Registers MYCALL while it may be used, and only then.
  void Register();
  void OnMessage(const ax25::AgwMessage& m, double now);
  void OnConnected(const ax25::Address& peer);
  void OnDisconnected(const ax25::Address& peer, bool retry_out);
  void OnCount(const ax25::Address& peer, long count, double now);
  void Push(Link& link, double now);
  void Raise(ax25::StationEvent::Kind kind, const Link& link,
             ax25::DisconnectReason reason = ax25::DisconnectReason::kNormal,
             std::string data = {});
  void Forget(const ax25::Address& peer);
  Link* Find(const ax25::Address& peer);
  const Link* Find(const ax25::Address& peer) const;
  long Window() const;

  int port_;
  ax25::Address me_{"NOCALL", 0};
  bool transmit_ = true;
  std::optional<ax25::Address> registered_;  // asked for, perhaps granted
  Registration registration_ = Registration::kAsked;
  ax25::LinkSettings s_;
  bool accept_ = true;
  std::size_t max_links_ = 1;
  std::vector<Link> links_;
  // Peers we dropped that the server may yet report (their 'C' gets 'd').
  std::vector<ax25::Address> dropped_;
  ax25::HeardList heard_;
  std::vector<std::string> frames_;
  std::vector<ax25::StationEvent> events_;
  std::vector<std::string> notes_;
  std::string unknown_kinds_;  // already said
};

}  // namespace tnc
