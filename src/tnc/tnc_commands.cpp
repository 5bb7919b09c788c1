// The command interpreter: a word may be cut short down to its shortest form,
// in any case, as on a TNC2.
#include <cstdlib>
#include <optional>

#include "core/text.h"
#include "tnc/tnc.h"

namespace tnc {
namespace {

enum class Cmd { kConnect, kConverse, kDisconnect, kTrans, kMheard, kMycall, kSetting };

struct Word {
  std::string_view name;
  std::size_t shortest;
  Cmd cmd;
};

// The first entry the typed word abbreviates wins, so C is CONNECT.
constexpr Word kWords[] = {
    {"8BITCONV", 1, Cmd::kSetting},
    {"AUTOLF", 2, Cmd::kSetting},
    {"CONNECT", 1, Cmd::kConnect},
    {"CHECK", 2, Cmd::kSetting},
    {"CONOK", 4, Cmd::kSetting},
    {"CONVERSE", 4, Cmd::kConverse},
    {"DISCONNECT", 1, Cmd::kDisconnect},
    {"ECHO", 1, Cmd::kSetting},
    {"FRACK", 1, Cmd::kSetting},
    {"HBAUD", 1, Cmd::kSetting},
    {"K", 1, Cmd::kConverse},
    {"MAXFRAME", 2, Cmd::kSetting},
    {"MHEARD", 2, Cmd::kMheard},
    {"MONITOR", 1, Cmd::kSetting},
    {"MYCALL", 2, Cmd::kMycall},
    {"NEWMODE", 2, Cmd::kSetting},
    {"PACLEN", 1, Cmd::kSetting},
    {"PERSIST", 2, Cmd::kSetting},
    {"RESPTIME", 3, Cmd::kSetting},
    {"RETRY", 2, Cmd::kSetting},
    {"SLOTTIME", 2, Cmd::kSetting},
    {"TRANS", 1, Cmd::kTrans},
    {"TXDELAY", 2, Cmd::kSetting},
};

const Word* FindWord(const std::string& typed) {
  for (const Word& w : kWords)
    if (typed.size() >= w.shortest && typed.size() <= w.name.size() &&
        w.name.compare(0, typed.size(), typed) == 0)
      return &w;
  return nullptr;
}

// Words split at blanks and commas.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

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

void Tnc::Execute(const std::string& line) {
  const std::vector<std::string> words = Split(line);
  if (words.empty()) {
    Prompt();
    return;
  }
  const Word* word = FindWord(core::ToUpper(words[0]));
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
        Say("MYCALL " + p_.mycall);
      } else if (auto call = ax25::ParseCallsign(args[0])) {
        Say("MYCALL was " + p_.mycall);
        p_.mycall = call->Text();
        Apply();
      } else {
        Say("?bad");
      }
      break;
    case Cmd::kSetting:
      Setting(std::string(word->name), args);
      break;
  }
  Prompt();
}

void Tnc::Connect(const std::vector<std::string>& args) {
  if (args.empty()) {
    switch (link_) {
      case LinkState::kIdle:
        Say("Link state is: DISCONNECTED");
        break;
      case LinkState::kConnecting:
        Say("Link state is: CONNECT in progress");
        break;
      case LinkState::kClosing:
        Say("Link state is: DISCONNECT in progress");
        break;
      case LinkState::kUp:
        Say("Link state is: CONNECTED to " + peer_.Text());
        break;
    }
    Prompt();
    return;
  }
  if (link_ != LinkState::kIdle) {
    Say("Not while connected");
    Prompt();
    return;
  }
  const auto call = ax25::ParseAddress(args[0]);
  std::vector<ax25::Address> via;
  bool bad = !call;
  if (!bad && args.size() > 1) {
    const std::string v = core::ToUpper(args[1]);
    bad = (v != "V" && v != "VIA") || args.size() < 3;
    for (std::size_t i = 2; !bad && i < args.size(); ++i) {
      const auto digi = ax25::ParseAddress(args[i]);
      bad = !digi;
      if (digi) via.push_back(*digi);
    }
  }
  if (bad || via.size() > ax25::kMaxDigipeaters) {
    Say(bad ? "?bad" : "?too many");
    Prompt();
    return;
  }
  if (!CallSet()) {
    NoCallNote();
    Prompt();
    return;
  }
  if (!station_.Connect(*call, via, now_)) {
    Say("?bad");
    Prompt();
    return;
  }
  peer_ = *call;
  link_ = LinkState::kConnecting;
  Prompt();
  Collect();
}

