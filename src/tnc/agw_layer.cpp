/*
 * Runs AX.25 links through an AGW server: requests turn into messages queued in frames_, and
 * messages from the server turn into events, heard stations or notes. Each link keeps a queue of
 * bytes and a count of the messages the server is taken to hold, and Push moves data on as that
 * count allows. The server is asked for its count, so the layer depends on Tick being called by
 * NextDeadline to get past an answer that does not come. A link goes up on the server's 'C' and is
 * forgotten on its 'd', or at once when Disconnect finds it not up.
 */
#include "tnc/agw_layer.h"

#include <algorithm>

#include "ax25/frame.h"

namespace tnc {
namespace {

using Kind = ax25::StationEvent::Kind;

// Direwolf takes from one to seven digipeaters in a 'v'.
constexpr std::size_t kMaxVia = 7;

std::optional<ax25::Address> CallOf(const std::string& text) {
  return ax25::ParseAddress(text);
}

// The frame of a raw message of radio `port`.
bool RawFrame(const ax25::AgwMessage& m, int port, ax25::Frame& out) {
  // The data starts with one byte that is not part of the frame, so more than one byte is needed
  // and parsing begins at the second.
  return m.kind == 'K' && m.port == port && m.data.size() > 1 &&
         ax25::ParseFrame(std::string_view(m.data).substr(1), out) == ax25::ParseResult::kOk;
}

}  // namespace

AgwLayer::AgwLayer(int port) : port_(port) {
  // Raw frames heard, for the stations heard.
  Put('k', {});
}

void AgwLayer::Put(char kind, const ax25::Address& from, const std::string& to, std::string data,
                   int pid) {
  ax25::AgwMessage m;
  m.port = port_;
  m.kind = kind;
  m.pid = pid;
  m.from = from.Text();
  m.to = to;
  m.data = std::move(data);
  frames_.push_back(ax25::AgwEncode(m));
}

void AgwLayer::SetMyCall(const ax25::Address& me) {
  if (me == me_) return;
  me_ = me;
  Register();
}

void AgwLayer::SetTransmit(bool on) {
  if (on == transmit_) return;
  transmit_ = on;
  Register();
}

// Brings the server's registration in line with the call and the transmit switch. Changing call A
// to B while transmitting queues 'x' for A, then 'X' for B. A refused call gets no 'x', as the
// server never took it; it stays in registered_, so it is not asked for again until the call or
// the switch changes.
void AgwLayer::Register() {
  const bool wanted = transmit_ && ax25::IsCallsign(me_);
  if (registered_ && (!wanted || !(*registered_ == me_))) {
    if (registration_ != Registration::kRefused) Put('x', *registered_, {});
    registered_.reset();
  }
  if (wanted && !registered_) {
    Put('X', {});
    registered_ = me_;
    registration_ = Registration::kAsked;
  }
}

AgwLayer::Link* AgwLayer::Find(const ax25::Address& peer) {
  for (Link& l : links_)
    if (l.peer == peer) return &l;
  return nullptr;
}

const AgwLayer::Link* AgwLayer::Find(const ax25::Address& peer) const {
  return const_cast<AgwLayer*>(this)->Find(peer);
}

void AgwLayer::Forget(const ax25::Address& peer) {
  links_.erase(std::remove_if(links_.begin(), links_.end(),
                              [&](const Link& l) { return l.peer == peer; }),
               links_.end());
}

long AgwLayer::Window() const {
  // Counted in messages, not bytes: maxframe 4 gives 8, and the clamp keeps the result between 2
  // and 14.
  return 2L * std::clamp(s_.maxframe, 1, 7);
}

void AgwLayer::Raise(Kind kind, const Link& link, ax25::DisconnectReason reason, std::string data) {
  ax25::StationEvent e;
  e.kind = kind;
  e.peer = link.peer;
  e.incoming = link.incoming;
  e.reason = reason;
  e.data = std::move(data);
  events_.push_back(std::move(e));
}

bool AgwLayer::Connect(const ax25::Address& peer, const std::vector<ax25::Address>& via,
                       double /*now*/) {
  if (Find(peer) || via.size() > kMaxVia || !transmit_) return false;
  // A mark left by an earlier dropped link would make OnConnected turn away a later call from this
  // peer.
  dropped_.erase(std::remove(dropped_.begin(), dropped_.end(), peer), dropped_.end());
  if (via.empty()) {
    Put('C', peer.Text());
  } else {
    // The path is one count byte followed by a field of fixed width for each digipeater, padded
    // with zero bytes.
    std::string path(1, static_cast<char>(via.size()));
    for (const ax25::Address& digi : via) {
      std::string field = digi.Text();
      field.resize(ax25::kAgwCallField, '\0');
      path += field;
    }
    Put('v', peer.Text(), path);
  }
  // The link keeps the call it was made with, so its messages still carry that call after
  // SetMyCall changes me_.
  links_.emplace_back(peer, me_);
  links_.back().via = via;
  return true;
}

bool AgwLayer::SendUi(const ax25::Address& dest, const std::vector<ax25::Address>& via,
                      std::string_view info, std::uint8_t pid) {
  if (!transmit_) return false;
  const std::string frame = ax25::EncodeUi(me_, dest, via, info, pid);
  if (frame.empty()) return false;
  // The byte ahead of the frame carries the radio port in its upper four bits: port 2 gives 0x20.
  // RawFrame skips the same byte on the way in.
  Put('K', dest.Text(), std::string(1, static_cast<char>(port_ << 4)) + frame);
  return true;
}

bool AgwLayer::AsFrame(std::string_view bytes, ax25::Frame& out) const {
  ax25::AgwMessage m;
  return ax25::AgwDecode(bytes, m) && RawFrame(m, port_, out);
}

std::vector<ax25::Address> AgwLayer::Path(const ax25::Address& peer) const {
  const Link* link = Find(peer);
  return link ? link->via : std::vector<ax25::Address>{};
}

bool AgwLayer::Send(const ax25::Address& peer, std::string_view data, double now) {
  Link* link = Find(peer);
  if (!link || link->state == State::kClosing) return false;
  // Data is taken while the call is still being made; Push leaves it in the queue until the link
  // is up.
  link->queue += data;
  Push(*link, now);
  return true;
}

// Hands data to the server while it holds fewer than two windows of it, and
// once it holds none of a link being closed, the disconnect.
void AgwLayer::Push(Link& link, double now) {
  if (link.state == State::kConnecting) return;
  // With paclen 256, a queue of 600 bytes goes out as messages of 256, 256 and 88 bytes, if the
  // window has room for three.
  const std::size_t paclen = static_cast<std::size_t>(std::clamp(s_.paclen, 1, 256));
  while (!link.queue.empty() && link.outstanding < Window()) {
    const std::size_t n = std::min(paclen, link.queue.size());
    Put('D', link.me, link.peer.Text(), link.queue.substr(0, n), ax25::kPidNoLayer3);
    link.queue.erase(0, n);
    ++link.outstanding;
    ++link.handed;
  }
  // One question is open at a time. handed_asked marks how much had been handed over when it was
  // put, so that messages sent after it can be added to the answer. While asked is set, ask_at is
  // the time limit for the answer; otherwise it is the earliest time for the next question.
  if (link.outstanding > 0 && !link.asked && link.ask_at <= now) {
    Put('Y', link.me, link.peer.Text());
    link.asked = true;
    link.handed_asked = link.handed;
    link.ask_at = now + kAnswerWithin;
  }
  if (link.state == State::kClosing && !link.released && link.queue.empty() &&
      link.outstanding == 0) {
    Put('d', link.me, link.peer.Text());
    link.released = true;
  }
}

void AgwLayer::Disconnect(const ax25::Address& peer, double now) {
  Link* link = Find(peer);
  if (!link) return;
  // The first request on a link that is up only marks it closing, so that queued data still goes
  // out before Push sends the 'd'.
  if (link->state == State::kUp) {
    link->state = State::kClosing;
    Push(*link, now);
    return;
  }
  // Asked again, or while the call is being made: dropped at once.
  if (!link->released) Put('d', link->me, peer.Text());
  Raise(Kind::kDisconnected, *link);
  // Remembers the peer, so that a 'C' still on its way from the server is answered with a
  // disconnect and not taken as a new call.
  dropped_.push_back(peer);
  Forget(peer);
}

void AgwLayer::Tick(double now) {
  for (Link& link : links_) {
    if (link.asked && link.ask_at <= now) {
      // No answer: what was handed over before the question is taken as gone.
      link.asked = false;
      // With 8 messages handed over at the question and 10 now, 2 remain outstanding. Without this
      // a lost answer would keep the window full and hold the link up for good.
      link.outstanding = link.handed - link.handed_asked;
      link.ask_at = now;
    }
    Push(link, now);
  }
}

double AgwLayer::NextDeadline() const {
  // Links with no open question and nothing outstanding set no deadline.
  double next = ax25::kNever;
  for (const Link& link : links_)
    if (link.state != State::kConnecting && (link.asked || link.outstanding > 0))
      next = std::min(next, link.ask_at);
  return next;
}

std::size_t AgwLayer::BytesUnsent(const ax25::Address& peer) const {
  const Link* link = Find(peer);
  // Counts only bytes not yet handed over; what the server still holds is not included.
  return link ? link->queue.size() : 0;
}

void AgwLayer::Receive(std::string_view bytes, double now) {
  ax25::AgwMessage m;
  if (!ax25::AgwDecode(bytes, m) || m.port != port_) return;
  OnMessage(m, now);
}

void AgwLayer::OnMessage(const ax25::AgwMessage& m, double now) {
  const auto from = CallOf(m.from);
  const auto to = CallOf(m.to);
  switch (m.kind) {
    case 'X':
      // Only an answer to the open question about the current call counts; a late one for an
      // earlier call is passed over.
      if (registration_ != Registration::kAsked || !from || !registered_ || !(*from == *registered_))
        return;
      if (!m.data.empty() && m.data[0] == 1) {
        registration_ = Registration::kDone;
      } else {
        registration_ = Registration::kRefused;
        notes_.push_back("*** " + me_.Text() +
                         " refused by the AGW server: another program has registered it, or "
                         "its radio port " +
                         std::to_string(port_) + " takes no connects");
      }
      return;
    case 'C':
      if (from) OnConnected(*from);
      return;
    case 'd':
      if (from) OnDisconnected(*from, m.data.find("RETRYOUT") != std::string::npos);
      return;
    case 'D':
      if (from) {
        Link* link = Find(*from);
        if (link && link->state != State::kConnecting && !m.data.empty())
          Raise(Kind::kData, *link, ax25::DisconnectReason::kNormal, m.data);
      }
      return;
    case 'Y':
      // Our call first, as Direwolf answers; the other order is taken too.
      if (from && to) {
        const Link* link = Find(*to);
        // The peer is the second call when a link to it was made under the first; otherwise the
        // first call is taken as the peer.
        OnCount(link && link->me == *from ? *to : *from, ax25::AgwNumber(m.data), now);
      }
      return;
    case 'K': {
      ax25::Frame f;
      if (RawFrame(m, port_, f)) heard_.Heard(f, me_, now);
      return;
    }
    default:
      // Version, ports, heard lists, monitor texts: nothing for the TNC. A
      // kind of no AGW server we know is said once, and left.
      if (std::string_view("RGgyHUTISMV").find(m.kind) == std::string_view::npos &&
          unknown_kinds_.find(m.kind) == std::string::npos) {
        unknown_kinds_ += m.kind;
        notes_.push_back(std::string("*** AGW server: messages of kind '") + m.kind +
                         "' mean nothing here and are left");
      }
      return;
  }
}

void AgwLayer::OnConnected(const ax25::Address& peer) {
  if (Link* link = Find(peer)) {
    // Again on a link that is up: the server's AX.25 was reset (the peer
    // called anew), and what it held may be lost.
    const bool reset = link->state != State::kConnecting;
    if (!reset) link->state = State::kUp;
    Raise(reset ? Kind::kReset : Kind::kConnected, *link);
    return;
  }
  const auto dropped = std::find(dropped_.begin(), dropped_.end(), peer);
  if (dropped != dropped_.end() || !accept_ || links_.size() >= max_links_) {
    // The server's AX.25 has taken the call already; all we can do is end it.
    Put('d', peer.Text());
    // The refusal is raised once for a peer. Further calls from it get only the 'd', until the
    // server reports a disconnect and OnDisconnected clears the mark.
    if (dropped == dropped_.end()) {
      dropped_.push_back(peer);
      Raise(Kind::kRefused, Link{peer, me_, State::kUp, true});
    }
    return;
  }
  links_.emplace_back(peer, me_, State::kUp, true);
  Raise(Kind::kConnected, links_.back());
}

void AgwLayer::OnDisconnected(const ax25::Address& peer, bool retry_out) {
  dropped_.erase(std::remove(dropped_.begin(), dropped_.end(), peer), dropped_.end());
  Link* link = Find(peer);
  if (!link) return;
  using Reason = ax25::DisconnectReason;
  // A retry text from the server decides first; without one, an end during the call means busy,
  // and on any other link a normal end.
  Reason reason = Reason::kNormal;
  if (retry_out) {
    reason = Reason::kRetryCount;
  } else if (link->state == State::kConnecting) {
    reason = Reason::kBusy;
  }
  // The event copies from the link, so it must be raised before Forget erases it.
  Raise(Kind::kDisconnected, *link, reason);
  Forget(peer);
}

void AgwLayer::OnCount(const ax25::Address& peer, long count, double now) {
  Link* link = Find(peer);
  if (!link || !link->asked || count < 0) return;
  link->asked = false;
  // The count describes the moment of the question, so later messages are added: an answer of 5,
  // with 8 handed over then and 10 now, gives 7.
  link->outstanding = count + (link->handed - link->handed_asked);
  link->ask_at = now + kAskEvery;
  Push(*link, now);
}

}  // namespace tnc
