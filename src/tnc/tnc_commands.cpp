// The command interpreter: a word may be cut short down to its shortest form,
// in any case, as on a TNC2.
#include <cstdlib>
#include <optional>

#include "core/text.h"
#include "tnc/tnc.h"

namespace tnc {
namespace {

// Turns one command line into an action on the TNC and its spoken answer. Execute splits the line,
// finds the first word in kWords and switches on its Cmd; many words share kSetting or kText and
// are told apart further on by their full table name. Queries and changes go through the same
// methods: without arguments they report the value, with arguments they say the old value and
// store the new one in p_. Connect and Disconnect instead drive the station below and move link_
// and peer_, then call Collect. Arguments are parsed into locals first, so refused input leaves
// the settings as they were.
enum class Cmd {
  kConnect,
  kConverse,
  kDisconnect,
  kTrans,
  kMheard,
  kMycall,
  kSetting,
  kUnproto,
  kBeacon,
  kText,
  kVersion,
};

// `shortest` is the fewest letters accepted, which lets the table settle ambiguity by length as
// well as by order: M is MONITOR because MAXFRAME, though listed earlier, asks for two letters.
struct Word {
  std::string_view name;
  std::size_t shortest;
  Cmd cmd;
};

// The first entry the typed word abbreviates wins, so C is CONNECT.
constexpr Word kWords[] = {
    {"8BITCONV", 1, Cmd::kSetting},
    {"AUTOLF", 2, Cmd::kSetting},
    {"BEACON", 1, Cmd::kBeacon},
    {"BTEXT", 2, Cmd::kText},
    {"CONNECT", 1, Cmd::kConnect},
    {"CHECK", 2, Cmd::kSetting},
    {"CMSG", 2, Cmd::kSetting},
    {"CONOK", 4, Cmd::kSetting},
    {"CONVERSE", 4, Cmd::kConverse},
    {"CTEXT", 2, Cmd::kText},
    {"DISCONNECT", 1, Cmd::kDisconnect},
    {"ECHO", 1, Cmd::kSetting},
    {"EMAXFRAME", 2, Cmd::kSetting},
    {"FRACK", 1, Cmd::kSetting},
    {"HBAUD", 1, Cmd::kSetting},
    {"K", 1, Cmd::kConverse},
    {"MAXFRAME", 2, Cmd::kSetting},
    {"MALL", 3, Cmd::kSetting},
    {"MCON", 2, Cmd::kSetting},
    {"MHEARD", 2, Cmd::kMheard},
    {"MONITOR", 1, Cmd::kSetting},
    {"MRPT", 2, Cmd::kSetting},
    {"MSTAMP", 2, Cmd::kSetting},
    {"MXMIT", 2, Cmd::kSetting},
    {"MYCALL", 2, Cmd::kMycall},
    {"NEWMODE", 2, Cmd::kSetting},
    {"PACLEN", 1, Cmd::kSetting},
    {"PERSIST", 2, Cmd::kSetting},
    {"RESPTIME", 3, Cmd::kSetting},
    {"RETRY", 2, Cmd::kSetting},
    {"SLOTTIME", 2, Cmd::kSetting},
    {"TRANS", 1, Cmd::kTrans},
    {"TXDELAY", 2, Cmd::kSetting},
    {"UNPROTO", 1, Cmd::kUnproto},
    {"VERSION", 3, Cmd::kVersion},
};

// Expects upper case, as the table is. CON still finds CONNECT, while CONV matches no letter run
// of CONNECT and reaches CONVERSE, and CONO reaches CONOK. A new entry can take over abbreviations
// of those below it, so its place and `shortest` both matter. Null when nothing fits, as for R,
// since RETRY needs two letters.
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
      // A moved-from string has an unspecified value, so it is emptied before the next word is
      // gathered. Runs of separators give no empty words.
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// Three outcomes: on, off, or no value for any other word, which Setting answers with "?bad".
std::optional<bool> OnOff(const std::string& word) {
  const std::string w = core::ToUpper(word);
  if (w == "ON" || w == "YES" || w == "Y") return true;
  if (w == "OFF" || w == "NO" || w == "N") return false;
  return std::nullopt;
}

const char* OnOffText(bool value) {
  return value ? "ON" : "OFF";
}

// The line after its first word, as typed: a text setting keeps its commas.
std::string RestOf(const std::string& line) {
  std::size_t at = line.find_first_not_of(" \t");
  // On a blank line `at` is already npos, and searching from there finds nothing, so the result is
  // empty. "CTEXT  Hi, all" gives "Hi, all".
  at = line.find_first_of(" \t", at);
  if (at == std::string::npos) return {};
  at = line.find_first_not_of(" \t", at);
  return at == std::string::npos ? std::string() : line.substr(at);
}

bool IsVia(const std::string& word) {
  const std::string v = core::ToUpper(word);
  return v == "V" || v == "VIA";
}

// "CALL", or "CALL V A B..." as split; false when it is not one.
bool ParsePath(const std::vector<std::string>& args, ax25::Address& call,
               std::vector<ax25::Address>& via) {
  const auto first = args.empty() ? std::nullopt : ax25::ParseAddress(args[0]);
  // One word is a bare call; two words can never be right, since V must be followed by at least
  // one digipeater. The number of digipeaters is not limited here, so that callers can answer
  // "?too many" apart from "?bad".
  if (!first || (args.size() > 1 && (!IsVia(args[1]) || args.size() < 3))) return false;
  // From here on the outputs may be partly filled even when the result is false, so callers must
  // use them only after true.
  call = *first;
  via.clear();
  for (std::size_t i = 2; i < args.size(); ++i) {
    const auto digi = ax25::ParseAddress(args[i]);
    if (!digi) return false;
    via.push_back(*digi);
  }
  return true;
}

// Gives back the form ParsePath accepts once split, such as "CQ VIA A,B".
std::string PathWords(const ax25::Address& call, const std::vector<ax25::Address>& via) {
  std::string out = call.Text();
  for (std::size_t i = 0; i < via.size(); ++i) out += (i == 0 ? " VIA " : ",") + via[i].Text();
  return out;
}

}  // namespace

void Tnc::Execute(const std::string& line) {
  const std::vector<std::string> words = Split(line);
  if (words.empty()) {
    Prompt();
    return;
  }
  const Word* word = FindWord(core::ToUpper(words[0]));
  // Cannot run past the end: a line without words has returned above.
  const std::vector<std::string> args(words.begin() + 1, words.end());
  if (!word) {
    Say("?EH");
    Prompt();
    return;
  }
  // The cases that return leave the prompt to the method they call, or enter a mode that has none
  // of the command prompt's business; those that break share the one Prompt at the end. A new case
  // must do one or the other, or the prompt comes twice or not at all.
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
        // The parsed call's own text is stored rather than what was typed, and Apply follows the
        // change.
        p_.mycall = call->Text();
        Apply();
      } else {
        Say("?bad");
      }
      break;
    case Cmd::kSetting:
      // The full table name is passed, so PAC arrives as PACLEN and Setting can compare names
      // exactly.
      Setting(std::string(word->name), args);
      break;
    case Cmd::kUnproto:
      Unproto(args);
      break;
    case Cmd::kBeacon:
      BeaconCommand(args);
      break;
    case Cmd::kVersion:
      VersionCommand(args);
      break;
    case Cmd::kText:
      TextSetting(std::string(word->name), word->name == "CTEXT" ? p_.ctext : p_.btext,
                  RestOf(line));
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
        Say("Link state is: CONNECTED to " + peer_.Text() + PathText(peer_));
        break;
    }
    Prompt();
    return;
  }
  // Any state but idle refuses a new call, also a link still being made or closed, because peer_
  // and link_ hold just one link.
  if (link_ != LinkState::kIdle) {
    Say("Not while connected");
    Prompt();
    return;
  }
  ax25::Address call;
  std::vector<ax25::Address> via;
  const bool bad = !ParsePath(args, call, via);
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
  // peer_ and link_ change only once the station has taken the call, so a refusal leaves the link
  // idle.
  if (!station_.Connect(call, via, now_)) {
    Say("?bad");
    Prompt();
    return;
  }
  peer_ = call;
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
      // link_ was set to closing before the station was asked; it is read again so that the prompt
      // is given here only if the link is still closing.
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

