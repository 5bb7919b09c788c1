/*
 * Turns the ring of lines into text and clears, prints or saves it from one dialog. Clicking an
 * option only records its number in BufferAction; OK runs Perform, which acts on that number.
 * Saving takes two steps: Perform empties BufferFileName and opens the file-name dialog, and the
 * continuation then calls SaveBuffer, which writes nothing if the name is still empty. Printing
 * and saving both take their lines from BufferLines, so they agree on order and on which slots are
 * skipped.
 */
#include "dialogs/buffer_dialog.h"

#include "core/file_write.h"
#include "core/program.h"
#include "core/window_links.h"

namespace dialogs {
namespace {

// These numbers are the positions in the constructor's captions array, which a click stores in
// BufferAction. Reordering one without the other would make OK do a different action from the one
// shown.
constexpr int kClear = 0;
constexpr int kPrint = 1;
constexpr int kDiskSave = 2;
// One blank marks a free slot; a truly empty string is a real line and comes out as a bare CR LF.
constexpr const char* kFreeSlot = " ";

}  // namespace

std::string BufferLines(const core::App& app) {
  std::string out;
  const int last = app.LineBufferLast;
  const int pos = app.LineBufferPos;
  auto emit = [&](int slot) {
    // Keeps a position beyond the last slot from reading outside the used part: with last 5 and
    // pos 7, slots 6 and 7 are skipped.
    if (slot < 0 || slot > last) return;
    const std::string& line = app.LineBuffer[static_cast<std::size_t>(slot)];
    if (line == kFreeSlot) return;
    out += line;
    out += "\r\n";
  };
  // With last 5 and pos 2 the order is 3, 4, 5, then 0, then 1, 2. With pos 0 the final loop does
  // not run and slot 0 is the newest.
  for (int slot = pos + 1; slot <= last; ++slot) emit(slot);
  emit(0);
  for (int slot = 1; slot <= pos; ++slot) emit(slot);
  return out;
}

void SaveBuffer(core::App& app) {
  if (app.BufferFileName.empty()) return;
  const std::string text = core::HeaderLines(app, core::kSaveTitle) + BufferLines(app);
  const auto mode = app.BufferFileMode == 0 ? core::WriteMode::kAppend : core::WriteMode::kReplace;
  std::string error;
  if (core::WriteFileSafely(app.BufferFileName, text, mode, error)) return;
  app.ui.Beep();
  if (!app.ui.IsLoaded(core::kBufferDialog)) return;
  auto& message = app.ui.form(core::kBufferDialog).control("BufMsgLAB");
  message.SetCaption(core::NotSavedText(app.italian(), app.BufferFileName, error));
  message.SetVisible(true);
}

BufferDialog::BufferDialog(ui::Application& ui, core::App& app)
    : Form(ui, core::kBufferDialog, "Buffer", {20, 5, 40, 13}), app_(app) {
  Add<ui::Frame>("BufFrame", {2, 0, 34, 5}).SetCaption("RTX Buffer:");
  const char* captions[] = {"Clear", "Print", "Disk Save"};
  const char keys[] = {'C', 'P', 'D'};
  for (int i = 0; i < 3; ++i) {
    auto& option = Add<ui::OptionButton>("BufOption", {4, 1 + i, 28, 1}, i);
    option.SetCaption(captions[i]);
    option.SetAccessKey(keys[i]);
    option.on_click = [this, i] { app_.BufferAction = i; };
  }
  AddButton("BufOKCMD", {4, 6, 10, 1}, "OK", 'O').on_click = [this] { Perform(); };
  auto& quit = AddButton("BufQuitCMD", {22, 6, 10, 1}, "Quit", 'Q');
  SetCancelControl("BufQuitCMD");
  quit.on_click = [this] { Hide(); };
  auto& message = AddLabel("BufMsgLAB", {0, 8, 38, 2}, "");
  message.SetForeColor(ui::kYellow);
  message.SetBackColor(ui::kRed);
  message.SetVisible(false);
}

void BufferDialog::Load() {
  if (app_.italian()) {
    control("BufOption", 0).SetCaption("Cancella");
    control("BufOption", 1).SetCaption("Stampa");
    control("BufOption", 1).SetAccessKey('S');
    control("BufOption", 2).SetCaption("Salva du Disco");
    control("BufQuitCMD").SetCaption("Esce");
    control("BufQuitCMD").SetAccessKey('E');
  }
  get<ui::OptionButton>("BufOption", kClear).SetValue(true);
  // Set here as well, so the recorded action agrees with the marked option whether or not SetValue
  // runs the click handler.
  app_.BufferAction = kClear;
}

void BufferDialog::Perform() {
  control("BufMsgLAB").SetVisible(false);
  switch (app_.BufferAction) {
    case kClear:
      // Every slot, 0 to LineBufferLast.
      app_.LineBuffer.fill(std::string(kFreeSlot));
      break;
    case kPrint:
      Print();
      break;
    case kDiskSave: {
      // The file-name dialog's Quit does not touch the name, so one left from an earlier save
      // would otherwise be written to again.
      app_.BufferFileName.clear();
      // The continuation may find this dialog reloaded (Quit in Skfile), so it
      // holds on to the program object only.
      core::App& app = app_;
      app_.ui.ShowModal(core::kFileNameDialog, [&app] { SaveBuffer(app); });
      break;
    }
    default:
      break;
  }
}

// The echo keeps the printer while it is on. A NUL byte tests the printer
// before anything is shown as printing.
void BufferDialog::Print() {
  if (app_.PrinterFree == 0) {
    core::ShowPrinterMessage(app_.ui, app_.clock, "Printer BUSY ");
    return;
  }
  auto job = app_.printer.OpenJob("SKYDRIFT buffer");
  // Built with an explicit length, because a plain "\0" literal would convert to an empty string
  // and send no byte.
  if (!job || !job->Write(std::string(1, '\0'))) {
    core::ShowPrinterMessage(app_.ui, app_.clock, "Printer ERROR");
    return;
  }
  ui::Form& status = app_.ui.form(core::kPrinterStatus);
  status.control("PrtStatus").SetCaption("Printing ..");
  status.Show();
  app_.ui.Flush();
  const std::string text =
      core::HeaderLines(app_, core::kPrintTitle) + BufferLines(app_) + "\f\r\n";
  // Finish runs only if the whole text was accepted; a failure of either step ends in the error
  // message.
  const bool printed = job->Write(text) && job->Finish();
  status.Hide();
  // A job the printer did not take is not shown as printed.
  if (!printed) core::ShowPrinterMessage(app_.ui, app_.clock, "Printer ERROR");
}

}  // namespace dialogs
