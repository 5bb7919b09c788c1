// The TNC inside the program: a TNC2's command language on top of the AX.25
// station of src/ax25. Like the station it does no I/O and reads no clock:
// bytes from the terminal and AX.25 frames from the radio go in with the time
// now, and what the terminal is to read and the frames to put on the air come
// out. Tick() runs at NextDeadline() at the latest.
//
// What it stands on is a LinkLayer: the program's own AX.25 (for a KISS TNC,
// the default) or a modem's own through its AGW port; the command language,
// the modes and the reports are the same on both.
//
// Modes as on a TNC2: command mode ("cmd:"), converse mode (typed lines go to
// the connected station; Ctrl-C leads back) and transparent mode (bytes pass
// unchanged both ways, cut into frames of PACLEN or sent after a short pause;
// the guard-time escape leads back). One link at a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ax25/station.h"
#include "tnc/guard_escape.h"
#include "tnc/link_layer.h"

namespace tnc {

struct Parameters {
  std::string mycall = "NOCALL";
  bool echo = true;
  bool autolf = true;         // LF after every CR to the terminal, except in transparent mode
  bool newmode = false;       // back to command mode when the link ends
  bool eightbitconv = false;  // off: bit 7 of typed converse data is stripped
  bool conok = true;          // incoming connects are accepted
  bool monitor = false;       // frames heard are shown, except in transparent mode
  bool mall = true;           // the connected-mode frames of others too, not only UI frames
  bool mcon = false;          // also while a link is up
  bool mstamp = false;        // the time each frame was heard
  bool mrpt = true;           // the digipeaters of each frame
  bool mxmit = false;         // our own frames too
  bool cmsg = false;          // CTEXT goes to a station that connects to us
  std::string ctext;
  std::string btext;
  int beacon = 0;             // minutes, 0 off
  bool beacon_after = false;  // once after that long without a frame heard, not every
  ax25::Address unproto{"CQ", 0};  // where unconnected text and beacons go
  std::vector<ax25::Address> unproto_via;
  int maxframe = 4;           // 1..7, the window of a modulo-8 link
  int emaxframe = 32;         // 1..127, the window of a modulo-128 one
  // 2.2: a call starts with SABME (SABM after the peer's DM or FRMR) and a
  // caller's SABME is taken; 2.0: SABM only, and a caller's SABME gets DM.
  ax25::Version version = ax25::Version::k22;
  int paclen = 128;           // 0..255; 0 is 256
  int frack = 3;              // seconds
  int retry = 10;             // 0..15; 0 tries for ever
  int resptime = 5;           // 100 ms units
  int txdelay = 30;           // 10 ms units; also the KISS TXDELAY
  int persist = 63;           // 0..255, the KISS P
  int slottime = 10;          // 10 ms units, the KISS SLOTTIME
  int hbaud = 1200;           // the radio's bit rate, for the airtime of frames
  int check = 30;             // 10 s units: a silent link is polled after this
};

class Tnc {
 public:
  enum class Mode { kCommand, kConverse, kTransparent };

  // Without `below`, the program's own AX.25 for a KISS TNC.
  explicit Tnc(Parameters p = {}, std::unique_ptr<LinkLayer> below = {});

  void FromTerminal(std::string_view bytes, double now);
  // One unit from below: an AX.25 frame as the KISS TNC delivered it, or an
  // AGW message.
  void FromRadio(std::string_view frame, double now);
  void Tick(double now);
  double NextDeadline() const;
  // The KISS TNC has gone: a link that was up or being made ends as a
  // disconnect does, so whoever watches for "*** DISCONNECTED" sees it.
  void PortLost();

  // What the terminal reads, in order.
  std::string TakeOutput();
  // Units for below (AX.25 frames for the radio, or AGW messages), in order.
  std::vector<std::string> TakeFrames();
  // True once after a change of TXDELAY, PERSIST or SLOTTIME (and at start),
  // so the KISS TNC is told.
  bool TakeChannelChange();

  // False while a whole window's worth of data waits to go out (not yet in
  // an I frame): a sender that gives more whenever it is true has the next
  // window queued whole when the acknowledgement comes, without heaping up.
  bool CanTakeMore() const;

  // MYCALL is a callsign: until it is, nothing at all is transmitted.
  bool CallSet() const;

  Mode mode() const { return mode_; }
  const Parameters& parameters() const { return p_; }

 private:
  enum class LinkState { kIdle, kConnecting, kUp, kClosing };

  // tnc.cpp
  void EnterMode(Mode next);
  void ToCommandMode();
  void CommandByte(char c);
  void ConverseByte(char c);
  void TransparentByte(char c);
  void Hold(std::string_view data);
  void SendHeld();
  void SendData(std::string_view data);
  void Collect();
  void Monitor(const ax25::Frame& f);
  bool Monitoring() const;
  void SendUnproto(std::string_view data);
  void Beacon();
  void ArmBeacon();
  std::string PathText(const ax25::Address& peer) const;
  void OnEvent(const ax25::StationEvent& e);
  void LinkEnded(const std::string& why);
  void Output(std::string_view bytes);
  void Say(std::string_view line);
  void Prompt() { Output("cmd:"); }
  void NoCallNote();
  void Echo(std::string_view bytes) {
    if (p_.echo) Output(bytes);
  }
  std::size_t Paclen() const { return p_.paclen > 0 ? static_cast<std::size_t>(p_.paclen) : 256; }
  ax25::LinkSettings LinkSettings() const;
  void Apply();

  // tnc_commands.cpp
  void Execute(const std::string& line);
  void Connect(const std::vector<std::string>& args);
  void Disconnect();
  void ShowHeard();
  void Unproto(const std::vector<std::string>& args);
  void BeaconCommand(const std::vector<std::string>& args);
  void TextSetting(const std::string& name, std::string& value, const std::string& rest);
  void VersionCommand(const std::vector<std::string>& args);
  void Setting(const std::string& name, const std::vector<std::string>& args);

  Parameters p_;
  std::unique_ptr<LinkLayer> below_;
  LinkLayer& station_;
  Mode mode_ = Mode::kCommand;
  LinkState link_ = LinkState::kIdle;
  ax25::Address peer_;
  double now_ = 0;
  std::string line_;
  bool pass_next_ = false;
  GuardEscape guard_;
  std::string held_;       // transparent data not yet handed to the link
  double held_since_ = 0;  // the terminal's last byte of it
  std::string output_;
  // The terminal's last bytes are the text of a frame heard: what the TNC
  // says next begins with a backspace, which shows nothing, so the terminal
  // can tell a report of ours from one more line of that text.
  bool heard_text_ = false;
  bool channel_changed_ = true;
  // Without a callsign the terminal is told once it has gone quiet after the
  // start (the start-up file may yet set one), and whenever a call comes in.
  bool started_ = false;
  double start_note_at_ = ax25::kNever;
  double call_note_at_ = -ax25::kNever;
  double beacon_at_ = ax25::kNever;
  // Until then callers are refused: a link lost under a transfer (see
  // LinkEnded).
  double callers_held_until_ = -ax25::kNever;
};

}  // namespace tnc
