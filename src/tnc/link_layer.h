// What the TNC's command language stands on: the connected-mode links and
// the stations heard. Two kinds: the program's own AX.25 (src/ax25) over a
// KISS TNC, and a modem's own AX.25 reached through its AGW port. Neither does
// I/O or reads a clock: what came from below goes in, one unit at a time, with
// the time now; what is to go below comes out of TakeFrames(); Tick() runs at
// NextDeadline() at the latest.
//
// Promises of both:
// - Events come out in the order they happened, each naming its peer, as
//   ax25::Station's do: kConnected once a link is up, kData in order,
//   kDisconnected exactly once per link that was connecting or up, with its
//   reason; kRefused for an incoming connect that was not taken; kReset
//   when a link that is up was reset (as far as the layer can tell).
// - Nothing from below (any bytes, any order) makes them crash, hang or
//   queue without bound.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ax25/address.h"
#include "ax25/data_link.h"
#include "ax25/frame.h"
#include "ax25/heard_list.h"
#include "ax25/station.h"

namespace tnc {

class LinkLayer {
 public:
  virtual ~LinkLayer() = default;

  // The callsign and settings of links made from now on.
  virtual void SetMyCall(const ax25::Address& me) = 0;
  virtual const ax25::Address& my_call() const = 0;
  virtual void SetSettings(const ax25::LinkSettings& settings) = 0;
  // Off: nothing at all is transmitted (no callsign to send with).
  virtual void SetTransmit(bool on) = 0;
  // Incoming connects are taken while this is on and fewer than `max_links`
  // links exist.
  virtual void SetAcceptIncoming(bool accept, std::size_t max_links = 1) = 0;

  // One unit from below: an AX.25 frame from the KISS TNC, or one whole AGW
  // message.
  virtual void Receive(std::string_view unit, double now) = 0;
  // Calls `peer` through `via`. False when it cannot be tried (a link to that
  // peer exists, the path is too long, no callsign to call from).
  virtual bool Connect(const ax25::Address& peer, const std::vector<ax25::Address>& via,
                       double now) = 0;
  // Sends `info` unconnected, as one UI frame to `dest` through `via`; false
  // when nothing may be transmitted or the frame cannot be made.
  virtual bool SendUi(const ax25::Address& dest, const std::vector<ax25::Address>& via,
                      std::string_view info, std::uint8_t pid = ax25::kPidNoLayer3) = 0;
  // Queues bytes on the link to `peer`; false when there is none.
  virtual bool Send(const ax25::Address& peer, std::string_view data, double now) = 0;
  // Ends the link once what is queued has gone; asked again, drops it at once.
  virtual void Disconnect(const ax25::Address& peer, double now) = 0;
  virtual void Tick(double now) = 0;
  virtual double NextDeadline() const = 0;

  // Units for below, in order.
  virtual std::vector<std::string> TakeFrames() = 0;
  virtual std::vector<ax25::StationEvent> TakeEvents() = 0;
  // Lines for the terminal about the layer itself (a refused callsign).
  virtual std::vector<std::string> TakeNotes() { return {}; }

  // The AX.25 frame that a unit from below (or for it) carries, for the
  // monitor; false when it carries none.
  virtual bool AsFrame(std::string_view unit, ax25::Frame& out) const = 0;

  // The digipeaters of the link to `peer`, as far as known.
  virtual std::vector<ax25::Address> Path(const ax25::Address& peer) const = 0;
  // Bytes given to Send() for `peer` that wait to go out: not yet in a frame
  // on the air (or handed to the modem); the window sent is not counted.
  virtual std::size_t BytesUnsent(const ax25::Address& peer) const = 0;
  // The I frames the link to `peer` sends before it waits for an
  // acknowledgement (MAXFRAME, EMAXFRAME on a modulo-128 link, or what the
  // peer asked for); 0 where the layer leaves that to the modem.
  virtual int SendWindow(const ax25::Address&) const { return 0; }
  virtual const ax25::HeardList& heard() const = 0;
};

}  // namespace tnc
