// A TNC2-style TNC: the far end of the terminal's serial line. It has three
// modes: command mode (prompt "cmd:", commands that can be abbreviated),
// converse mode (typed lines go to the connected station) and transparent mode
// (every byte passes both ways; the guard-time escape leads back to command
// mode). Its own reports ("*** CONNECTED to", "*** DISCONNECTED", ...) are the
// texts a TNC2 prints.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/air/radio_link.h"
#include "sim/air/station.h"
#include "sim/tnc/guard_escape.h"

namespace sim {

struct TncSettings {
  std::string mycall = "NOCALL";
  bool echo = true;
  bool autolf = true;         // LF after every CR to the terminal, except in transparent mode
  bool newmode = false;       // back to command mode when a link ends
  bool eightbitconv = false;  // off: bit 7 of typed converse data is stripped
  bool monitor = true;        // kept and shown; nothing is monitored
  bool conok = true;          // kept and shown; nobody calls in
  int paclen = 128;           // a converse line is sent when it grows this long
  int frack = 3;              // seconds; with retry, how long a silent station is tried
  int retry = 10;
  int maxframe = 4;  // kept and shown
  int txdelay = 30;  // kept and shown
  double guard_time = 1.0;
  // Transparent mode: what the terminal sends waits until PACLEN bytes are
  // gathered or this many seconds have passed since its last byte (a TNC2's
  // PACTIME AFTER 10); 0 sends each byte at once.
  double pactime = 1.0;
  // "cmd:" follows a typed connect or disconnect at once, and its report
  // comes later on that line ("cmd:*** CONNECTED to N0BBS-1"); off: the
  // report alone.
  bool cmd_before_report = true;
  // The answer to a disconnect when no link is up.
  std::string not_connected_text = "Not while disconnected";
  // Fault: no report that says "DISCONNECTED" ever reaches the terminal.
  bool fault_no_disconnected = false;
};

struct HeardStation {
  std::string call;
  double time;  // the clock value it was last heard at
};

class Tnc2 final : public CallerPeer {
 public:
  enum class Mode { kCommand, kConverse, kTransparent };

  Tnc2(Scheduler& scheduler, Dialer& dialer, TncSettings settings, std::vector<HeardStation> heard,
       std::function<void(std::string_view)> to_terminal);
  ~Tnc2() override;
  Tnc2(const Tnc2&) = delete;
  Tnc2& operator=(const Tnc2&) = delete;

  // One byte from the terminal, at the scheduler's present time.
  void FromTerminal(char c);

  Mode mode() const { return mode_; }
  const TncSettings& settings() const { return s_; }

  void OnAnswer(CallOutcome outcome) override;
  void OnReceived(std::string_view bytes) override;
  void OnHangUp(HangUp why) override;

 private:
  enum class LinkState { kIdle, kCalling, kUp, kClosing, kLost };

  void EnterMode(Mode next);
  void ToCommandMode();
  void SetLinkState(LinkState next);
  void CommandByte(char c);
  void ConverseByte(char c);
  void TransparentByte(char c);
  void ArmGuardTimer();
  void GuardDecision();
  void SendData(std::string_view bytes);
  // Transparent data on its way: held until PACLEN bytes or PACTIME.
  void Hold(std::string_view bytes);
  void SendHeld();
  std::size_t Paclen() const { return static_cast<std::size_t>(s_.paclen > 0 ? s_.paclen : 256); }
  // The link is gone: `why` (if any), then "*** DISCONNECTED".
  void LinkEnded(const std::string& why = {});
  double GiveUpTime(std::size_t digis) const;

  // tnc2_commands.cpp
  void Execute(const std::string& line);
  void Connect(const std::vector<std::string>& args);
  void Disconnect();
  void ShowHeard();
  void Setting(const std::string& word, const std::vector<std::string>& args);

  void Output(std::string_view bytes);
  void Say(std::string_view line);
  void Prompt() { Output("cmd:"); }
  void Echo(std::string_view bytes) {
    if (s_.echo) Output(bytes);
  }

  Scheduler& scheduler_;
  Dialer& dialer_;
  TncSettings s_;
  std::vector<HeardStation> heard_;
  std::function<void(std::string_view)> to_terminal_;
  Mode mode_ = Mode::kCommand;
  LinkState link_state_ = LinkState::kIdle;
  RadioLink* link_ = nullptr;
  std::string remote_;
  std::string line_;
  bool pass_next_ = false;
  GuardEscape guard_;
  int guard_timer_ = 0;
  int lost_timer_ = 0;
  std::string held_;
  int pactime_timer_ = 0;
};

}  // namespace sim
