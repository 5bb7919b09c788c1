// The program's own AX.25 (the station of src/ax25) as what the TNC stands
// on, for a KISS TNC: the units from below and for it are AX.25 frames.
#pragma once

#include "ax25/station.h"
#include "tnc/link_layer.h"

namespace tnc {

// Passes each request straight to one station, which holds the links, timers and queues; the only
// work done here is turning a missing link or a failed parse into a plain answer.
class OwnAx25 final : public LinkLayer {
 public:
  OwnAx25(const ax25::Address& me, const ax25::LinkSettings& settings) : station_(me, settings) {}

  void SetMyCall(const ax25::Address& me) override { station_.SetMyCall(me); }
  const ax25::Address& my_call() const override { return station_.my_call(); }
  void SetSettings(const ax25::LinkSettings& settings) override { station_.SetSettings(settings); }
  void SetTransmit(bool on) override { station_.SetTransmit(on); }
  // The default of one link stands only in LinkLayer, so a call through this type itself must give
  // both arguments.
  void SetAcceptIncoming(bool accept, std::size_t max_links) override {
    station_.SetAcceptIncoming(accept, max_links);
  }
  void Receive(std::string_view frame, double now) override { station_.Receive(frame, now); }
  bool Connect(const ax25::Address& peer, const std::vector<ax25::Address>& via,
               double now) override {
    return station_.Connect(peer, via, now);
  }
  bool SendUi(const ax25::Address& dest, const std::vector<ax25::Address>& via,
              std::string_view info, std::uint8_t pid) override {
    return station_.SendUi(dest, via, info, pid);
  }
  bool Send(const ax25::Address& peer, std::string_view data, double now) override {
    return station_.Send(peer, data, now);
  }
  void Disconnect(const ax25::Address& peer, double now) override {
    // Tnc calls this twice in a row after a reset in transparent mode: the second call drops the
    // link without waiting for the queue.
    station_.Disconnect(peer, now);
  }
  void Tick(double now) override { station_.Tick(now); }
  double NextDeadline() const override { return station_.NextDeadline(); }
  std::vector<std::string> TakeFrames() override { return station_.TakeFrames(); }
  std::vector<ax25::StationEvent> TakeEvents() override { return station_.TakeEvents(); }
  // A frame of one of our links in the link's modulo, any other modulo 8.
  bool AsFrame(std::string_view frame, ax25::Frame& out) const override {
    // False only keeps the bytes from the monitor; Tnc::FromRadio still hands them to Receive.
    return station_.Parse(frame, out) == ax25::ParseResult::kOk;
  }
  std::vector<ax25::Address> Path(const ax25::Address& peer) const override {
    const ax25::DataLink* link = station_.Find(peer);
    // With no link the path is empty, as for a direct one, and Tnc::PathText then adds no VIA.
    return link ? link->path() : std::vector<ax25::Address>{};
  }
  std::size_t BytesUnsent(const ax25::Address& peer) const override {
    const ax25::DataLink* link = station_.Find(peer);
    return link ? link->BytesUnsent() : 0;
  }
  int SendWindow(const ax25::Address& peer) const override {
    const ax25::DataLink* link = station_.Find(peer);
    // Tnc::CanTakeMore multiplies this by PACLEN: a window of 4 and a PACLEN of 128 let it take
    // more while under 512 bytes wait. At 0 it uses MAXFRAME, held to 1 to 7, instead.
    return link ? link->window() : 0;
  }
  const ax25::HeardList& heard() const override { return station_.heard(); }

 private:
  ax25::Station station_;
};

}  // namespace tnc
