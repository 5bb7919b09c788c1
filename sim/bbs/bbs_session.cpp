/*
 * Drives one connection as a state machine in which the phase decides who reads the buffered
 * input. OnData appends to the buffer and Pump hands it to the challenge check, the command reader
 * or a transfer engine, looping as long as a step may have left work for the next phase. Engines
 * talk back through the BbsPort methods and end with Finish, which restores the command phase.
 * Delayed work runs on the link's scheduler and is tied to the session's lifetime.
 */
#include "sim/bbs/bbs_session.h"

#include "sim/air/station_texts.h"
#include "sim/bbs/bbs.h"

namespace sim {
namespace {

// A line longer than this without its CR is taken as it stands.
constexpr std::size_t kMaxLine = 1024;
// How long a hang-up waits for the last text to leave (in 0.2 s steps).
constexpr int kHangUpTries = 300;

}  // namespace

// Sessions from one factory share the options and a counter, so the first gets the seed, the
// second seed + 1, and so on. The counter sits behind a shared_ptr so that copies of the factory
// go on with the same count.
StationFactory MakeBbsFactory(BbsOptions options) {
  auto shared = std::make_shared<const BbsOptions>(std::move(options));
  auto count = std::make_shared<unsigned>(0);
  return [shared, count]() -> std::unique_ptr<Station> {
    return std::make_unique<BbsSession>(shared, shared->seed + (*count)++);
  };
}

// o_ refers into options_, so options_ must stay declared before it in the class.
BbsSession::BbsSession(std::shared_ptr<const BbsOptions> options, unsigned seed)
    : options_(std::move(options)), o_(*options_), rng_(seed) {}

void BbsSession::OnConnected(Link& link, const std::string& from) {
  link_ = &link;
  user_ = from;
  SendText(o_.sid);
  if (!o_.welcome.empty()) SendText(o_.welcome);
  if (o_.challenge != ChallengeKind::kNone && o_.challenge_on == ChallengeOn::kLogin &&
      !o_.password.empty()) {
    rounds_left_ = o_.challenge_rounds;
    EnterPhase(Phase::kLogin);
    AskChallenge();
  } else {
    ShowPrompt(false);
  }
}

void BbsSession::OnData(std::string_view bytes) {
  // In the other phases bytes are kept, even while kWaiting reads none of them.
  if (phase_ == Phase::kGone || phase_ == Phase::kIdle) return;
  input_ += bytes;
  Pump();
}

void BbsSession::OnDisconnected() {
  EnterPhase(Phase::kGone);
  link_ = nullptr;
}

void BbsSession::Send(std::string_view bytes) {
  if (link_ && !silent_ && !bytes.empty()) link_->Send(bytes);
}

double BbsSession::Now() const {
  return link_ ? link_->scheduler().now() : 0;
}

// The weak pointer turns the action into a no-op once the session is destroyed. Without a link
// nothing is scheduled and the result is 0, which Cancel ignores.
int BbsSession::Later(double delay, std::function<void()> action) {
  if (!link_) return 0;
  std::weak_ptr<int> alive = life_;
  return link_->scheduler().After(delay, [alive, action = std::move(action)] {
    if (alive.lock()) action();
  });
}

void BbsSession::Cancel(int id) {
  if (link_ && id) link_->scheduler().Cancel(id);
}

void BbsSession::Finish(double delay, std::string message, bool drop_input) {
  // Clears the same buffer the running engine is parsing, so an engine must not count on its
  // contents after calling Finish.
  if (drop_input) input_.clear();
  if (delay <= 0) {
    Send(message);
    ShowPrompt(true);
    Pump();  // from a timer; inside a Pump this returns at once and that Pump goes on
    return;
  }
  EnterPhase(Phase::kWaiting);
  Later(delay, [this, message = std::move(message)] {
    // A disconnect during the delay has moved the phase to kGone; showing the prompt would put the
    // session back into kCommand.
    if (phase_ != Phase::kWaiting) return;
    Send(message);
    ShowPrompt(true);
    Pump();
  });
}

void BbsSession::FallSilent() {
  silent_ = true;
}

void BbsSession::EnterPhase(Phase next) {
  phase_ = next;
  if (next == Phase::kGone) input_.clear();
}

// The line phases stop when no complete line is left. The engine phases go round again only if the
// phase changed, so that bytes behind a transfer's last frame reach the command reader.
void BbsSession::Pump() {
  if (pumping_) return;  // a handler's own sends never feed back, but stay safe
  pumping_ = true;
  for (bool more = true; more;) {
    std::string line;
    switch (phase_) {
      case Phase::kLogin:
      case Phase::kSys:
        if ((more = TakeLine(line))) OnChallengeAnswer(line);
        break;
      case Phase::kCommand:
        if ((more = TakeLine(line))) OnCommand(line);
        break;
      case Phase::kDescription:
        if ((more = TakeLine(line))) OnDescription();
        break;
      case Phase::kTextReceive:
        TakeText();
        more = phase_ != Phase::kTextReceive;
        break;
      case Phase::kYappSend:
        sender_->Process(input_);
        more = phase_ != Phase::kYappSend;
        break;
      case Phase::kYappReceive:
        receiver_->Process(input_);
        more = phase_ != Phase::kYappReceive;
        break;
      case Phase::kIdle:
      case Phase::kWaiting:
      case Phase::kGone:
        more = false;
        break;
    }
  }
  pumping_ = false;
}

// Cuts at CR and removes any LF, so "AB\r\nCD\r" yields "AB" and then "CD". Without a CR it waits
// until 1024 bytes are there and takes those as a line.
bool BbsSession::TakeLine(std::string& line) {
  auto end = input_.find('\r');
  if (end == std::string::npos) {
    if (input_.size() < kMaxLine) return false;
    end = kMaxLine;
    line = input_.substr(0, end);
    input_.erase(0, end);
  } else {
    line = input_.substr(0, end);
    input_.erase(0, end + 1);
  }
  std::erase(line, '\n');
  return true;
}

std::string BbsSession::Fill(std::string_view text, const TextArgs& args) const {
  return FillText(text, o_.callsign, user_, args);
}

void BbsSession::SendText(std::string_view text, const TextArgs& args) {
  Send(AsLines(Fill(text, args)));
}

void BbsSession::ShowPrompt(bool after_transfer) {
  // Entered before the fault check, so commands are still read when the prompt is withheld.
  EnterPhase(Phase::kCommand);
  if (o_.fault_no_prompt == NoPromptFault::kAlways ||
      (after_transfer && o_.fault_no_prompt == NoPromptFault::kAfterTransfer))
    return;
  SendText(file_mode_ ? o_.file_prompt : o_.prompt);
}

// The good-bye text must reach the caller before the link goes down.
void BbsSession::HangUpWhenSent(int tries_left) {
  if (!link_) return;
  // At most 300 waits of 0.2 s, about 60 s; after that the link is dropped even with text unsent.
  if (link_->Unsent() > 0 && tries_left > 0) {
    Later(0.2, [this, tries_left] { HangUpWhenSent(tries_left - 1); });
    return;
  }
  Link* link = link_;
  link_ = nullptr;
  link->Disconnect();  // may end this session; nothing of it is touched after
}

void BbsSession::AskChallenge() {
  challenge_ = MakeChallenge(o_, rng_);
  Send(challenge_.line + '\r');
}

void BbsSession::OnChallengeAnswer(const std::string& line) {
  if (line.empty()) return;  // stray returns are no answer
  const bool right = IsRightAnswer(o_, challenge_, line);
  // The counter only drops on a right answer: with three rounds the first two ask again, and the
  // third falls through to the prompt.
  if (right && --rounds_left_ > 0) {
    AskChallenge();
    return;
  }
  if (phase_ == Phase::kSys) {
    if (right) SendText(o_.password_ok);
    ShowPrompt(false);
    return;
  }
  if (right) {
    ShowPrompt(false);
    return;
  }
  SendText(o_.password_refused);
  HangUp();
}

void BbsSession::HangUp() {
  // Set at once, so input arriving while the good-bye text drains is ignored.
  EnterPhase(Phase::kGone);
  // From a timer, so that a Disconnect that ends this session finds no handler
  // of it still running.
  Later(0, [this] { HangUpWhenSent(kHangUpTries); });
}

}  // namespace sim