// Each station with the time it was last heard, how many frames were heard
// from it and, when it came through digipeaters, which.
void Tnc::ShowHeard() {
  for (const ax25::HeardStation& h : station_.heard().stations()) {
    std::string count = std::to_string(h.frames);
    std::string line = core::FitWidth(h.call.Text(), 11) + core::TimeText(h.time) +
                       std::string(count.size() < 6 ? 6 - count.size() : 0, ' ') + count;
    for (std::size_t i = 0; i < h.path.size(); ++i)
      line += (i == 0 ? " via " : ",") + h.path[i].Text();
    Say(line);
  }
}

void Tnc::Unproto(const std::vector<std::string>& args) {
  ax25::Address call;
  std::vector<ax25::Address> via;
  if (args.empty()) {
    Say("UNPROTO " + PathWords(p_.unproto, p_.unproto_via));
  } else if (!ParsePath(args, call, via)) {
    Say("?bad");
  } else if (via.size() > ax25::kMaxDigipeaters) {
    Say("?too many");
  } else {
    Say("UNPROTO was " + PathWords(p_.unproto, p_.unproto_via));
    // Call and path are replaced together, so a new UNPROTO without VIA also drops the old
    // digipeaters.
    p_.unproto = call;
    p_.unproto_via = via;
  }
}

