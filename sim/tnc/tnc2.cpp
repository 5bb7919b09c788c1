/*
 * Acts as a TNC2 between a terminal and a simulated link. FromTerminal sends each byte to the
 * handler of the current mode: command lines go to Execute, converse text is gathered into lines,
 * and transparent bytes pass the escape watch and then the packet buffer. Data for the far end
 * leaves through SendData, which discards it unless the link is up. OnAnswer, OnReceived and
 * OnHangUp bring the link's side in, and LinkEnded closes every failed or finished link in the
 * same way. All of them share mode_, link_state_ and the timers on the scheduler.
 */
#include "sim/tnc/tnc2.h"

#include <algorithm>

#include "core/text.h"

namespace sim {
namespace {

constexpr char kCancelLine = 24;  // Ctrl-X
constexpr char kPass = 22;        // Ctrl-V: the next byte is taken as it is
constexpr std::size_t kMaxCommandLine = 256;

bool IsErase(char c) {
  return c == 8 || c == 127;
}

}  // namespace

Tnc2::Tnc2(Scheduler& scheduler, Dialer& dialer, TncSettings settings,
           std::vector<HeardStation> heard, std::function<void(std::string_view)> to_terminal)
    : scheduler_(scheduler),
      dialer_(dialer),
      s_(std::move(settings)),
      heard_(std::move(heard)),
      to_terminal_(std::move(to_terminal)),
      guard_(s_.guard_time) {}

Tnc2::~Tnc2() {
  // The timer callbacks hold `this`, so none may stay on the agenda after the object is gone.
  if (guard_timer_) scheduler_.Cancel(guard_timer_);
  if (lost_timer_) scheduler_.Cancel(lost_timer_);
  if (pactime_timer_) scheduler_.Cancel(pactime_timer_);
}

// Every change of mode passes here.
void Tnc2::EnterMode(Mode next) {
  // Buffered transparent data is sent before the mode changes; an unfinished command or converse
  // line is thrown away.
  if (mode_ == Mode::kTransparent) SendHeld();
  mode_ = next;
  line_.clear();
  pass_next_ = false;
  guard_.Drop();
  if (guard_timer_) scheduler_.Cancel(guard_timer_);
  guard_timer_ = 0;
}

void Tnc2::ToCommandMode() {
  EnterMode(Mode::kCommand);
  Output("\r");
  Prompt();
}

void Tnc2::SetLinkState(LinkState next) {
  link_state_ = next;
  if (next == LinkState::kIdle) {
    link_ = nullptr;
    held_.clear();  // nobody to send it to
  }
}

void Tnc2::FromTerminal(char c) {
  const double t = scheduler_.now();
  // A byte can arrive just as the closing silence ends, before the timer has run. Deciding first
  // may change the mode, and the switch below then treats the byte as command input.
  if (mode_ == Mode::kTransparent && guard_.DecisionDue(t)) GuardDecision();
  switch (mode_) {
    case Mode::kCommand:
      // Bytes outside transparent mode count as well, so the opening silence of an escape is
      // measured from the last byte typed in any mode.
      guard_.Note(t);
      CommandByte(c);
      break;
    case Mode::kConverse:
      guard_.Note(t);
      ConverseByte(c);
      break;
    case Mode::kTransparent:
      TransparentByte(c);
      break;
  }
}

void Tnc2::CommandByte(char c) {
  if (c == '\r') {
    Echo("\r");
    // The line is moved out and cleared first, so line_ is already empty while the command runs.
    const std::string line = std::move(line_);
    line_.clear();
    Execute(line);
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
  // Everything else (LF, Ctrl-C, the bytes that take a TNC out of KISS) is ignored.
}

void Tnc2::ConverseByte(char c) {
  if (pass_next_) {
    // The byte after Ctrl-V skips the tests below, so a CR or Ctrl-C becomes data. It is still cut
    // to seven bits unless eightbitconv is set.
    pass_next_ = false;
  } else if (c == kPass) {
    pass_next_ = true;
    return;
  } else if (c == GuardEscape::kCommandChar) {
    ToCommandMode();
    return;
  } else if (c == '\r') {
    line_ += c;
    Echo("\r");
    SendData(line_);
    line_.clear();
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
  // Without eightbitconv the top bit goes: 0xE9 becomes 0x69.
  if (!s_.eightbitconv) c = static_cast<char>(c & 0x7F);
  line_ += c;
  Echo(std::string_view(&c, 1));
  // PACLEN 0 stands for 256, as on a TNC2.
  if (line_.size() >= Paclen()) {
    // A full line goes out without waiting for a CR, and none is added.
    SendData(line_);
    line_.clear();
  }
}

void Tnc2::TransparentByte(char c) {
  // The packet timer runs from the terminal's last byte, even one the escape
  // watch still keeps back.
  if (pactime_timer_) scheduler_.Cancel(pactime_timer_);
  pactime_timer_ = 0;
  // Feed may return nothing while it keeps a Ctrl-C back. Hold is called all the same, since it
  // restarts the packet timer cancelled above if data is waiting.
  Hold(guard_.Feed(c, scheduler_.now()));
  ArmGuardTimer();
}

void Tnc2::Hold(std::string_view bytes) {
  if (s_.pactime <= 0) {
    SendData(bytes);
    return;
  }
  held_ += bytes;
  // With a packet length of 128, 300 held bytes leave as two packets of 128, and the other 44 wait
  // for the timer.
  while (held_.size() >= Paclen()) {
    SendData(std::string_view(held_).substr(0, Paclen()));
    held_.erase(0, Paclen());
  }
  if (!held_.empty() && !pactime_timer_) {
    pactime_timer_ = scheduler_.After(s_.pactime, [this] {
      pactime_timer_ = 0;
      SendHeld();
    });
  }
}

void Tnc2::SendHeld() {
  // This also runs from EnterMode with the timer still pending; left alone, it would fire later on
  // an empty or newer buffer.
  if (pactime_timer_) scheduler_.Cancel(pactime_timer_);
  pactime_timer_ = 0;
  const std::string bytes = std::move(held_);
  held_.clear();
  SendData(bytes);
}

void Tnc2::ArmGuardTimer() {
  if (guard_timer_) scheduler_.Cancel(guard_timer_);
  guard_timer_ = 0;
  const double at = guard_.DecisionTime();
  // The agenda takes a delay, not a time, hence the subtraction. A negative decision time means no
  // Ctrl-C is held and no timer is needed.
  if (at >= 0) guard_timer_ = scheduler_.After(at - scheduler_.now(), [this] { GuardDecision(); });
}

void Tnc2::GuardDecision() {
  if (guard_timer_) scheduler_.Cancel(guard_timer_);
  guard_timer_ = 0;
  std::string release;
  if (guard_.Decide(release)) {
    // The three Ctrl-Cs are used up by the escape, while data buffered before them is still sent
    // by EnterMode.
    ToCommandMode();
  } else {
    Hold(release);
  }
}

void Tnc2::SendData(std::string_view bytes) {
  // Without a link the data would go out unconnected, and nobody listens.
  if (!bytes.empty() && link_ && link_state_ == LinkState::kUp) link_->CallerSend(bytes);
}

void Tnc2::Output(std::string_view bytes) {
  if (bytes.empty()) return;
  // Transparent output must reach the terminal byte for byte, so no LF is added there.
  if (!s_.autolf || mode_ == Mode::kTransparent) {
    to_terminal_(bytes);
    return;
  }
  std::string out;
  out.reserve(bytes.size() + 8);
  for (char c : bytes) {
    out += c;
    if (c == '\r') out += '\n';
  }
  to_terminal_(out);
}

void Tnc2::Say(std::string_view line) {
  // The comparison ignores case. Only the matching line is held back; a reason such as the retry
  // count still appears.
  if (s_.fault_no_disconnected && core::ToUpper(line).find("DISCONNECTED") != std::string::npos)
    return;
  Output(std::string(line) + "\r");
}

double Tnc2::GiveUpTime(std::size_t digis) const {
  // With frack 3 and retry 10 a direct call gives up after 3 * 11 * 1 = 33 seconds, and one
  // through two digipeaters after 3 * 11 * 5 = 165. The lower bounds keep the time at one second
  // or more.
  return static_cast<double>(std::max(s_.frack, 1)) * (std::max(s_.retry, 0) + 1) *
         static_cast<double>(2 * digis + 1);
}

void Tnc2::OnAnswer(CallOutcome outcome) {
  // An answer that comes when no call is in progress any more is ignored.
  if (link_state_ != LinkState::kCalling) return;
  switch (outcome) {
    case CallOutcome::kConnected: {
      SetLinkState(LinkState::kUp);
      Say("*** CONNECTED to " + remote_);
      auto it = std::find_if(heard_.begin(), heard_.end(),
                             [&](const HeardStation& h) { return h.call == remote_; });
      // The old entry goes before the new one is put in front, so the station just connected heads
      // the list without a second entry.
      if (it != heard_.end()) heard_.erase(it);
      heard_.insert(heard_.begin(), {remote_, scheduler_.now()});
      if (mode_ == Mode::kCommand) EnterMode(Mode::kConverse);
      return;
    }
    case CallOutcome::kBusy:
      LinkEnded("*** " + remote_ + " busy");
      return;
    case CallOutcome::kNoAnswer:
      LinkEnded("*** retry count exceeded");
      return;
  }
}

void Tnc2::OnReceived(std::string_view bytes) {
  // Data still on its way while the link is closing is shown as well.
  if (link_state_ == LinkState::kUp || link_state_ == LinkState::kClosing) Output(bytes);
}

void Tnc2::OnHangUp(HangUp why) {
  if (link_state_ != LinkState::kUp && link_state_ != LinkState::kClosing) return;
  if (why != HangUp::kLost) {
    LinkEnded();
    return;
  }
  // The far end has gone quiet: the TNC tries it until its retries run out.
  SetLinkState(LinkState::kLost);
  // SetLinkState clears link_ only for kIdle, so it is done here; what the user types until the
  // timer fires is discarded.
  link_ = nullptr;
  lost_timer_ = scheduler_.After(GiveUpTime(0), [this] {
    lost_timer_ = 0;
    LinkEnded("*** retry count exceeded");
  });
}

// NEWMODE changes the mode before the reports, so they read as command-mode text.
void Tnc2::LinkEnded(const std::string& why) {
  if (lost_timer_) scheduler_.Cancel(lost_timer_);
  lost_timer_ = 0;
  // The link goes idle first, which empties held_, so EnterMode finds nothing left to send on a
  // dead link.
  SetLinkState(LinkState::kIdle);
  if (s_.newmode && mode_ != Mode::kCommand) EnterMode(Mode::kCommand);
  if (!why.empty()) Say(why);
  Say("*** DISCONNECTED");
  // The prompt comes after the reports, which is why the mode is changed by EnterMode and not by
  // ToCommandMode, which prompts at once.
  if (mode_ == Mode::kCommand) Prompt();
}

}  // namespace sim
