/*
 * Builds the transfer form, starts one of three engines from its fields and shows what they
 * report. A start button checks the names and the link, then the first word of the transfer kind
 * selects the text engine, the YAPP receiver or the YAPP sender. Timers on the form tick the
 * engines, which write back through the view methods implemented here. While an engine reads the
 * port the terminal's receive timer is off, because both would take bytes from the same link. Quit
 * first lets a running engine end the transfer with the BBS, and only when none has anything to
 * cancel does it stop everything and hide the window.
 */
#include "yapp/transfer_window.h"

#include <string>

#include "core/port_settings.h"
#include "core/text_charset.h"
#include "core/text.h"
#include "core/window_links.h"
#include "core/yappc_setting.h"
#include "yapp/frames.h"

namespace yapp {
namespace {

constexpr int kTitleWidth = 62;
constexpr double kBitsPerByte = 10;
constexpr std::size_t kValueColumns = 13;

// One timer for each engine. An enabled one means a transfer is running, which is how
// StartTransfer refuses a second start. The window's clock D2Orologio is left out because it runs
// without a transfer too.
const char* const kTimers[] = {"D2Timer", "D2YappRxTimer", "D2YappTxTimer"};

constexpr const char* kMsgNoLink =
    "No connection is up: connect first / Nessuna connessione attiva: prima connettersi";

// The mode word: the list entry up to its first blank.
std::string ModeWord(const std::string& kind) {
  // Without a blank, find gives npos and substr returns the whole entry, so a word already cut
  // passes through unchanged.
  return kind.substr(0, kind.find(' '));
}

// The comparison is case-sensitive, and the modes depend on it: "Yapp" receives while "YAPP"
// sends.
bool Among(const std::string& word, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (word == w) return true;
  return false;
}

}  // namespace

// The engines get this window as their view before any control exists, so their constructors must
// not write to it. They share one link, and the two YAPP engines also share the frames and the
// figures in app.transfer.
TransferWindow::TransferWindow(ui::Application& ui, core::App& app)
    : Form(ui, core::kTransferWindow, "File transfer", {8, 1, 64, 23}),
      app_(app),
      link_(app.tnc),
      text_(link_, app.clock, *this),
      sender_(link_, app.clock, *this, app.yapp_frames, app.transfer),
      receiver_(link_, app.clock, *this, app.settings, app.yapp_frames, app.transfer) {
  AddLabel("D2TitLab", {0, 0, 62, 1}, "");
  AddLabel("D2RemFileNameLab", {0, 2, 30, 1}, std::string(7, ' ') + "REMOTE File Name");
  // The remote name and the description are typed for the BBS.
  auto& remote = Add<ui::TextBox>("D2RemFileText", {0, 3, 30, 1});
  remote.SetAccessKey('R');
  remote.utf8 = true;
  remote.on_key_press = [this](int& k) { core::RefuseUnwritable(k, app_.settings, app_.ui); };
  AddLabel("D2LocFileName", {31, 2, 30, 1}, std::string(7, ' ') + "LOCAL File Name");
  auto& local = Add<ui::TextBox>("D2LocFileText", {31, 3, 30, 1});
  local.utf8 = true;  // a name on disk, in the system's encoding
  local.SetAccessKey('L');

  AddLabel("D2BytesLab", {0, 5, 30, 1}, "        Bytes/Blocks   ");
  Add<ui::Picture>("D2BytesDes", {0, 6, 15, 6}).Clear();
  Add<ui::Picture>("D2BytesShow", {15, 6, 15, 6}).Clear();
  AddLabel("DeTimeLab", {31, 5, 30, 1}, std::string(14, ' ') + "Time");
  Add<ui::Picture>("D2TimeDes", {31, 6, 14, 5}).Clear();
  Add<ui::Picture>("D2TimeShow", {45, 6, 16, 5}).Clear();

  Add<ui::Frame>("D2WorkFRA", {0, 12, 62, 3});
  AddLabel("D2WorkLab", {1, 12, 60, 1}, std::string(21, ' ') + "Percent Working Bar");
  // The scale and the filled part start at the same cell; D2WorkLa3 lays the coloured copy over
  // the scale's left end.
  auto& scale = AddLabel("D2WorkLa2", {6, 13, kBarWidth, 1}, kProgressScale);
  scale.SetForeColor(ui::kLightCyan);
  scale.SetBackColor(ui::kBlue);
  auto& filled = AddLabel("D2WorkLa3", {6, 13, 1, 1}, "");
  filled.SetVisible(false);
  // This box occupies the same row as the bar, so Load hides it and StartSend hides it again when
  // an FBB send needs the bar.
  auto& description = Add<ui::TextBox>("D2DesFiltext", {6, 13, 42, 1});
  description.max_length = 40;
  description.utf8 = true;
  description.on_key_press = remote.on_key_press;
  description.SetAccessKey('D');

  AddLabel("Label2", {0, 16, 11, 1}, " FILE");
  AddLabel("Label3", {0, 17, 11, 1}, " TRANSFER");
  AddLabel("Label4", {0, 18, 11, 1}, " at END:");
  // The flag is set before the call because StartTransfer copies it into the engine's request.
  AddButton("D2GObyCMD", {12, 17, 13, 1}, " WAIT ", 'W').on_click = [this] {
    stay_on_end_ = 1;
    StartTransfer();
  };
  AddButton("D2GOExCMD", {27, 17, 8, 1}, "Exit", 'E').on_click = [this] { StartTransfer(); };
  AddButton("D2QuitCMD", {37, 17, 8, 1}, "Quit", 'Q').on_click = [this] { Quit(); };
  SetCancelControl("D2QuitCMD");
  Add<ui::Picture>("D2ClockPIC", {49, 16, 12, 3}).Clear();
  AddLabel("D2ClockLAB", {50, 17, 10, 1}, "");
  // Two rows, for the longer of the bilingual messages.
  Add<ui::Frame>("D2MsgFRA", {0, 19, 62, 4});
  AddLabel("D2MsgLAB", {1, 20, 60, 2}, "Msg: None");

  // The engine timers begin disabled: a tick is meant for an engine that has been given a request.
  AddTimer("D2Timer", 1, false).on_timer = [this] { text_.Tick(); };
  AddTimer("D2YappRxTimer", 1, false).on_timer = [this] { receiver_.ReceiverTick(); };
  AddTimer("D2YappTxTimer", 1, false).on_timer = [this] { sender_.Tick(); };
  // Besides showing the time of day, this tick has both YAPP engines refresh their times, so the
  // column moves on between blocks. The text engine is not called here.
  AddTimer("D2Orologio", 1000, false).on_timer = [this] {
    control("D2ClockLAB").SetCaption(core::TimeText(app_.clock.Now()));
    receiver_.RefreshTimes();
    sender_.RefreshTimes();
  };
}

void TransferWindow::Load() {
  app_.ui.Hide(core::kTransferDialog);
  app_.ui.Unload(core::kTransferDialog);
  std::string title;
  if (app_.italian()) {
    D2MsgLAB("Msg: Nessuno");
    title = "TRASFERIMENTO FILES  - Comando: " + app_.TransferKind;
    ItalianCaptions();
  } else {
    D2MsgLAB("Msg: None");
    title = "FILE TRANSFER  Command: " + app_.TransferKind;
  }
  control("D2DesFiltext").SetVisible(false);
  control("D2Orologio").SetEnabled(true);
  // A timer left enabled would make StartTransfer return at once, as if a transfer were running.
  StopTimers();
  stay_on_end_ = 0;
  // Centres the title: 26 characters in 62 columns get 18 blanks in front. The size is cast to int
  // so that a longer title gives a negative number, which max turns into 0, and not a huge
  // unsigned one.
  const int pad = std::max(0, (kTitleWidth - static_cast<int>(title.size())) / 2);
  control("D2TitLab").SetCaption(std::string(static_cast<std::size_t>(pad), ' ') + title);
  // Quit reads this flag to decide whether the TNC must be brought back to converse mode, so a new
  // window starts with it cleared.
  app_.tnc.TransparentOn = 0;
  get<ui::TextBox>("D2RemFileText").SetFocus();
}

void TransferWindow::ItalianCaptions() {
  const std::pair<const char*, std::string> captions[] = {
      {"D2RemFileNameLab", std::string(7, ' ') + "Nome File REMOTO"},
      {"D2LocFileName", std::string(7, ' ') + "Nome File LOCALE"},
      {"D2BytesLab", std::string(8, ' ') + "Bytes/Blocchi"},
      {"DeTimeLab", std::string(13, ' ') + "Tempo"},
      {"D2WorkLab", std::string(14, ' ') + "Stato di Avanzamento Percentuale"},
      {"Label2", "   INIZIO"},
      {"Label3", "  TRASFER."},
      {"Label4", "alla FINE:"},
      {"D2GObyCMD", "Aspetta qui"},
      {"D2GOExCMD", "Torna"},
      {"D2QuitCMD", "Fine"},
  };
  for (const auto& [name, caption] : captions) control(name).SetCaption(caption);
  // The keys follow the first letters of the new captions, since W, E and Q do not begin them.
  control("D2GObyCMD").SetAccessKey('A');
  control("D2GOExCMD").SetAccessKey('T');
  control("D2QuitCMD").SetAccessKey('F');
}

// Writes over the cells from the given position without clearing the row. A shorter text therefore
// needs padding to cover a longer one, as StartSend does with six blanks over "Resume".
void TransferWindow::Print(const char* picture, int row, int column, std::string_view text) {
  auto& pic = get<ui::Picture>(picture);
  pic.current_x = column;
  pic.current_y = row;
  pic.Print(text);
}

// The refusals come before anything is sent or the terminal is touched, so after one of them the
// user can correct the fields and press again. Past them the labels are drawn and the kind's
// engine is started.
void TransferWindow::StartTransfer() {
  // A start button pressed again while its transfer starts (the start's
  // pauses hold the keys back) starts nothing more.
  for (const char* t : kTimers)
    if (control(t).enabled()) return;
  const std::string kind = ModeWord(app_.TransferKind);
  // The cut word replaces the full list entry in the shared state; a later press cuts it again
  // with the same result.
  app_.TransferKind = kind;
  const std::string remote = core::ForBbs(get<ui::TextBox>("D2RemFileText").text(), app_.settings);
  const std::string local = get<ui::TextBox>("D2LocFileText").text();
  if (remote.empty() && local.empty()) {
    app_.ui.Beep();
    D2MsgLAB("File names required / Nomi dei files NON immessi ma necessari");
    return;
  }
  // Kinds that receive need a name to store under. Those that send get past with just one name,
  // and a local file that cannot be opened is reported when the engine starts.
  if (Among(kind, {"D", "GET", "Yapp", "YD", "YGET"}) && local.empty()) {
    app_.ui.Beep();
    D2MsgLAB("Local File name required / MANCA il nome del file LOCALE");
    return;
  }
  // Without a link the command would go into nothing and wait its time-out.
  if (app_.LinkState != core::kLinkUp) {
    app_.ui.Beep();
    D2MsgLAB(kMsgNoLink);
    return;
  }
  const bool it = app_.italian();
  // Undoes the dropping that an earlier Quit may have begun, so that the answer to the new command
  // is not thrown away with the old rest.
  app_.tnc.StopDropping();
  D2MsgLAB(it ? "Msg: Nessuno" : "Msg: None");
  auto& bytes_des = get<ui::Picture>("D2BytesDes");
  bytes_des.Clear();
  int row = 0;
  for (const char* label : {it ? "Ricevuti" : "Received", it ? "In attesa" : "Waiting", "Resume",
                            "Bytes/Sec.", it ? "Bytes/Blocchi" : "Bytes/Blocks"})
    Print("D2BytesDes", row++, 0, label);
  get<ui::Picture>("D2TimeDes").Clear();
  row = 0;
  for (const char* label :
       {it ? "Inizio" : "Start at", it ? "Trascorso" : "Elapsed", it ? "Per finire" : "To end",
        it ? "Totale" : "Total", it ? "Fine" : "End at"})
    Print("D2TimeDes", row++, 2, label);
  get<ui::Picture>("D2TimeShow").Clear();
  get<ui::Picture>("D2BytesShow").Clear();
  D2TimeShow(kRowStartAt, core::TimeText(app_.clock.Now()));
  go_time_ = app_.clock.WholeSeconds();

  if (Among(kind, {"D", "GET", "U", "PUT"})) {
    const bool upload = kind == "U" || kind == "PUT";
    // An upload has three rows of its own, indented by two columns, so the five labels just drawn
    // are wiped first.
    if (upload) {
      bytes_des.Clear();
      row = 0;
      for (const char* label :
           {it ? "Inviati   " : "Sent      ", "Bytes/Sec.", it ? "Fine" : "End at"})
        Print("D2BytesDes", row++, 2, label);
    }
    // Must come before Start, which sends the command and waits a second: the terminal would
    // otherwise take the BBS's first answer. A failed Start turns it on again.
    SetTerminalReceiving(false);
    const TextTransfer::Request request{kind,     remote,      local, app_.settings.YappTimeout,
                                        go_time_, stay_on_end_};
    if (!text_.Start(request)) {
      SetTerminalReceiving(true);
      get<ui::TextBox>("D2LocFileText")
          .SetText(it ? "*** FILE NON TROVATO ***" : "*** FILE NOT FOUND ***");
      return;
    }
    // Enabled only after Start has succeeded, so Tick does not run for a file that could not be
    // opened.
    control("D2Timer").SetEnabled(true);
    return;
  }
  if (Among(kind, {"Yapp", "YD", "YGET"})) StartReceive(kind);
  if (Among(kind, {"YAPP", "YU", "YPUT"})) StartSend(kind);
}

// Builds the request, with the mode word itself as the BBS command: kind "YD" and remote name
// "A.TXT" give the line "YD A.TXT". Only "Yapp" selects the plain variant; YD and YGET select FBB.
void TransferWindow::StartReceive(const std::string& kind) {
  SetTerminalReceiving(false);
  ReceiveRequest request;
  request.YappVariant = kind == "Yapp" ? kPlainYapp : kFbbYapp;
  request.CommandLine =
      kind + " " + core::ForBbs(get<ui::TextBox>("D2RemFileText").text(), app_.settings);
  request.LocalName = get<ui::TextBox>("D2LocFileText").text();
  request.StayOnEnd = stay_on_end_;
  // Nothing in this method enables the timer again; an engine switches timers through SetTimer.
  control("D2YappRxTimer").SetEnabled(false);
  if (!receiver_.Start(request)) SetTerminalReceiving(true);
}

// The terminal keeps receiving until the sender reports kOk, so the two failure returns have
// nothing to restore. The other two starts switch it off first and must turn it on again when they
// fail.
void TransferWindow::StartSend(const std::string& kind) {
  const bool it = app_.italian();
  // Becomes the seconds one byte takes on the port: 1200 baud gives 10 / 1200, about 0.0083. A
  // rate of zero or less is passed on as 0, which avoids the division.
  const double baud = core::NumericValue(app_.settings[2]);
  Sender::Request request{kind,
                          core::ForBbs(get<ui::TextBox>("D2RemFileText").text(), app_.settings),
                          get<ui::TextBox>("D2LocFileText").text(),
                          core::ForBbs(get<ui::TextBox>("D2DesFiltext").text(), app_.settings),
                          app_.settings.YappTimeout,
                          baud > 0 ? kBitsPerByte / baud : 0,
                          stay_on_end_,
                          core::YappcOn(app_.settings)};
  switch (sender_.Start(request)) {
    case Sender::Opened::kNoFile:
      get<ui::TextBox>("D2LocFileText")
          .SetText(it ? "*** FILE NON TROVATO ***" : "*** FILE NOT FOUND ***");
      return;
    case Sender::Opened::kHeaderTooLong:
      app_.ui.Beep();
      D2MsgLAB(
          " Name and size too long for the header / Nome e lunghezza troppo lunghi per la testata");
      return;
    case Sender::Opened::kOk:
      break;
  }
  // Rows 0 and 2 still carry the receive labels drawn by StartTransfer; a send renames the first
  // and blanks the second.
  Print("D2BytesDes", 0, 0, it ? "Inviati   " : "Sent      ");
  Print("D2BytesDes", 2, 0, std::string(6, ' '));
  SetTerminalReceiving(false);
  control("D2WorkLab").SetCaption(std::string(20, ' ') + "Percent Working Bar");
  // The description has been copied into the request by now, so its box can give way to the bar.
  // The filled part stays hidden until the first progress report.
  if (sender_.fbb()) {
    control("D2WorkLa2").SetVisible(true);
    control("D2WorkLa3").SetVisible(false);
    control("D2DesFiltext").SetVisible(false);
  }
  // The length and the block count are read after Start, once the sender has opened the file.
  D2BytesShow(kRowSize, Digits(sender_.TxFileLength()) + "/" + Digits(app_.transfer.BlockCount));
  control("D2YappTxTimer").SetEnabled(true);
}

// The Cancel calls are tried in turn, and the first that returns true leaves the window open and
// the timers running, so the engine can finish its exchange with the BBS. Otherwise everything
// stops now. Whether to drop the rest is asked before the engines are stopped, while they still
// know what the BBS was doing.
void TransferWindow::Quit() {
  // A transfer the BBS knows of is ended with it first; the window goes (a
  // text upload's stays) once the BBS has answered, and a second Quit stops
  // waiting.
  if (receiver_.Cancel() || sender_.Cancel() || text_.Cancel()) return;
  // What the BBS still has on its way is no text for the terminal.
  const bool drop_rest = receiver_.PeerSending() || sender_.cancelling();
  // One "conv" after the escape: a second would reach the BBS as a command.
  if (app_.tnc.TransparentOn == 1) {
    D2MsgLAB("QUIT: Setting TNC in CONVERS Mode");
    app_.tnc.ReturnToConverse();
  }
  text_.Stop();
  sender_.Stop();
  receiver_.Quit();
  control("D2Orologio").SetEnabled(false);
  StopTimers();
  // Has to precede the terminal's return to receiving, or the remaining file data would appear
  // there as text.
  if (drop_rest) app_.tnc.DropTransferRest();
  SetTerminalReceiving(true);
  HideWindow();
}

void TransferWindow::StopTimers() {
  for (const char* t : kTimers) control(t).SetEnabled(false);
}

// The terminal's receive timer, by name; a terminal not loaded is left alone
// (touching it would load it and open the port).
void TransferWindow::SetTerminalReceiving(bool on) {
  if (!app_.ui.IsLoaded(core::kTerminalWindow)) return;
  // A terminal form without this timer is passed over, since find then gives null.
  if (ui::Control* timer = app_.ui.form(core::kTerminalWindow).find("TermTimer"))
    timer->SetEnabled(on);
}

void TransferWindow::D2MsgLAB(std::string_view text) {
  control("D2MsgLAB").SetCaption(std::string(text));
}

// The fixed width also wipes the old value: "1234" is written with nine blanks in front and so
// covers a longer number.
void TransferWindow::D2BytesShow(int row, std::string_view value) {
  Print("D2BytesShow", row, 0, RightAligned(value, kValueColumns));
}

void TransferWindow::D2BytesDes(int row, std::string_view label) {
  Print("D2BytesDes", row, 0, label);
}

void TransferWindow::D2TimeShow(int row, std::string_view text) {
  Print("D2TimeShow", row, 3, text);
}

// Shows the first `width` characters of the scale in the bar's colours: 25 gives the part up to
// "50". The clamp matters because the string constructor reads exactly that many characters from
// the 50 in the scale.
void TransferWindow::D2WorkLa3(int width) {
  width = std::clamp(width, 0, kBarWidth);
  auto& scale = control("D2WorkLa2");
  scale.SetCaption(kProgressScale);
  scale.SetForeColor(ui::kLightCyan);
  scale.SetBackColor(ui::kBlue);
  auto& bar = control("D2WorkLa3");
  const ui::Rect at = scale.rect();
  // The label keeps at least one column even at width 0, where it is hidden below. It is also
  // hidden while the scale itself is.
  bar.SetRect({at.x, at.y, std::max(width, 1), 1});
  bar.SetCaption(std::string(kProgressScale, static_cast<std::size_t>(width)));
  // Set on every call because HideWindow paints the bar blue, and the next transfer needs its
  // colours back.
  bar.SetForeColor(ui::kRed);
  bar.SetBackColor(ui::kYellow);
  bar.SetVisible(width > 0 && scale.visible());
}

void TransferWindow::DisableStartButtons() {
  control("D2GObyCMD").SetEnabled(false);
  control("D2GOExCMD").SetEnabled(false);
}

void TransferWindow::SetTimer(TransferTimer timer, bool enabled) {
  switch (timer) {
    case TransferTimer::kD2Timer:
      return control("D2Timer").SetEnabled(enabled);
    case TransferTimer::kD2YappRxTimer:
      return control("D2YappRxTimer").SetEnabled(enabled);
    case TransferTimer::kD2YappTxTimer:
      return control("D2YappTxTimer").SetEnabled(enabled);
    case TransferTimer::kD2Orologio:
      return control("D2Orologio").SetEnabled(enabled);
    // This timer belongs to the terminal's form, not to this one, so it takes the path that checks
    // whether that form is loaded.
    case TransferTimer::kTermTimer:
      return SetTerminalReceiving(enabled);
  }
}

// The bar's filled part vanishes into the background as the window goes.
void TransferWindow::HideWindow() {
  auto& filled = control("D2WorkLa3");
  filled.SetForeColor(ui::kBlue);
  filled.SetBackColor(ui::kBlue);
  Hide();
}

void TransferWindow::Beep() {
  app_.ui.Beep();
}

// Once the state is down, StartTransfer refuses a new start with the no-connection message.
void TransferWindow::LinkLost() {
  app_.LinkState = core::kLinkDown;
}

}  // namespace yapp
