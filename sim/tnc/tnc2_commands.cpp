// The TNC's command interpreter: each word can be cut short down to its
// shortest form, in any case, as on a TNC2.
#include <cstdlib>
#include <optional>

#include "core/text.h"
#include "sim/air/callsign.h"
#include "sim/tnc/tnc2.h"

namespace sim {
namespace {

// The on/off and numeric parameters all share kSetting; the full name in their kWords entry tells
// Setting() which one is meant.
enum class Cmd { kConnect, kConverse, kDisconnect, kTrans, kMheard, kMycall, kSetting };

struct Word {
  std::string_view name;
  // The fewest letters that may be typed. It settles clashes between words that begin alike: M is
  // MONITOR, because MAXFRAME, MHEARD, MYCALL and their like need two letters.
  std::size_t shortest;
  Cmd cmd;
};

// The first entry that the typed word abbreviates wins, so CON is CONNECT.
constexpr Word kWords[] = {
    {"8BITCONV", 1, Cmd::kSetting},  {"AUTOLF", 2, Cmd::kSetting},
    {"CONNECT", 1, Cmd::kConnect},   {"CONOK", 4, Cmd::kSetting},
    {"CONVERSE", 4, Cmd::kConverse}, {"DISCONNECT", 1, Cmd::kDisconnect},
    {"ECHO", 1, Cmd::kSetting},      {"FRACK", 1, Cmd::kSetting},
    {"K", 1, Cmd::kConverse},        {"MAXFRAME", 2, Cmd::kSetting},
    {"MHEARD", 2, Cmd::kMheard},     {"MONITOR", 1, Cmd::kSetting},
    {"MYCALL", 2, Cmd::kMycall},     {"NEWMODE", 2, Cmd::kSetting},
    {"PACLEN", 1, Cmd::kSetting},    {"RETRY", 2, Cmd::kSetting},
    {"TRANS", 1, Cmd::kTrans},       {"TXDELAY", 2, Cmd::kSetting},
};

// Expects the typed word in upper case already. It must be a prefix of the name, at least
// `shortest` long. CONV passes over CONNECT, which differs at the fourth letter, and CONOK, and so
// finds CONVERSE. Returns null when nothing fits.
const Word* FindWord(const std::string& typed) {
  for (const Word& w : kWords)
    if (typed.size() >= w.shortest && typed.size() <= w.name.size() &&
        w.name.compare(0, typed.size(), typed) == 0)
      return &w;
  return nullptr;
}

// Words split at blanks and commas.
std::vector<std::string> Split(const std::string& line) {
  // A run of separators gives no empty words, so "C X V A, B" becomes C, X, V, A and B, and a
  // blank line gives an empty list.
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string holds an unspecified value, so it must be cleared before the next word
      // is gathered.
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// Takes the word in any case; nullopt lets Setting() answer "?bad" and leave the value alone.
std::optional<bool> OnOff(const std::string& word) {
  const std::string w = core::ToUpper(word);
  if (w == "ON" || w == "YES" || w == "Y") return true;
  if (w == "OFF" || w == "NO" || w == "N") return false;
  return std::nullopt;
}

const char* OnOffText(bool value) {
  return value ? "ON" : "OFF";
}

}  // namespace

// Runs one typed line. Who prints the prompt depends on the command: those that break out of the
// switch get it at the end, while connect, disconnect and the mode changes return, since they
// settle the prompt themselves or leave command mode.
void Tnc2::Execute(const std::string& line) {
  const std::vector<std::string> words = Split(line);
  if (words.empty()) {
    Prompt();
    return;
  }
  const Word* word = FindWord(core::ToUpper(words[0]));
  // The list is not empty here, so begin() + 1 is valid. Arguments keep the case they were typed
  // in; the code that uses them converts it.
  const std::vector<std::string> args(words.begin() + 1, words.end());
  if (!word) {
    Say("?EH");
    Prompt();
    return;
  }
  switch (word->cmd) {
    case Cmd::kConnect:
      Connect(args);
      return;
    case Cmd::kDisconnect:
      Disconnect();
      return;
    case Cmd::kConverse:
      EnterMode(Mode::kConverse);
      return;
    case Cmd::kTrans:
      EnterMode(Mode::kTransparent);
      return;
    case Cmd::kMheard:
      ShowHeard();
      break;
    case Cmd::kMycall:
      if (args.empty()) {
        Say("MYCALL " + s_.mycall);
      } else if (auto call = NormalCall(args[0])) {
        Say("MYCALL was " + s_.mycall);
        // Changed only after the old call has been shown. Connect() reads it when it places a
        // call, so a new call counts from the next connect.
        s_.mycall = *call;
      } else {
        Say("?bad");
      }
      break;
    case Cmd::kSetting:
      // The full name is passed, not the typed short form, because Setting() compares whole names
      // and prints them in its answer.
      Setting(std::string(word->name), args);
      break;
  }
  Prompt();
}

void Tnc2::Connect(const std::vector<std::string>& args) {
  if (args.empty()) {
    switch (link_state_) {
      case LinkState::kIdle:
        Say("Link state is: DISCONNECTED");
        break;
      case LinkState::kCalling:
        Say("Link state is: CONNECT in progress");
        break;
      case LinkState::kClosing:
        Say("Link state is: DISCONNECT in progress");
        break;
      case LinkState::kUp:
      // A lost link still reads as connected here, though Disconnect() handles the two states
      // differently.
      case LinkState::kLost:
        Say("Link state is: CONNECTED to " + remote_);
        break;
    }
    Prompt();
    return;
  }
  // A new call needs an idle link: one that is still calling, closing or lost refuses it too.
  if (link_state_ != LinkState::kIdle) {
    Say("Not while connected");
    Prompt();
    return;
  }
  const auto call = NormalCall(args[0]);
  std::vector<std::string> digis;
  bool bad = !call;
  if (!bad && args.size() > 1) {
    const std::string via = core::ToUpper(args[1]);
    // After the call there must be V or VIA and at least one digipeater, which makes three
    // arguments the minimum: "X V A" is good, "X V" is not.
    bad = (via != "V" && via != "VIA") || args.size() < 3;
    for (std::size_t i = 2; !bad && i < args.size(); ++i) {
      const auto digi = NormalCall(args[i]);
      bad = !digi;
      if (digi) digis.push_back(*digi);
    }
  }
  // `bad` is tested first, so a malformed path is answered "?bad" even if it is also too long.
  // Eight digipeaters are accepted, nine are not.
  if (bad || digis.size() > 8) {
    Say(bad ? "?bad" : "?too many");
    Prompt();
    return;
  }
  remote_ = *call;
  // Set before Call(), which receives *this and might report back before it returns; setting it
  // afterwards would overwrite the state that such a report left.
  SetLinkState(LinkState::kCalling);
  link_ = &dialer_.Call(s_.mycall, remote_, digis, *this, GiveUpTime(digis.size()));
  // The prompt comes early only if the call is still pending; otherwise its outcome has already
  // been handled.
  if (s_.cmd_before_report && link_state_ == LinkState::kCalling) Prompt();
}

void Tnc2::Disconnect() {
  switch (link_state_) {
    case LinkState::kIdle:
      Say(s_.not_connected_text);
      Prompt();
      return;
    case LinkState::kUp:
      // As in Connect(), the state changes before the link is told, and the check below skips the
      // prompt if the link has already ended by then.
      SetLinkState(LinkState::kClosing);
      link_->CallerDisconnect();
      if (s_.cmd_before_report && link_state_ == LinkState::kClosing) Prompt();
      return;
    case LinkState::kCalling:
    case LinkState::kClosing:
      // A second disconnect does not wait for the far end.
      if (link_) link_->CallerAbort();
      LinkEnded();
      return;
    case LinkState::kLost:
      // There is nothing left to tell the link in this state, so only the TNC's own side is wound
      // up.
      LinkEnded();
      return;
  }
}

void Tnc2::ShowHeard() {
  for (const HeardStation& h : heard_) Say(core::FitWidth(h.call, 10) + core::TimeText(h.time));
}

void Tnc2::Setting(const std::string& name, const std::vector<std::string>& args) {
  struct Flag {
    std::string_view name;
    // A pointer to member: each table row names a field of TncSettings, and s_.*field reaches it
    // in this TNC's own settings.
    bool TncSettings::*field;
  };
  struct Number {
    std::string_view name;
    int TncSettings::*field;
    // Both bounds are allowed values.
    int low, high;
  };
  static constexpr Flag kFlags[] = {
      {"8BITCONV", &TncSettings::eightbitconv}, {"AUTOLF", &TncSettings::autolf},
      {"CONOK", &TncSettings::conok},           {"ECHO", &TncSettings::echo},
      {"MONITOR", &TncSettings::monitor},       {"NEWMODE", &TncSettings::newmode},
  };
  static constexpr Number kNumbers[] = {
      {"FRACK", &TncSettings::frack, 1, 15},      {"MAXFRAME", &TncSettings::maxframe, 1, 7},
      {"PACLEN", &TncSettings::paclen, 0, 255},   {"RETRY", &TncSettings::retry, 0, 15},
      {"TXDELAY", &TncSettings::txdelay, 0, 120},
  };
  for (const Flag& f : kFlags) {
    if (f.name != name) continue;
    bool& value = s_.*f.field;
    if (args.empty()) {
      Say(name + " " + OnOffText(value));
    } else if (auto v = OnOff(args[0])) {
      Say(name + " was " + OnOffText(value));
      value = *v;
    } else {
      Say("?bad");
    }
    return;
  }
  // Each kSetting word in kWords has a row in one of the two tables. A word added there without a
  // row would match neither loop and be answered by the bare prompt.
  for (const Number& n : kNumbers) {
    if (n.name != name) continue;
    int& value = s_.*n.field;
    if (args.empty()) {
      Say(name + " " + std::to_string(value));
      return;
    }
    char* end = nullptr;
    const long v = std::strtol(args[0].c_str(), &end, 10);
    // The first test catches text without a leading number, the second anything left behind it, so
    // "12x" is "?bad" and not 12.
    if (end == args[0].c_str() || *end != '\0') {
      Say("?bad");
    } else if (v < n.low || v > n.high) {
      Say("?range");
    } else {
      Say(name + " was " + std::to_string(value));
      // Narrowed only after the range check on the long. PACLEN 300 gives "?range" and keeps the
      // old value; PACLEN 0 is stored as 0 and Paclen() reads it as 256.
      value = static_cast<int>(v);
    }
    return;
  }
}

}  // namespace sim
