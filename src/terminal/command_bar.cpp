// The command bar: a row of labels, each opening a dialog or sending a short
// command, with "│" separators between them; two pages share the row.
#include <vector>

#include "core/printer.h"
#include "core/program.h"
#include "core/text.h"
#include "core/window_links.h"
#include "terminal/terminal_window.h"

namespace terminal {
namespace {

constexpr int kSeparators = 18;
constexpr int kBarRow = 24;
constexpr int kBarWidth = 80;

enum class Page { kBoth, kFirst, kSecond };

struct BarLabel {
  const char* name;
  const char* caption;
  char key;
  Page page;
};

// In the order they stand on the bar; the second page's labels take the
// place of the first page's.
constexpr BarLabel kBar[] = {
    {"ConLabel", "Con", 'C', Page::kFirst},
    {"DiscLabel", "Disc", 'I', Page::kFirst},
    {"ViewFileLabel", "View File", 'W', Page::kSecond},
    {"KissLabel", "NoKiss", 'K', Page::kSecond},
    {"SetPRGLab", "Set PRG", 'G', Page::kSecond},
    {"SendLabel", "SendTxt", 'X', Page::kBoth},
    {"DosLabel", "Dos", 'O', Page::kBoth},
    {"MHLabel", "MH", 'M', Page::kBoth},
    {"PrtLabel", "Prt", 'P', Page::kBoth},
    {"BufLabel", "Buff", 'B', Page::kBoth},
    {"CaptLabel", "Capt", 'A', Page::kBoth},
    {"DirLabel", "Dir", 'R', Page::kBoth},
    {"EdLabel", "Ed", 'D', Page::kBoth},
    {"FilesLabel", "FILES", 'F', Page::kBoth},
    {"MenuLabel", "-->", '-', Page::kBoth},
    {"HelpLabel", "Hlp", 'H', Page::kBoth},
    {"Fine", "End", 'N', Page::kBoth},
};

const char* const kEditorLabel = "EdFileNamelab0";

}  // namespace

void TerminalWindow::BuildCommandBar() {
  for (const BarLabel& b : kBar) {
    auto& label = AddLabel(b.name, {0, kBarRow, 1, 1}, b.caption);
    label.SetAccessKey(b.key);
    label.SetBackColor(ui::kRed);
    label.SetForeColor(ui::kWhite);
  }
  for (int i = 0; i < kSeparators; ++i) AddLabel("BARRAGIU", {0, kBarRow, 1, 1}, "│", i);
  control("Fine").SetFunctionKey(10);
  control("KissLabel").SetForeColor(ui::kBlack);  // on grey or yellow

  auto on = [this](const char* name, std::function<void()> action) {
    control(name).on_click = std::move(action);
  };
  on("DiscLabel", [this] { ShowIfThere(core::kDisconnectDialog); });
  on("SendLabel", [this] {
    if (PortOpen()) ReloadIfThere(core::kTextDialog);
  });
  on("DosLabel", [this] { RunShell(); });
  on("MHLabel", [this] { SendMh(); });
  on("PrtLabel", [this] { TogglePrinterEcho(); });
  on("BufLabel", [this] { ReloadIfThere(core::kBufferDialog); });
  on("CaptLabel", [this] { ToggleCapture(); });
  on("DirLabel", [this] { ReloadIfThere(core::kDirectoryView); });
  on("EdLabel", [this] { OpenEditor(1, ui::kLightCyan); });
  on("ViewFileLabel", [this] { OpenEditor(2, ui::kYellow); });
  on("FilesLabel", [this] { ShowIfThere(core::kTransferDialog); });
  on("MenuLabel", [this] { TogglePage(); });
  on("SetPRGLab", [this] { ShowIfThere(core::kProgramSettings); });
  on("HelpLabel", [this] { ReloadIfThere(core::kHelpViewer); });
  on("ConLabel", [this] {
    if (PortOpen()) ShowIfThere(core::kConnectList);
  });
  on("KissLabel", [this] {
    if (PortOpen() && NotConnected()) KissExit();
  });
  on("Fine", [this] { app_.ui.Reload(core::kExitWindow); });
  on_click = [this] {
    if (app_.ui.IsLoaded(core::kEditorDialog)) app_.ui.Hide(core::kEditorDialog);
  };
}

// Places the labels of the current page one after the other, a separator
// after each; End, the last, also shows its function key where it fits.
void TerminalWindow::LayOutCommandBar() {
  const bool first = app_.MenuPage == 1;
  int x = 0;
  int separator = 0;
  for (const BarLabel& b : kBar) {
    auto& label = control(b.name);
    const bool shown = b.page == Page::kBoth || (b.page == Page::kFirst) == first;
    label.SetVisible(shown);
    if (!shown) continue;
    int width = static_cast<int>(std::string_view(b.caption).size());
    if (label.function_key() != 0) width = std::min(width + 4, kBarWidth - x);
    label.SetRect({x, kBarRow, width, 1});
    x += width;
    if (&b == &kBar[std::size(kBar) - 1]) break;
    auto& bar = control("BARRAGIU", separator++);
    bar.SetRect({x++, kBarRow, 1, 1});
    bar.SetVisible(true);
  }
  while (separator < kSeparators) control("BARRAGIU", separator++).SetVisible(false);
  control("MenuLabel").SetCaption(first ? "-->" : "<--");
}

void TerminalWindow::TogglePage() {
  app_.MenuPage = app_.MenuPage == 1 ? 2 : 1;
  LayOutCommandBar();
}

bool TerminalWindow::NotConnected() {
  if (app_.LinkState == core::kLinkDown) return true;
  app_.ui.Beep();
  return false;
}

void TerminalWindow::SendMh() {
  if (PortOpen() && NotConnected()) app_.tnc.SendLine("MH");
}

void TerminalWindow::ReloadIfThere(const char* name) {
  if (app_.ui.IsRegistered(name)) app_.ui.Reload(name);
}

void TerminalWindow::ShowIfThere(const char* name) {
  if (app_.ui.IsRegistered(name)) app_.ui.Show(name);
}

void TerminalWindow::OpenEditor(int mode, int label_colour) {
  if (!app_.ui.IsRegistered(core::kEditorDialog)) return;
  app_.EditorMode = mode;
  app_.ui.Unload(core::kEditorDialog);
  ui::Form& editor = app_.ui.form(core::kEditorDialog);
  if (ui::Control* label = editor.find(kEditorLabel)) label->SetBackColor(label_colour);
  editor.Show();
  if (mode == 1) app_.EditorCreateNew = 0;
}

// The echo is one print job, open while the echo is on; a NUL byte tests it.
// A printer that fails, at either end, says so; the title bar keeps why.
void TerminalWindow::TogglePrinterEcho() {
  auto& label = control("PrtLabel");
  auto failed = [this, &label] {
    core::ShowPrinterMessage(app_.ui, app_.clock, "Printer ERROR");
    label.SetBackColor(ui::kRed);
    control("BARRASU").SetCaption("Printer ERROR: " + app_.printer.error());
  };
  if (app_.PrinterFree == 1) {
    app_.PrinterFree = 0;
    label.SetBackColor(ui::kBlue);
    if (!app_.printer.Echo(std::string_view("\0", 1))) {
      app_.PrinterFree = 1;
      app_.printer.EndEcho();
      failed();
    } else {
      control("BARRASU").SetCaption(core::TitleLine(app_));
      core::ShowPrinterMessage(app_.ui, app_.clock, "Printer O N");
    }
  } else {
    app_.PrinterFree = 1;
    if (!app_.printer.EndEcho()) {
      failed();
      return;
    }
    core::ShowPrinterMessage(app_.ui, app_.clock, "Printer O F F");
    label.SetBackColor(ui::kRed);
  }
}

void TerminalWindow::ToggleCapture() {
  auto& label = control("CaptLabel");
  if (app_.CaptureOn == 1) {
    app_.CaptureOn = 0;
    app_.CaptureFileHandle.Close();
    label.SetBackColor(ui::kRed);
    return;
  }
  if (!app_.ui.IsRegistered(core::kCaptureDialog)) return;
  label.SetBackColor(ui::kBlue);
  app_.ui.Unload(core::kCaptureDialog);
  app_.ui.ShowModal(core::kCaptureDialog, [this] { CaptureDialogClosed(); });
}

// The head of each capture: who made it, when, and an empty line.
void TerminalWindow::CaptureDialogClosed() {
  auto& file = app_.CaptureFileHandle;
  std::string error;
  if (app_.CaptureOn == 1) {
    if (file.Open(app_.CaptureFileName, app_.CaptureMode == 0, error) &&
        file.Write(core::HeaderLines(app_, core::kCaptureTitle), error)) {
      control("BARRASU").SetCaption(core::TitleLine(app_));
      return;
    }
    CaptureStopped(error);
    return;
  }
  // Cancelled: no capture.
  file.Close();
  control("CaptLabel").SetBackColor(ui::kRed);
}

// A capture file that cannot be written ends the capture; the title bar
// says why until the next capture starts.
void TerminalWindow::CaptureStopped(const std::string& reason) {
  app_.CaptureOn = 0;
  app_.CaptureFileHandle.Close();
  control("CaptLabel").SetBackColor(ui::kRed);
  control("BARRASU").SetCaption(app_.Tr("Capture OFF: ", "Cattura ferma: ") + reason + " - " +
                                app_.CaptureFileName);
  app_.ui.Beep();
}

}  // namespace terminal
