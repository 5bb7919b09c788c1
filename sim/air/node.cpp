/*
 * Runs one user's session as a state machine that decides what incoming bytes mean: command text,
 * input held during a call, or data to relay. A connect command places a second link through the
 * dialer, with the node as its caller. The answer either joins the two links or returns the user
 * to commands. When either side ends, the state changes first, so late callbacks from the other
 * side do nothing.
 */
#include "sim/air/node.h"

#include <vector>

#include "core/text.h"
#include "sim/air/callsign.h"
#include "sim/air/station_texts.h"

namespace sim {
namespace {

constexpr std::size_t kMaxLine = 256;

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  // The added space ends the last word, so it is stored like the others.
  for (char c : line + ' ') {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(core::ToUpper(word));
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

}  // namespace

void Node::OnConnected(Link& link, const std::string& from) {
  user_ = &link;
  user_call_ = from;
  EnterState(State::kCommand);
  user_->Send(AsLines(FillText(s_.prompt, {{"node", s_.call}})));
}

void Node::OnData(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    // The state is read again for each byte, because a command can change it: in "C N0SKY\rhello"
    // the bytes after the return are held in pending_.
    switch (state_) {
      case State::kCommand:
        if (c == '\r') {
          const std::string line = std::move(line_);
          line_.clear();
          // Bytes past kMaxLine are dropped, but the return still runs the shortened line.
          Command(line);
        } else if (c != '\n' && line_.size() < kMaxLine) {
          line_ += c;
        }
        break;
      case State::kCalling:
        pending_ += c;
        break;
      case State::kLinked:
        // The rest of the chunk goes on in one call, so nothing after it may be handled here
        // again.
        down_->CallerSend(bytes.substr(i));
        return;
      case State::kIdle:
      case State::kGone:
        return;
    }
  }
}

void Node::Command(const std::string& line) {
  const std::vector<std::string> words = Words(line);
  if (words.empty()) return;
  const std::string& verb = words[0];
  if (verb == "B" || verb == "BYE" || verb == "Q" || verb == "QUIT") {
    EnterState(State::kGone);
    user_->Disconnect();
    return;
  }
  if (verb != "C" && verb != "CONNECT") {
    Report("Invalid command");
    return;
  }
  const auto call = words.size() == 2 ? NormalCall(words[1]) : std::nullopt;
  if (!call) {
    Report("Invalid callsign");
    return;
  }
  target_ = *call;
  EnterState(State::kCalling);
  down_ = &dialer_.Call(user_call_, target_, {}, *this, s_.failure_time);
}

void Node::Report(const std::string& text) {
  if (user_) user_->Send(s_.call + "} " + text + "\r");
}

void Node::OnAnswer(CallOutcome outcome) {
  if (state_ != State::kCalling) return;
  switch (outcome) {
    case CallOutcome::kConnected:
      EnterState(State::kLinked);
      Report("Connected to " + target_);
      // Held input goes out before pending_ is cleared and ahead of anything relayed later, which
      // keeps the user's order.
      if (!pending_.empty()) down_->CallerSend(pending_);
      pending_.clear();
      return;
    case CallOutcome::kBusy:
      Report("Busy from " + target_);
      break;
    case CallOutcome::kNoAnswer:
      Report("Failure with " + target_);
      break;
  }
  down_ = nullptr;
  pending_.clear();
  EnterState(State::kCommand);
}

void Node::OnReceived(std::string_view bytes) {
  if (state_ == State::kLinked) user_->Send(bytes);
}

void Node::OnHangUp(HangUp why) {
  // kConfirmed only acknowledges a disconnect the node asked for itself.
  if (state_ != State::kLinked || why == HangUp::kConfirmed) return;
  // The far station went: so does the user, once what it sent has gone out.
  EnterState(State::kGone);
  down_ = nullptr;
  user_->Disconnect();
}

void Node::OnDisconnected() {
  // The old state picks how the onward link ends: a call still unanswered is aborted, while a
  // linked one disconnects behind the data already sent.
  const State was = state_;
  EnterState(State::kGone);
  if (!down_) return;
  if (was == State::kCalling) down_->CallerAbort();
  if (was == State::kLinked) down_->CallerDisconnect();
  down_ = nullptr;
}

}  // namespace sim
