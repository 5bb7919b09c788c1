/*
 * Routes received frames to links by peer and gathers what the links produce. Calls that reach a
 * link in links_ are followed by CollectAll, which moves frames and events into frames_ and
 * events_ and then erases links that are disconnected. Refuse and SendUi append to those queues
 * without a link. The owner empties them through TakeFrames and TakeEvents, and drives the timers
 * by calling Tick when NextDeadline is reached.
 */
#include "ax25/station.h"

#include <algorithm>
#include <utility>

namespace ax25 {
namespace {

StationEvent::Kind KindOf(LinkEvent::Kind k) {
  switch (k) {
    case LinkEvent::Kind::kConnected:
      return StationEvent::Kind::kConnected;
    case LinkEvent::Kind::kReset:
      return StationEvent::Kind::kReset;
    case LinkEvent::Kind::kDisconnected:
      return StationEvent::Kind::kDisconnected;
    default:
      return StationEvent::Kind::kData;
  }
}

// The way back to a station is its frame's path reversed.
std::vector<Address> ReturnPath(const Frame& f) {
  // The path A,B becomes B,A, with flags cleared because nobody has repeated the answer yet.
  std::vector<Address> path(f.digis.rbegin(), f.digis.rend());
  for (Address& d : path) d.flag = false;
  return path;
}

}  // namespace

// The pointer goes into links_: do not use it after CollectAll, which may erase the entry, or
// after links_ grows.
Station::Entry* Station::Lookup(const Address& peer) {
  for (Entry& e : links_)
    if (e.link->peer() == peer) return &e;
  return nullptr;
}

const DataLink* Station::Find(const Address& peer) const {
  for (const Entry& e : links_)
    if (e.link->peer() == peer) return e.link.get();
  return nullptr;
}

void Station::Collect(DataLink& link, bool incoming) {
  for (const Frame& f : link.TakeFrames()) {
    std::string bytes = EncodeFrame(f);
    // A frame EncodeFrame cannot make is left out, so the TNC is not handed an empty one.
    if (!bytes.empty()) frames_.push_back(std::move(bytes));
  }
  for (LinkEvent& e : link.TakeEvents()) {
    StationEvent out;
    out.kind = KindOf(e.kind);
    out.peer = link.peer();
    out.incoming = incoming;
    out.reason = e.reason;
    out.data = std::move(e.data);
    events_.push_back(std::move(out));
  }
}

void Station::CollectAll() {
  for (Entry& e : links_) Collect(*e.link, e.incoming);
  // Has to follow the collecting, or a closed link's last frames and its kDisconnected event would
  // be lost with it.
  std::erase_if(links_, [](const Entry& e) { return e.link->state() == DataLink::kDisconnected; });
}

// A SABM(E) we do not accept: DM, and the terminal told when it was a caller.
void Station::Refuse(const Frame& f, bool tell) {
  Frame dm;
  dm.dest = f.src;
  dm.src = f.dest;
  dm.digis = ReturnPath(f);
  dm.command = false;
  dm.type = FrameType::kDM;
  // F in the DM mirrors P in the call.
  dm.poll = f.poll;
  frames_.push_back(EncodeFrame(dm));
  if (!tell) return;
  StationEvent refused;
  refused.kind = StationEvent::Kind::kRefused;
  refused.peer = f.src;
  refused.incoming = true;
  events_.push_back(std::move(refused));
}

ParseResult Station::Parse(std::string_view bytes, Frame& out) const {
  // A first reading modulo 8 finds the addresses; for an extended link both its result and its
  // fields are replaced by the second.
  const ParseResult result = ParseFrame(bytes, out);
  for (const Entry& e : links_) {
    const DataLink& l = *e.link;
    if (((out.src == l.peer() && out.dest == l.me()) ||
         (out.src == l.me() && out.dest == l.peer())) &&
        l.extended())
      return ParseFrame(bytes, out, true);
  }
  return result;
}

ParseResult Station::Receive(std::string_view bytes, double now) {
  Frame f;
  const ParseResult result = Parse(bytes, f);
  // Without a readable source there is no link to look for.
  Entry* e = f.src.call.empty() ? nullptr : Lookup(f.src);
  // Compares with the link's own callsign, not me_, which SetMyCall may have changed since.
  const bool ours = e && f.dest == e->link->me() && f.Repeated();
  if (result != ParseResult::kOk) {
    // One of our link's frames that it cannot take is answered all the same.
    if (ours && (result == ParseResult::kTooLong || result == ParseResult::kBadControl)) {
      e->link->Refuse(now);
      CollectAll();
    }
    return result;
  }
  heard_.Heard(f, me_, now);
  if (ours) {
    e->link->Receive(f, now);
    CollectAll();
    return result;
  }
  if (!transmit_ || !(f.dest == me_) || !f.Repeated()) return result;
  if (f.type == FrameType::kSABM || (f.type == FrameType::kSABME && s_.version == Version::k22)) {
    // One link a peer: it calls the call we have now while linked to our old one.
    if (e) {
      Refuse(f, false);
      return result;
    }
    auto link = std::make_unique<DataLink>(me_, f.src, ReturnPath(f), s_);
    // links_ holds outgoing links too: with max_links_ at 1, a link we opened makes a caller get
    // DM.
    if (accept_ && links_.size() < max_links_) {
      // Receive comes before CollectAll, which would erase a link still disconnected.
      link->Receive(f, now);
      links_.push_back({std::move(link), true});
      CollectAll();
      return result;
    }
    Refuse(f, true);
    return result;
  }
  // No link: a link at rest answers what needs an answer (DM) and stays at rest.
  DataLink idle(me_, f.src, ReturnPath(f), s_);
  // idle is not in links_, so its output is collected here before it goes out of scope.
  idle.Receive(f, now);
  Collect(idle, true);
  return result;
}

bool Station::Connect(const Address& peer, const std::vector<Address>& via, double now) {
  if (!transmit_ || Lookup(peer) || via.size() > kMaxDigipeaters) return false;
  links_.push_back({std::make_unique<DataLink>(me_, peer, via, s_), false});
  links_.back().link->Connect(now);
  CollectAll();
  return true;
}

std::string EncodeUi(const Address& src, const Address& dest, const std::vector<Address>& via,
                     std::string_view info, std::uint8_t pid) {
  Frame ui;
  ui.dest = dest;
  ui.src = src;
  ui.digis = via;
  for (Address& d : ui.digis) d.flag = false;
  ui.type = FrameType::kUI;
  ui.pid = pid;
  ui.info.assign(info);
  return EncodeFrame(ui);
}

bool Station::SendUi(const Address& dest, const std::vector<Address>& via, std::string_view info,
                     std::uint8_t pid) {
  if (!transmit_) return false;
  std::string bytes = EncodeUi(me_, dest, via, info, pid);
  if (bytes.empty()) return false;
  frames_.push_back(std::move(bytes));
  return true;
}

bool Station::Send(const Address& peer, std::string_view data, double now) {
  Entry* e = Lookup(peer);
  if (!e) return false;
  e->link->Send(data, now);
  CollectAll();
  return true;
}

void Station::Disconnect(const Address& peer, double now) {
  if (Entry* e = Lookup(peer)) {
    e->link->Disconnect(now);
    CollectAll();
  }
}

void Station::Tick(double now) {
  // CollectAll waits until the loop is over because it erases from links_.
  for (Entry& e : links_)
    if (e.link->NextDeadline() <= now) e.link->Tick(now);
  CollectAll();
}

double Station::NextDeadline() const {
  // Stays kNever when there are no links.
  double next = kNever;
  for (const Entry& e : links_) next = std::min(next, e.link->NextDeadline());
  return next;
}

std::vector<std::string> Station::TakeFrames() {
  // Leaves an empty queue behind, so each frame is handed out once.
  return std::exchange(frames_, {});
}

std::vector<StationEvent> Station::TakeEvents() {
  return std::exchange(events_, {});
}

}  // namespace ax25
