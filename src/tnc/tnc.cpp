#include "tnc/tnc.h"

#include <algorithm>
#include <utility>

#include "ax25/monitor.h"
#include "core/control_chars.h"
#include "core/text.h"
#include "tnc/own_ax25.h"

namespace tnc {
namespace {

constexpr char kCancelLine = 24;  // Ctrl-X
constexpr char kPass = 22;        // Ctrl-V: the next byte is data, whatever it is
constexpr std::size_t kMaxCommandLine = 256;
// Transparent data short of PACLEN goes out once the terminal has been quiet
// this long (a TNC2's PACTIME AFTER 2).
constexpr double kPacTime = 0.2;
constexpr double kGuardTime = 1.0;
// Quiet from the terminal after the start before the missing callsign is
// mentioned: longer than the start-up file's pauses between its lines.
constexpr double kStartNoteDelay = 3.0;
// How long callers are refused after a link lost in transparent mode: well
// past the second of quiet a transfer waits for before it ends as on a
// lost link.
constexpr double kCallersHeldAfterTransfer = 3.0;
// A caller without an answer tries again every few seconds; it is mentioned
// once a minute at most.
constexpr double kCallNoteSpacing = 60.0;
constexpr std::string_view kNoCallText =
    "*** MYCALL is not set: type MYCALL and your call, or put MYCALL in SKYDRIFT.INI";

bool IsErase(char c) {
  return c == 8 || c == 127;
}

ax25::Address CallOrNocall(const std::string& call) {
  if (auto a = ax25::ParseAddress(call)) return *a;
  return {"NOCALL", 0};
}

}  // namespace

Tnc::Tnc(Parameters p, std::unique_ptr<LinkLayer> below)
    : p_(std::move(p)),
      below_(below ? std::move(below)
                   : std::make_unique<OwnAx25>(CallOrNocall(p_.mycall), LinkSettings())),
      station_(*below_),
      guard_(kGuardTime) {
  Apply();
  Prompt();
}

bool Tnc::CallSet() const {
  return ax25::ParseCallsign(p_.mycall).has_value();
}

void Tnc::NoCallNote() {
  // In transparent mode the terminal's bytes are a file's.
  if (mode_ != Mode::kTransparent) Say(kNoCallText);
}

ax25::LinkSettings Tnc::LinkSettings() const {
  ax25::LinkSettings s;
  s.maxframe = p_.maxframe;
  s.maxframe_ext = p_.emaxframe;
  s.version = p_.version;
  s.paclen = static_cast<int>(Paclen());
  s.frack = p_.frack;
  s.retry = p_.retry;
  s.resptime = p_.resptime / 10.0;
  s.check = p_.check * 10.0;
  s.bit_rate = p_.hbaud;
  s.txdelay = p_.txdelay / 100.0;
  return s;
}

// After a change of the parameters: links made from now on use them.
void Tnc::Apply() {
  station_.SetMyCall(CallOrNocall(p_.mycall));
  station_.SetSettings(LinkSettings());
  station_.SetAcceptIncoming(p_.conok && callers_held_until_ <= now_);
  station_.SetTransmit(CallSet());
}

void Tnc::EnterMode(Mode next) {
  if (mode_ == Mode::kTransparent) SendHeld();
  mode_ = next;
  // From here the bytes are a file's: no mark among them.
  if (next == Mode::kTransparent) heard_text_ = false;
  line_.clear();
  pass_next_ = false;
  guard_.Reset();
}

void Tnc::ToCommandMode() {
  EnterMode(Mode::kCommand);
  Output("\r");
  Prompt();
}

void Tnc::FromTerminal(std::string_view bytes, double now) {
  Tick(now);
  if (start_note_at_ != ax25::kNever) start_note_at_ = now_ + kStartNoteDelay;
  for (char c : bytes) {
    switch (mode_) {
      case Mode::kCommand:
        guard_.Note(now);
        CommandByte(c);
        break;
      case Mode::kConverse:
        guard_.Note(now);
        ConverseByte(c);
        break;
      case Mode::kTransparent:
        held_since_ = now;
        Hold(guard_.Feed(c, now));
        break;
    }
  }
  Collect();
}

// The frame before the timers due meanwhile: a poll that finds an
// acknowledgement overdue is answered by one frame, not by the late
// acknowledgement and then the answer.
void Tnc::FromRadio(std::string_view frame, double now) {
  now_ = std::max(now_, now);
  ax25::Frame f;
  if (station_.AsFrame(frame, f)) {
    const bool ours = f.src == station_.my_call();
    if (!ours || p_.mxmit) Monitor(f);
    if (!ours && p_.beacon_after) ArmBeacon();
    const bool call = f.type == ax25::FrameType::kSABM || f.type == ax25::FrameType::kSABME;
    if (!CallSet() && call && f.dest == station_.my_call() && f.Repeated() &&
        call_note_at_ + kCallNoteSpacing <= now_) {
      call_note_at_ = now_;
      Say("*** CONNECT request: " + f.src.Text());
      NoCallNote();
    }
  }
  station_.Receive(frame, now_);
  Collect();
  Tick(now);
}

// Not in transparent mode (the bytes are a file's), and from a connect on
// only with MCON: a frame heard must not read as the answer the terminal or
// the download job waits for ("CONNECTED TO", "BUSY").
bool Tnc::Monitoring() const {
  return p_.monitor && mode_ != Mode::kTransparent && (p_.mcon || link_ == LinkState::kIdle);
}

void Tnc::Monitor(const ax25::Frame& f) {
  if (!Monitoring() || (!p_.mall && f.type != ax25::FrameType::kUI)) return;
  heard_text_ = false;  // a header is no report of ours: it needs no mark
  Output(ax25::MonitorLines(f, p_.mrpt, p_.mstamp ? core::TimeText(now_) : std::string()));
  heard_text_ = ax25::MonitorShowsInfo(f);
}

void Tnc::ArmBeacon() {
  beacon_at_ = p_.beacon > 0 ? now_ + 60.0 * p_.beacon : ax25::kNever;
}

void Tnc::Beacon() {
  beacon_at_ = p_.beacon_after || p_.beacon == 0 ? ax25::kNever : now_ + 60.0 * p_.beacon;
  if (p_.btext.empty()) return;
  if (!CallSet()) {
    NoCallNote();
    return;
  }
  station_.SendUi(p_.unproto, p_.unproto_via, p_.btext);
}

// Converse-mode text with no link goes out unconnected, in frames of PACLEN.
void Tnc::SendUnproto(std::string_view data) {
  if (!CallSet()) {
    NoCallNote();
    return;
  }
  for (std::size_t at = 0; at < data.size(); at += Paclen())
    station_.SendUi(p_.unproto, p_.unproto_via, data.substr(at, Paclen()));
}

void Tnc::Tick(double now) {
  now_ = std::max(now_, now);
  if (!started_) {
    started_ = true;
    if (!CallSet()) start_note_at_ = now_ + kStartNoteDelay;
  }
  if (start_note_at_ <= now_) {
    start_note_at_ = ax25::kNever;
    // On a line of its own, and a fresh prompt after it in command mode.
    const bool prompt = mode_ == Mode::kCommand;
    if (!CallSet()) {
      if (prompt) Output("\r");
      NoCallNote();
      if (prompt) Prompt();
    }
  }
  if (mode_ == Mode::kTransparent && guard_.DecisionTime() <= now_) {
    std::string data;
    if (guard_.Decide(data)) {
      ToCommandMode();
    } else {
      Hold(data);
    }
  }
  if (mode_ == Mode::kTransparent && !held_.empty() && held_since_ + kPacTime <= now_) SendHeld();
  if (callers_held_until_ <= now_ && callers_held_until_ > -ax25::kNever) {
    callers_held_until_ = -ax25::kNever;
    station_.SetAcceptIncoming(p_.conok);
  }
  if (beacon_at_ <= now_) Beacon();
  station_.Tick(now_);
  Collect();
}

double Tnc::NextDeadline() const {
  double next = std::min({station_.NextDeadline(), start_note_at_, beacon_at_,
                           callers_held_until_ > now_ ? callers_held_until_ : ax25::kNever});
  if (mode_ == Mode::kTransparent) {
    next = std::min(next, guard_.DecisionTime());
    if (!held_.empty()) next = std::min(next, held_since_ + kPacTime);
  }
  return next;
}

void Tnc::CommandByte(char c) {
  if (c == '\r') {
    Echo("\r");
    Execute(std::exchange(line_, {}));
  } else if (IsErase(c)) {
    if (!line_.empty()) {
      line_.pop_back();
      Echo("\b \b");
    }
  } else if (c == kCancelLine) {
    line_.clear();
    Echo("\\\r");
  } else if (c >= 32 && c < 127 && line_.size() < kMaxCommandLine) {
    line_ += c;
    Echo(std::string_view(&c, 1));
  }
  // LF, Ctrl-C and the bytes of a KISS exit mean nothing here.
}

void Tnc::ConverseByte(char c) {
  // A byte after Ctrl-V skips the tests below, so even a CR or Ctrl-C joins the line as data,
  // though bit 7 is still stripped unless 8BITCONV is on.
  if (pass_next_) {
    pass_next_ = false;
  } else if (c == kPass) {
    pass_next_ = true;
    return;
  } else if (c == core::kCtrlC) {
    ToCommandMode();
    return;
  } else if (c == '\r') {
    line_ += c;
    Echo("\r");
    SendData(std::exchange(line_, {}));
    return;
  } else if (IsErase(c)) {
    if (!line_.empty()) {
      line_.pop_back();
      Echo("\b \b");
    }
    return;
  } else if (c == kCancelLine) {
    line_.clear();
    Echo("\\\r");
    return;
  }
  if (!p_.eightbitconv) c = static_cast<char>(c & 0x7F);
  line_ += c;
  Echo(std::string_view(&c, 1));
  if (line_.size() >= Paclen()) SendData(std::exchange(line_, {}));
}

void Tnc::Hold(std::string_view data) {
  held_ += data;
  const std::size_t paclen = Paclen();
  // Only whole packets go now: with PACLEN 128 and 300 bytes held, 256 are sent and 44 wait for
  // more data or kPacTime.
  std::size_t whole = held_.size() - held_.size() % paclen;
  if (whole > 0) {
    SendData(std::string_view(held_).substr(0, whole));
    held_.erase(0, whole);
  }
}

void Tnc::SendHeld() {
  SendData(std::exchange(held_, {}));
}

void Tnc::SendData(std::string_view data) {
  if (data.empty()) return;
  if (link_ == LinkState::kUp) {
    station_.Send(peer_, data, now_);
  } else if (link_ == LinkState::kIdle && mode_ == Mode::kConverse) {
    // Transparent data with no link is dropped: a file's bytes do not belong on the air.
    SendUnproto(data);
  }
}

bool Tnc::CanTakeMore() const {
  if (link_ != LinkState::kUp) return true;
  const std::size_t unsent = station_.BytesUnsent(peer_) + held_.size();
  const int window = station_.SendWindow(peer_);
  return unsent <
         static_cast<std::size_t>(window > 0 ? window : std::clamp(p_.maxframe, 1, 7)) * Paclen();
}

void Tnc::Collect() {
  for (const std::string& note : station_.TakeNotes())
    if (mode_ != Mode::kTransparent) Say(note);
  // An event may lead to more (a link dropped on a reset).
  for (auto events = station_.TakeEvents(); !events.empty(); events = station_.TakeEvents())
    for (const ax25::StationEvent& e : events) OnEvent(e);
}

void Tnc::OnEvent(const ax25::StationEvent& e) {
  using Kind = ax25::StationEvent::Kind;
  const std::string call = e.peer.Text();
  switch (e.kind) {
    case Kind::kRefused:
      // Not while callers are held off: the report of the lost link must
      // stay the last thing the transfer reads.
      if (callers_held_until_ <= now_) Say("*** CONNECT request: " + call);
      return;
    case Kind::kConnected:
      if (e.incoming) {
        if (link_ != LinkState::kIdle) return;  // the station refuses a second link
        Say("*** CONNECT request: " + call);
        peer_ = e.peer;
      } else if (!(e.peer == peer_) || link_ != LinkState::kConnecting) {
        return;
      }
      link_ = LinkState::kUp;
      Say("*** CONNECTED to " + call + PathText(e.peer));
      if (e.incoming && p_.cmsg && !p_.ctext.empty()) station_.Send(peer_, p_.ctext + "\r", now_);
      if (mode_ == Mode::kCommand) EnterMode(Mode::kConverse);
      return;
    case Kind::kReset:
      if (!(e.peer == peer_) || link_ != LinkState::kUp) return;
      Say("*** LINK RESET");
      // In transparent mode the bytes are a file's, and one with a gap is no
      // use: the link ends, so the transfer ends as on a lost link, its part
      // kept for a resume.
      if (mode_ == Mode::kTransparent) {
        station_.Disconnect(peer_, now_);
        station_.Disconnect(peer_, now_);
      }
      return;
    case Kind::kData:
      if (e.peer == peer_ && link_ != LinkState::kIdle) Output(e.data);
      return;
    case Kind::kDisconnected:
      if (!(e.peer == peer_) || link_ == LinkState::kIdle) return;
      switch (e.reason) {
        case ax25::DisconnectReason::kBusy:
          LinkEnded("*** " + call + " busy");
          return;
        case ax25::DisconnectReason::kRetryCount:
          LinkEnded("*** retry count exceeded");
          return;
        case ax25::DisconnectReason::kNormal:
          LinkEnded({});
          return;
      }
  }
}

void Tnc::PortLost() {
  if (link_ != LinkState::kIdle) LinkEnded({});
}

// NEWMODE changes the mode first, so the reports read as command-mode text.
void Tnc::LinkEnded(const std::string& why) {
  // A transfer learns of a lost link from the report being the last thing
  // it reads for a moment. A caller taken at once (a BBS that restarted and
  // calls again) would bury it under a new link's reports and text, read as
  // the file's; so callers are refused until the transfer has seen it.
  if (mode_ == Mode::kTransparent) {
    callers_held_until_ = now_ + kCallersHeldAfterTransfer;
    station_.SetAcceptIncoming(false);
  }
  link_ = LinkState::kIdle;
  held_.clear();
  if (p_.newmode && mode_ != Mode::kCommand) EnterMode(Mode::kCommand);
  if (!why.empty()) Say(why);
  Say("*** DISCONNECTED");
  if (mode_ == Mode::kCommand) Prompt();
}

// " VIA A,B" for a link through digipeaters, as a TNC2 reports it.
std::string Tnc::PathText(const ax25::Address& peer) const {
  const std::vector<ax25::Address> path = station_.Path(peer);
  if (path.empty()) return {};
  std::string out = " VIA ";
  for (const ax25::Address& d : path) out += (out.size() > 5 ? "," : "") + d.Text();
  return out;
}

void Tnc::Output(std::string_view bytes) {
  if (heard_text_ && !bytes.empty()) {
    heard_text_ = false;
    output_ += '\b';
  }
  if (!p_.autolf || mode_ == Mode::kTransparent) {
    output_ += bytes;
    return;
  }
  for (char c : bytes) {
    output_ += c;
    if (c == '\r') output_ += '\n';
  }
}

void Tnc::Say(std::string_view line) {
  Output(line);
  Output("\r");
}

std::string Tnc::TakeOutput() {
  return std::exchange(output_, {});
}

std::vector<std::string> Tnc::TakeFrames() {
  std::vector<std::string> frames = station_.TakeFrames();
  if (p_.mxmit)
    for (const std::string& bytes : frames) {
      ax25::Frame f;
      if (station_.AsFrame(bytes, f)) Monitor(f);
    }
  return frames;
}

bool Tnc::TakeChannelChange() {
  return std::exchange(channel_changed_, false);
}

}  // namespace tnc
