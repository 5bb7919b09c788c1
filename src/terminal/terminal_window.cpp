#include "terminal/terminal_window.h"

#include "core/program.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/window_links.h"
#include "terminal/send_text.h"

namespace terminal {
namespace {

constexpr int kRxColumns = 80;
constexpr int kRxRows = 18;

}  // namespace

// The terminal fills the whole screen, so its controls span all 80 columns.
TerminalWindow::TerminalWindow(ui::Application& ui, core::App& app)
    : Form(ui, core::kTerminalWindow, "SKYDRIFT", {0, 0, 80, 25}), app_(app) {
  auto& title = AddLabel("BARRASU", {0, 0, 80, 1}, "");
  title.centred = true;
  title.SetBackColor(ui::kCyan);
  title.SetForeColor(ui::kBlack);
  auto& area = Add<ui::Picture>("AreaRX", {0, 1, kRxColumns, kRxRows});
  area.SetBackColor(ui::kBlack);
  area.SetForeColor(ui::kWhite);
  area.Clear();

  // The port error panel, shown by Load when the port does not open.
  auto& error = AddLabel("Comerror", {0, 19, 80, 2}, "");
  error.SetForeColor(ui::kYellow);
  error.SetBackColor(ui::kRed);
  AddButton("ComTryCMD", {12, 21, 14, 1}, "Try  again", 'T').on_click = [this] { TryAgain(); };
  AddButton("ComSetCMD", {33, 21, 11, 1}, "Set Com", 'S').on_click = [this] { SetCom(); };
  AddButton("ComFineCMD", {51, 21, 9, 1}, "End", 'E').on_click = [this] { End(); };
  for (const char* name : {"Comerror", "ComTryCMD", "ComSetCMD", "ComFineCMD"})
    control(name).SetVisible(false);

  auto& pwd = AddLabel("PortSetLabel", {0, 24, 10, 1}, "PWD File");
  pwd.SetBackColor(ui::kGrey);
  auto& fine = AddLabel("Fine", {60, 24, 9, 1}, "End");
  fine.SetFunctionKey(10);
  fine.on_click = [this] { app_.ui.Reload(core::kExitWindow); };
  AddLabel("Orologio", {71, 24, 8, 1}, "");

  // The receive path, which drains the port on this timer, comes with its own
  // change; until then a tick only keeps the clock going and received bytes
  // wait in the link's buffer.
  AddTimer("TermTimer", 1, true).on_timer = [this] { ShowClock(); };
  AddTimer("NoComTimer", 1, false).on_timer = [this] { ShowClock(); };
  AddTimer("CallTimer", 0, true);
  AttachSendText(app_, AddButton("AbortSendText", {}, ""), AddTimer("TxTextTimer", 0, false));
}

void TerminalWindow::Load() {
  get<ui::Label>("PortSetLabel").SetBackColor(ui::kGrey);
  app_.LinkState = core::kLinkDown;
  app_.tnc.OpenTncPort();
  app_.ui.Hide(core::kStartWindow);
  control("BARRASU").SetCaption(core::TitleLine(app_));
  if (app_.tnc.ComOpenFailed == 0) {
    core::ResumeTerminalReceiving(app_.ui);
  } else {
    ShowPortError();
  }
}

void TerminalWindow::ShowClock() {
  control("Orologio").SetCaption(core::TimeText(app_.clock.Now()));
}

void TerminalWindow::ShowPortError() {
  control("TermTimer").SetEnabled(false);
  control("NoComTimer").SetEnabled(true);
  control("Comerror").SetCaption("\r  Communication Port ERROR on opening: " + app_.settings[1]);
  for (const char* name : {"Comerror", "ComTryCMD", "ComSetCMD", "ComFineCMD"})
    control(name).SetVisible(true);
}

void TerminalWindow::TryAgain() {
  core::LoadSettings(app_.settings);
  app_.tnc.OpenTncPort();
  Show();
  if (app_.tnc.ComOpenFailed == 0) core::ResumeTerminalReceiving(app_.ui);
}

void TerminalWindow::SetCom() {
  if (app_.LinkState != core::kLinkDown) {
    app_.ui.Beep();
    return;
  }
  app_.ui.Reload(core::kSerialDialog);
}

void TerminalWindow::End() {
  app_.ui.Unload(core::kSerialDialog);
  Hide();
  Clear();
  core::EndProgram(app_);
}

}  // namespace terminal
