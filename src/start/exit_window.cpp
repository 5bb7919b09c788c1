#include "start/exit_window.h"

#include <initializer_list>

#include "core/program.h"
#include "core/window_links.h"

namespace start {

using namespace core;
namespace {

// Disables the named timers of a loaded form; a form that is not loaded is
// left alone, since referring to it would load it.
void DisableTimers(ui::Application& ui, const char* form,
                   std::initializer_list<const char*> timers) {
  if (!ui.IsLoaded(form)) return;
  ui::Form& f = ui.form(form);
  for (const char* name : timers)
    if (ui::Control* t = f.find(name)) t->SetEnabled(false);
}

}  // namespace

ExitWindow::ExitWindow(ui::Application& ui, App& app)
    : Form(ui, kExitWindow, "SKYDRIFT", {15, 8, 50, 8}), app_(app) {
  AddLabel("EndFormLAbel", {1, 1, 46, 1}, "           Do you want REALLY Exit  ?");
  // " N O " first: Enter on the window that just opened must not end anything.
  AddButton("EndNoCMD", {3, 4, 9, 1}, " N O ", 'N').on_click = [this] {
    app_.ui.Unload(kExitWindow);
  };
  AddButton("EndYesCMD", {18, 4, 9, 1}, "Yes", 'Y').on_click = [this] {
    app_.tnc.SendClosingFile();
    EndProgram(app_);
  };
  AddButton("EndRestartCMD", {33, 4, 11, 1}, "Restart", 'R').on_click = [this] { Restart(); };
  SetCancelControl("EndNoCMD");
}

void ExitWindow::Load() {
  if (!app_.italian()) return;
  control("EndFormLAbel").SetCaption("            Vuoi VERAMENTE uscire ??");
  control("EndYesCMD").SetCaption("SI");
  control("EndYesCMD").SetAccessKey('S');
}

void ExitWindow::Restart() {
  DisableTimers(app_.ui, kTerminalWindow, {"TermTimer", "NoComTimer", "CallTimer"});
  DisableTimers(app_.ui, kTransferWindow, {"D2Orologio", "D2YappRxTimer", "D2YappTxTimer"});
  app_.tnc.CloseTncPort();
  app_.ui.Unload(kTerminalWindow);
  app_.ui.Unload(kExitWindow);
  // Always a fresh start window, so LinkState is 9 again and "Set COM" works:
  // the terminal may not have unloaded it yet.
  app_.ui.Reload(kStartWindow);
}

}  // namespace start
