// This station on the air: its callsign, its links by peer, incoming connects
// (accepted onto a new link, or answered with DM) and the stations heard. Like
// the links it does no I/O: AX.25 frames in (as a KISS TNC delivers them),
// frames to send and events out, the time passed in with every call.
//
// Promises:
// - Every frame given to Receive() is heard (MH) once it parses; one that does
//   not parse, is not for us or has not yet passed all its digipeaters goes no
//   further. A frame for us from a station we have no link with gets what the
//   protocol prescribes (DM, or a new link for a SABM, or a SABME under
//   Version::k22, that we accept). A frame for one of our links is read in
//   that link's modulo. A frame for
//   one of our links that cannot be taken (too long, an unknown control
//   field) resets that link.
// - A link keeps the callsign it was made with, whatever SetMyCall() says
//   later, and takes the frames addressed to that callsign.
// - Events come out in the order they happened, each naming its peer. A link
//   is forgotten as soon as it is disconnected; its kDisconnected event waits
//   in TakeEvents().
//
// Changes to this API are announced here.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ax25/data_link.h"
#include "ax25/frame.h"
#include "ax25/heard_list.h"

namespace ax25 {

struct StationEvent {
  enum class Kind {
    kConnected,     // a link is up (ours, or an incoming one we accepted)
    kReset,         // a link that is up was reset: data from the peer may have a gap here
    kDisconnected,  // with `reason`
    kData,          // `data` from the peer, in order
    kRefused,       // an incoming connect we answered with DM
  };
  Kind kind = Kind::kData;
  Address peer;
  bool incoming = false;  // the peer called us
  DisconnectReason reason = DisconnectReason::kNormal;
  std::string data;
};

// A UI frame (a command) from `src` to `dest` through `via`, none of them yet
// repeated; empty when it cannot be made.
std::string EncodeUi(const Address& src, const Address& dest, const std::vector<Address>& via,
                     std::string_view info, std::uint8_t pid = kPidNoLayer3);

class Station {
 public:
  explicit Station(Address me, LinkSettings settings = {}) : me_(std::move(me)), s_(settings) {}

  // The callsign and settings of links made from now on; a link that exists
  // keeps its own.
  void SetMyCall(const Address& me) { me_ = me; }
  void SetSettings(const LinkSettings& settings) { s_ = settings; }
  const Address& my_call() const { return me_; }
  const LinkSettings& settings() const { return s_; }
  // Off: the station only listens. It sends nothing at all (no connect, no
  // UI frame, not even the DM that answers a call), as without a callsign.
  void SetTransmit(bool on) { transmit_ = on; }
  bool transmit() const { return transmit_; }
  // Incoming connects are accepted while this is on and fewer than
  // `max_links` links exist; otherwise they get DM.
  void SetAcceptIncoming(bool accept, std::size_t max_links = 1) {
    accept_ = accept;
    max_links_ = max_links;
  }

  // One AX.25 frame as it came from the TNC; returns how it parsed.
  ParseResult Receive(std::string_view bytes, double now);
  // Parses a frame heard or sent, in the modulo of the link it belongs to
  // (either way), modulo 8 where it belongs to none (for the monitor).
  ParseResult Parse(std::string_view bytes, Frame& out) const;
  // Calls `peer` through `via` (up to 8 digipeaters). False when a link to
  // that peer exists already, the path is too long or the station only listens.
  bool Connect(const Address& peer, const std::vector<Address>& via, double now);
  // Sends `info` unconnected, as one UI frame (a command) to `dest` through
  // `via`; false when the station only listens or the frame cannot be made.
  bool SendUi(const Address& dest, const std::vector<Address>& via, std::string_view info,
              std::uint8_t pid = kPidNoLayer3);
  // Queues bytes on the link to `peer`; false when there is none.
  bool Send(const Address& peer, std::string_view data, double now);
  // See DataLink::Disconnect.
  void Disconnect(const Address& peer, double now);
  void Tick(double now);
  double NextDeadline() const;

  // Frames to hand to the TNC, in order, each ready for KissData().
  std::vector<std::string> TakeFrames();
  std::vector<StationEvent> TakeEvents();

  // The link to `peer`, or null.
  const DataLink* Find(const Address& peer) const;
  std::size_t links() const { return links_.size(); }
  const HeardList& heard() const { return heard_; }

 private:
  struct Entry {
    std::unique_ptr<DataLink> link;
    bool incoming = false;
  };
  Entry* Lookup(const Address& peer);
  void Refuse(const Frame& f, bool tell);
  void Collect(DataLink& link, bool incoming);
  void CollectAll();

  Address me_;
  LinkSettings s_;
  bool transmit_ = true;
  bool accept_ = true;
  std::size_t max_links_ = 1;
  std::vector<Entry> links_;
  HeardList heard_;
  std::vector<std::string> frames_;
  std::vector<StationEvent> events_;
};

}  // namespace ax25