void Tnc::BeaconCommand(const std::vector<std::string>& args) {
  const auto shown = [this] {
    return std::string(p_.beacon_after ? "AFTER " : "EVERY ") + std::to_string(p_.beacon);
  };
  if (args.empty()) {
    Say("BEACON " + shown());
    return;
  }
  const std::string how = core::ToUpper(args[0]);
  // The typed word has to be a beginning of EVERY or AFTER, so "E 10" and "aft 10" both work. An
  // empty string begins every string, hence the emptiness test.
  const bool every = !how.empty() && std::string_view("EVERY").starts_with(how);
  const bool after = !how.empty() && std::string_view("AFTER").starts_with(how);
  char* end = nullptr;
  const long minutes = args.size() == 2 ? std::strtol(args[1].c_str(), &end, 10) : -1;
  // The order of tests counts: the word count is checked before args[1] is touched, and `end` is
  // set only when there are two words. "10x" stops at the x and is bad; 0 is accepted and means
  // off.
  if ((!every && !after) || args.size() != 2 || end == args[1].c_str() || *end != '\0') {
    Say("?bad");
  } else if (minutes < 0 || minutes > 250) {
    Say("?range");
  } else {
    Say("BEACON was " + shown());
    p_.beacon_after = after;
    p_.beacon = static_cast<int>(minutes);
    ArmBeacon();
  }
}

// The AX.25 version of the links made from now on, "2.0" or "2.2".
void Tnc::VersionCommand(const std::vector<std::string>& args) {
  const auto text = [](ax25::Version v) { return v == ax25::Version::k20 ? "2.0" : "2.2"; };
  if (args.empty()) {
    Say(std::string("VERSION ") + text(p_.version));
  } else if (args.size() == 1 && (args[0] == "2.0" || args[0] == "2.2")) {
    Say(std::string("VERSION was ") + text(p_.version));
    p_.version = args[0] == "2.0" ? ax25::Version::k20 : ax25::Version::k22;
    Apply();
  } else {
    Say("?bad");
  }
}

// "%" alone empties the text, as on a TNC2.
void Tnc::TextSetting(const std::string& name, std::string& value, const std::string& rest) {
  if (rest.empty()) {
    Say(name + " " + value);
    return;
  }
  Say(name + " was " + value);
  // Only a `rest` of exactly "%" clears; "%x" is stored as text. Longer texts are cut without a
  // message.
  value = rest == "%" ? std::string() : rest.substr(0, ax25::kMaxInfo - 1);
}

// Looks the name up in two tables of member pointers, so one piece of code serves all fields of a
// kind. Each kSetting word of kWords needs a row in one of them; a name in neither would fall
// through with no answer but the prompt. Only the first argument is read.
void Tnc::Setting(const std::string& name, const std::vector<std::string>& args) {
  struct Flag {
    std::string_view name;
    bool Parameters::*field;
  };
  // `low` and `high` are both allowed values.
  struct Number {
    std::string_view name;
    int Parameters::*field;
    int low, high;
  };
  static constexpr Flag kFlags[] = {
      {"8BITCONV", &Parameters::eightbitconv}, {"AUTOLF", &Parameters::autolf},
      {"CMSG", &Parameters::cmsg},             {"CONOK", &Parameters::conok},
      {"ECHO", &Parameters::echo},             {"MALL", &Parameters::mall},
      {"MCON", &Parameters::mcon},             {"MONITOR", &Parameters::monitor},
      {"MRPT", &Parameters::mrpt},             {"MSTAMP", &Parameters::mstamp},
      {"MXMIT", &Parameters::mxmit},           {"NEWMODE", &Parameters::newmode},
  };
  static constexpr Number kNumbers[] = {
      {"CHECK", &Parameters::check, 1, 250},       {"EMAXFRAME", &Parameters::emaxframe, 1, 127},
      {"FRACK", &Parameters::frack, 1, 15},        {"HBAUD", &Parameters::hbaud, 50, 115200},
      {"MAXFRAME", &Parameters::maxframe, 1, 7},   {"PACLEN", &Parameters::paclen, 0, 255},
      {"PERSIST", &Parameters::persist, 0, 255},   {"RESPTIME", &Parameters::resptime, 0, 250},
      {"RETRY", &Parameters::retry, 0, 15},        {"SLOTTIME", &Parameters::slottime, 0, 250},
      {"TXDELAY", &Parameters::txdelay, 0, 120},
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
      // The range is checked on the long, before the cast to int, so nothing is truncated. For
      // PACLEN, "12a" is bad, 255 is taken and 300 is out of range; a number too large for long is
      // clamped by strtol and so is out of range too.
      Say("?bad");
    } else if (v < n.low || v > n.high) {
      Say("?range");
    } else {
      Say(name + " was " + std::to_string(value));
      value = static_cast<int>(v);
      // TakeChannelChange reports this flag so the KISS TNC is told; it is set even when the same
      // value is entered again.
      if (name == "TXDELAY" || name == "PERSIST" || name == "SLOTTIME") channel_changed_ = true;
      Apply();
    }
    return;
  }
}

}  // namespace tnc
