#include "terminal/terminal_window.h"

#include "core/password_responder.h"
#include "core/program.h"
#include "core/settings.h"
#include "core/sound.h"
#include "core/text.h"
#include "core/text_charset.h"
#include "core/window_links.h"
#include "terminal/send_text.h"

namespace terminal {
namespace {

constexpr int kRxColumns = ReceivePath::kColumns;
constexpr int kRxRows = ReceivePath::kRxRowCount;
constexpr const char* kPanel[] = {"Comerror", "ComTryCMD", "ComSetCMD", "ComFineCMD"};

// While bytes arrive the port is drained every 40 ms: the screen takes in
// streaming text only about eight times a second anyway, and bigger slices cost
// less per byte. When a tick finds none it waits a PC clock tick (18.2 a
// second, which is what the design's 1-ms timer amounted to), so an idle link
// costs next to nothing.
constexpr int kBusyInterval = 40;
constexpr int kIdleInterval = 55;
constexpr std::size_t kMostBytesPerTick = 64 * 1024;
// A TNC answers each start-up command at once; one silent this long after
// the last is not there.
constexpr double kSilentTncSeconds = 5;

}  // namespace

// The terminal fills the whole screen: the title, the receive (or review)
// area, the sent-lines box, the typing line with the review label, the
// password file and the clock, and the command bar at the bottom.
TerminalWindow::TerminalWindow(ui::Application& ui, core::App& app)
    : Form(ui, core::kTerminalWindow, "SKYDRIFT", {0, 0, 80, 25}), app_(app), rx_(app, *this) {
  auto& title = AddLabel("BARRASU", {0, 0, 80, 1}, "");
  title.centred = true;
  title.SetBackColor(ui::kCyan);
  title.SetForeColor(ui::kBlack);
  title.on_click = [this] { BackToTypingLine(); };
  title.SetAccessKey('Y');
  for (const char* name : {"AreaRX", "AreaBU"}) {
    auto& area = Add<ui::Picture>(name, {0, 1, kRxColumns, kRxRows});
    area.SetBackColor(ui::kBlack);
    area.SetForeColor(ui::kWhite);
    area.Clear();
  }
  get<ui::Picture>("AreaRX").on_click = [this] { BackToTypingLine(); };
  get<ui::Picture>("AreaBU").on_click = [this] { ReviewAreaClick(); };
  get<ui::Picture>("AreaBU").SetVisible(false);

  auto& sent = Add<ui::Picture>("AreaTXBuf", {0, 19, kRxColumns, 4});
  sent.SetBackColor(ui::kBlue);
  sent.SetForeColor(ui::kWhite);
  sent.Clear();
  sent.on_click = [this] { BackToTypingLine(); };
  // The page keys and Escape do the same from the typing line.
  AddButton("RevUPCMD", {57, 19, 11, 1}, "UP").on_click = [this] { ReviewButton("UP"); };
  AddButton("RevDOWNCMD", {68, 19, 12, 1}, "DOWN").on_click = [this] { ReviewButton("DOWN"); };
  AddButton("RevQUITCMD", {57, 21, 11, 1}, "Quit").on_click = [this] { LeaveReview(); };
  control("RevUPCMD").SetFunctionKey(7);
  control("RevDOWNCMD").SetFunctionKey(8);
  control("RevQUITCMD").SetFunctionKey(9);
  AddButton("AbortSendText", {0, 22, 24, 1}, "ABORT Send Text File");
  for (const char* name : {"RevUPCMD", "RevDOWNCMD", "RevQUITCMD", "AbortSendText"})
    control(name).SetVisible(false);

  // The port error panel, shown by Load when the port does not open.
  auto& error = AddLabel("Comerror", {0, 19, 80, 3}, "");
  error.SetForeColor(ui::kYellow);
  error.SetBackColor(ui::kRed);
  AddButton("ComTryCMD", {12, 22, 14, 1}, "Try  again", 'T').on_click = [this] { TryAgain(); };
  AddButton("ComSetCMD", {33, 22, 11, 1}, "Set Com", 'S').on_click = [this] { SetCom(); };
  AddButton("ComFineCMD", {51, 22, 9, 1}, "End", 'E').on_click = [this] { End(); };
  for (const char* name : kPanel) control(name).SetVisible(false);

  // Shown by Load when the last run left the TNC in transparent mode.
  auto& left = AddLabel("TransLeftLab", {0, 19, 80, 3}, "");
  left.SetForeColor(ui::kYellow);
  left.SetBackColor(ui::kBlue);
  AddButton("TransBackCMD", {29, 22, 20, 1}, "Quit transparent", 'Q').on_click = [this] {
    BackToConverse();
  };
  for (const char* name : {"TransLeftLab", "TransBackCMD"}) control(name).SetVisible(false);

  auto& typing = Add<ui::TextBox>("AreaTX", {0, 23, 55, 1});
  typing.utf8 = true;  // whatever the key gives; it goes out in the BBS's set
  typing.on_key_press = [this](int& k) { KeyPress(k); };
  typing.on_key_up = [this](int k, int shift) { KeyUp(k, shift); };
  auto& review = AddLabel("ReviewLabel", {56, 23, 6, 1}, "Review");
  review.SetAccessKey('V');
  review.SetForeColor(ui::kWhite);
  review.on_click = [this] { ReviewDisplay(); };
  AddLabel("PortSetLabel", {63, 23, 8, 1}, "PWD File");
  AddLabel("Orologio", {72, 23, 8, 1}, "");

  BuildCommandBar();

  AddTimer("TermTimer", 1, true).on_timer = [this] { ReceiveTick(); };
  // The port-error panel only keeps the clock going.
  AddTimer("NoComTimer", kIdleInterval, false).on_timer = [this] { ShowClock(); };
  AddTimer("TxTextTimer", 0, false);
  AddTimer("CallTimer", 0, true);
  AttachSendText(app_, get<ui::Button>("AbortSendText"), get<ui::Timer>("TxTextTimer"));
}

void TerminalWindow::Load() {
  auto& typing = get<ui::TextBox>("AreaTX");
  typing.SetForeColor(ui::kYellow);
  typing.SetBackColor(ui::kDarkGrey);
  get<ui::Label>("PortSetLabel").SetBackColor(ui::kGrey);
  get<ui::Label>("ReviewLabel").SetBackColor(ui::kRed);
  if (app_.italian()) {
    control("RevUPCMD").SetCaption("Su");
    control("RevDOWNCMD").SetCaption("Giu'");
    control("RevQUITCMD").SetCaption("Esce");
    control("AbortSendText").SetCaption("STOP invio File");
  }
  control("AbortSendText").SetVisible(false);
  app_.LinkState = core::kLinkDown;
  app_.PrinterFree = 1;
  app_.printer.EndEcho();  // an echo left on before a restart
  app_.CaptureOn = 0;
  app_.CaptureFileHandle.Close();
  app_.MenuPage = 1;
  LayOutCommandBar();
  // The start-up file takes a while on a slow line: the terminal is shown
  // first, its title saying so (each pause of the file draws the screen).
  app_.ui.Hide(core::kStartWindow);
  if (app_.settings[13] == "INI") {
    control("BARRASU").SetCaption(app_.Tr("Sending SKYDRIFT.", "Invio di SKYDRIFT.") +
                                  app_.settings[17] + app_.Tr(" to the TNC…", " al TNC…"));
    Show();
  }
  app_.tnc.OpenTncPort();
  control("BARRASU").SetCaption(core::TitleLine(app_));
  TxHistory.fill({});
  DrawHistory();
  get<ui::Picture>("AreaRX").Clear();
  shown_rows_.fill({});
  rx_.Reset();
  rx_.Present();
  core::LoadPasswordFiles(app_);
  ShowLinkState();
  if (app_.tnc.ComOpenFailed == 0) {
    core::ResumeTerminalReceiving(app_.ui);
  } else {
    ShowPortError();
  }
  // With the port in error the panel's first button takes the keyboard, and
  // so does the way back from a transparent mode the last run left.
  if (app_.tnc.ComOpenFailed == 0 && app_.tnc.left_transparent()) {
    ShowTransparentLeft(false);
  } else if (app_.tnc.ComOpenFailed == 0) {
    typing.SetFocus();
  } else {
    control("ComTryCMD").SetFocus();
  }
  // From now on the typing line getting the focus back dismisses dialogs; the
  // start window, which opened the terminal, stays loaded behind it.
  typing.on_got_focus = [this] { UnloadDialogs(); };
}

// Drains the port: everything that arrived since the last tick, each byte
// completely before the next.
void TerminalWindow::ReceiveTick() {
  ShowClock();
  if (app_.LinkState == core::kLinkDown) control("PortSetLabel").SetCaption(app_.PwdFileName[0]);
  // A transfer or the job may have seen the link end.
  if (app_.LinkState != shown_link_state_) ShowLinkState();
  auto& text_timer = get<ui::Timer>("TxTextTimer");
  if (app_.SendTextState > 0) {
    text_timer.interval = 10;
    text_timer.SetEnabled(true);
  } else {
    text_timer.interval = 0;
    text_timer.SetEnabled(false);
  }
  get<ui::Timer>("TermTimer").interval = app_.tnc.RxPending() ? kBusyInterval : kIdleInterval;
  // A flood is taken a slice a tick; the rest waits in the port's buffer.
  std::string bytes;
  while (bytes.size() < kMostBytesPerTick && app_.tnc.RxPending()) bytes += app_.tnc.ReadChar();
  rx_.Receive(bytes);
  if (const auto silence = app_.tnc.TakeSilence(kSilentTncSeconds);
      silence != core::TncLink::Silence::kNone)
    NoteSilentTnc(silence == core::TncLink::Silence::kStartupUnanswered);
  if (!app_.tnc.is_open()) {
    // The device went away (a USB adapter pulled, a TCP server gone). No
    // link can be used through it, so none is shown, and Set Com may point
    // the program at the device again.
    app_.tnc.ComOpenFailed = 1;
    app_.LinkState = core::kLinkDown;
    ShowLinkState();
    ShowPortError(app_.Tr("The port went away.", "La porta non risponde piu'."));
    control("ComTryCMD").SetFocus();
  }
}

// Without a word the terminal would stay blank: the user is told where to
// look.
void TerminalWindow::NoteSilentTnc(bool startup_file) {
  const std::string& port = app_.settings[1];
  if (startup_file) {
    rx_.Note(app_.Tr("The TNC on ", "Il TNC su ") + port +
             app_.Tr(" has not answered the start-up commands (",
                     " non ha risposto ai comandi di avvio (") +
             "SKYDRIFT." + app_.settings[17] + ").");
  } else {
    rx_.Note(app_.Tr("Nothing has come from the TNC on ", "Nulla e' venuto dal TNC su ") + port +
             app_.Tr(" since the port opened.", " dall'apertura della porta."));
  }
  rx_.Note(app_.Tr("Is it on, and on this port? F10 End, Restart, then Set COM chooses the port.",
                   "E' acceso, e su questa porta? F10 End, Restart, poi Set COM sceglie la porta."));
}

void TerminalWindow::ShowClock() {
  control("Orologio").SetCaption(core::TimeText(app_.clock.Now()));
}

void TerminalWindow::ShowPortError(const std::string& lost) {
  control("TermTimer").SetEnabled(false);
  control("NoComTimer").SetEnabled(true);
  std::string text = lost.empty() ? "\r  Communication Port ERROR on opening: "
                                   : "\r  Communication Port ERROR: ";
  text += app_.settings[1];
  const std::string& reason = lost.empty() ? app_.tnc.open_error() : lost;
  if (!reason.empty()) text += "\r  " + reason;
  control("Comerror").SetCaption(text);
  for (const char* name : kPanel) control(name).SetVisible(true);
}

void TerminalWindow::ShowTransparentLeft(bool this_run) {
  std::string text =
      this_run ? app_.Tr("\r  The port went away during a transfer: the TNC may be in "
                         "transparent mode.",
                         "\r  Porta persa durante un trasferimento: il TNC puo' essere in "
                         "modo trasparente.")
               : app_.Tr(
                     "\r  The last run ended during a transfer: the TNC may be in transparent "
                     "mode.",
                     "\r  Chiuso durante un trasferimento: il TNC puo' essere in modo "
                     "trasparente.");
  text += app_.Tr("\r  Enter (Alt+Q) takes it back to converse mode",
                  "\r  Invio (Alt+Q) lo riporta in modo converse");
  if (app_.settings[13] == "INI")
    text += app_.Tr("; SKYDRIFT.", "; SKYDRIFT.") + app_.settings[17] +
            app_.Tr(" was not sent.", " non inviato.");
  else
    text += ".";
  control("TransLeftLab").SetCaption(text);
  for (const char* name : {"TransLeftLab", "TransBackCMD"}) control(name).SetVisible(true);
  control("TransBackCMD").SetFocus();
}

void TerminalWindow::BackToConverse() {
  control("TransLeftLab")
      .SetCaption(app_.Tr("\r  Taking the TNC back to converse mode…",
                          "\r  Il TNC torna in modo converse…"));
  app_.tnc.ReturnToConverse();
  for (const char* name : {"TransLeftLab", "TransBackCMD"}) control(name).SetVisible(false);
  control("AreaTX").SetFocus();
}

void TerminalWindow::TryAgain() {
  core::LoadSettings(app_.settings);
  app_.tnc.OpenTncPort();
  Show();
  if (app_.tnc.ComOpenFailed == 0) {
    core::ResumeTerminalReceiving(app_.ui);
    // A port lost during a transfer took no way back to the TNC.
    if (app_.tnc.left_transparent()) ShowTransparentLeft(true);
  } else {
    ShowPortError();  // the reason may have changed
  }
}

void TerminalWindow::SetCom() {
  if (!NotConnected()) return;
  app_.ui.Reload(core::kSerialDialog);
}

void TerminalWindow::End() {
  app_.ui.Unload(core::kSerialDialog);
  Hide();
  Clear();
  core::EndProgram(app_);
}

// Only rows that changed are drawn again: a tick that brings a flood draws
// the area once, not once a byte.
void TerminalWindow::ShowRows(const std::array<std::string, 19>& rows) {
  auto& area = get<ui::Picture>("AreaRX");
  for (int i = 0; i < kRxRows; ++i) {
    const auto n = static_cast<std::size_t>(i);
    if (rows[n] == shown_rows_[n]) continue;
    area.current_x = 0;
    area.current_y = i;
    ShowReceived(area, rows[n], i == rx_.RxRow(), true);
    shown_rows_[n] = rows[n];
  }
}

void TerminalWindow::ShowReceived(ui::Picture& area, const std::string& row, bool open_end,
                                  bool whole_row) {
  const ui::Charset charset = core::TextCharset(app_.settings);
  if (charset == ui::Charset::kCp437) {
    area.Print(whole_row ? core::FitWidth(row, kRxColumns) : row);
    return;
  }
  std::u32string cells = ui::DecodeCells(row, charset, open_end);
  if (whole_row) cells.resize(kRxColumns, U' ');
  area.PrintCells(cells);
}

void TerminalWindow::ShowLinkState() {
  shown_link_state_ = app_.LinkState;
  const bool up = app_.LinkState == core::kLinkUp;
  control("ConLabel").SetBackColor(up ? ui::kBlue : ui::kRed);
  control("MHLabel").SetBackColor(up ? ui::kGrey : ui::kRed);
  control("MHLabel").SetForeColor(up ? ui::kBlack : ui::kWhite);
  control("KissLabel").SetBackColor(up ? ui::kGrey : ui::kYellow);
  if (!up) {
    control("PortSetLabel").SetBackColor(ui::kGrey);
    control("PortSetLabel").SetCaption(app_.PwdFileName[0]);
  }
}

void TerminalWindow::ShowConnectLabel(bool up) {
  control("ConLabel").SetBackColor(up ? ui::kBlue : ui::kRed);
}

void TerminalWindow::PlayCue(std::string_view kind) {
  core::SoundCue(app_, kind);
}

}  // namespace terminal