void Tnc::Disconnect() {
  switch (link_) {
    case LinkState::kIdle:
      // The download job takes this answer as the sign that the TNC is at rest.
      Say("Not while disconnected");
      Prompt();
      return;
    case LinkState::kUp:
      link_ = LinkState::kClosing;
      station_.Disconnect(peer_, now_);
      if (link_ == LinkState::kClosing) Prompt();
      Collect();
      return;
    case LinkState::kConnecting:
    case LinkState::kClosing:
      // Asked again, the link is dropped without waiting for the far end.
      station_.Disconnect(peer_, now_);
      Collect();
      return;
  }
}

void Tnc::ShowHeard() {
  for (const ax25::HeardStation& h : station_.heard().stations())
    Say(core::FitWidth(h.call.Text() + (h.via ? "*" : ""), 11) + core::TimeText(h.time));
}

void Tnc::Setting(const std::string& name, const std::vector<std::string>& args) {
  struct Flag {
    std::string_view name;
    bool Parameters::*field;
  };
  struct Number {
    std::string_view name;
    int Parameters::*field;
    int low, high;
  };
  static constexpr Flag kFlags[] = {
      {"8BITCONV", &Parameters::eightbitconv}, {"AUTOLF", &Parameters::autolf},
      {"CONOK", &Parameters::conok},           {"ECHO", &Parameters::echo},
      {"MONITOR", &Parameters::monitor},       {"NEWMODE", &Parameters::newmode},
  };
  static constexpr Number kNumbers[] = {
      {"CHECK", &Parameters::check, 1, 250},       {"FRACK", &Parameters::frack, 1, 15},
      {"HBAUD", &Parameters::hbaud, 50, 115200},   {"MAXFRAME", &Parameters::maxframe, 1, 7},
      {"PACLEN", &Parameters::paclen, 0, 255},     {"PERSIST", &Parameters::persist, 0, 255},
      {"RESPTIME", &Parameters::resptime, 0, 250}, {"RETRY", &Parameters::retry, 0, 15},
      {"SLOTTIME", &Parameters::slottime, 0, 250}, {"TXDELAY", &Parameters::txdelay, 0, 120},
  };
  for (const Flag& f : kFlags) {
    if (f.name != name) continue;
    bool& value = p_.*f.field;
    if (args.empty()) {
      Say(name + " " + OnOffText(value));
    } else if (auto v = OnOff(args[0])) {
      Say(name + " was " + OnOffText(value));
      value = *v;
      Apply();
    } else {
      Say("?bad");
    }
    return;
  }
  for (const Number& n : kNumbers) {
    if (n.name != name) continue;
    int& value = p_.*n.field;
    if (args.empty()) {
      Say(name + " " + std::to_string(value));
      return;
    }
    char* end = nullptr;
    const long v = std::strtol(args[0].c_str(), &end, 10);
    if (end == args[0].c_str() || *end != '\0') {
      Say("?bad");
    } else if (v < n.low || v > n.high) {
      Say("?range");
    } else {
      Say(name + " was " + std::to_string(value));
      value = static_cast<int>(v);
      if (name == "TXDELAY" || name == "PERSIST" || name == "SLOTTIME") channel_changed_ = true;
      Apply();
    }
    return;
  }
}

}  // namespace tnc
