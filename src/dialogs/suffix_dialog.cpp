/*
 * Edits the settings lines that decide which command files go to the TNC. Load fills the text and
 * check boxes from app_.settings; Store copies them back and saves the file. The form closes by
 * itself only after a successful save. If the save fails, the lines copied before the edit are
 * there to restore the settings, and the dialog stays open with the reason in red. Quit unloads
 * the form without changing the settings.
 */
#include "dialogs/suffix_dialog.h"

#include <string>

#include "core/file_write.h"
#include "core/text.h"
#include "core/window_links.h"

namespace dialogs {
namespace {

// Store cuts a longer entry to this size without a message, so "init" becomes "INI"; a shorter or
// empty one is kept as typed.
constexpr std::size_t kSuffixLength = 3;

// The two-line summary; the blanks put the second suffix under the first.
std::string CurrentSuffixes(const core::App& app) {
  const std::string& start = app.settings[17];
  const std::string& end = app.settings[18];
  const bool it = app.italian();
  std::string text = it ? " I suffissi correnti sono: " : " Current suffix are: ";
  text += start + " (SKYDRIFT." + start + ")\r\n";
  // 27 and 21 are the lengths of the Italian and English lead-in texts above; rewording either
  // means changing its number too.
  text += std::string(it ? 27 : 21, ' ') + end + " (SKYDRIFT." + end + ")";
  return text;
}

void PutText(ui::TextBox& box, const std::string& text) {
  box.SetText(text);
  box.SetSelStart(static_cast<int>(text.size()));
}

}  // namespace

SuffixDialog::SuffixDialog(ui::Application& ui, core::App& app)
    : Form(ui, core::kSuffixDialog, "TNC Command Files", {6, 4, 68, 17}), app_(app) {
  // These captions are English and Load replaces them for Italian. The summary and check boxes
  // start blank because their texts contain values from the settings.
  AddLabel("SufLab1", {1, 0, 64, 1}, "    Suffix file names for initial TNC setting");
  AddLabel("SufLab2", {1, 2, 64, 2}, "");
  AddLabel("SufLab3", {1, 5, 42, 1}, " ENTER new suffix for initial setting");
  Add<ui::TextBox>("SufText1", {44, 5, 6, 1});
  AddLabel("SufLab4", {1, 7, 42, 1}, " ENTER new suffix for final setting");
  Add<ui::TextBox>("SufText2", {44, 7, 6, 1});
  Add<ui::CheckBox>("SufCHK1", {1, 9, 64, 1});
  Add<ui::CheckBox>("SufCHK2", {1, 10, 64, 1});
  AddLabel("SufStatusLab", {1, 11, 64, 1}, "").SetForeColor(ui::kRed);
  AddButton("SufOKCMD", {14, 13, 9, 1}, "O K", 'O').on_click = [this] { Store(); };
  AddButton("SufQuitCMD", {42, 13, 9, 1}, "Quit", 'Q').on_click = [this] {
    app_.ui.Unload(core::kSuffixDialog);
  };
  SetCancelControl("SufQuitCMD");
}

void SuffixDialog::Load() {
  const std::string& start = app_.settings[17];
  const std::string& end = app_.settings[18];
  control("SufLab2").SetCaption(CurrentSuffixes(app_));
  PutText(get<ui::TextBox>("SufText1"), start);
  PutText(get<ui::TextBox>("SufText2"), end);
  auto& first = get<ui::CheckBox>("SufCHK1");
  auto& second = get<ui::CheckBox>("SufCHK2");
  if (app_.italian()) {
    SetCaption("File di comandi TNC");
    control("SufLab1").SetCaption("      Suffissi nomi files per settaggio TNC ");
    control("SufLab3").SetCaption(" NUOVO suffisso per SETTAGGIO iniziale");
    control("SufLab4").SetCaption(" NUOVO suffisso per SETTAGGIO finale");
    control("SufQuitCMD").SetCaption("Esce");
    // "Esce" contains no Q, so the key changes with the caption.
    control("SufQuitCMD").SetAccessKey('E');
    first.SetCaption("  All'INIZIO, se esiste, manda SKYDRIFT." + start + " al TNC");
    second.SetCaption("  Alla FINE,  se esiste, manda SKYDRIFT." + end + " al TNC");
  } else {
    first.SetCaption("  At START, if present, send SKYDRIFT." + start + " to the TNC");
    // The closing file is always SKYDRIFT.END, whatever line 18 says.
    second.SetCaption("  At END,   if present, send SKYDRIFT.END to the TNC");
  }
  // Only the exact words tick a box; any other value shows as unticked, and Store then writes
  // "NOT" for it.
  first.SetValue(app_.settings[13] == "INI" ? 1 : 0);
  second.SetValue(app_.settings[14] == "END" ? 1 : 0);
}

void SuffixDialog::Store() {
  // Must be copied before the assignments below, or there would be nothing to go back to.
  const core::SettingTable before = app_.settings.SettingLine;
  auto suffix = [this](const char* box) {
    return core::ToUpper(get<ui::TextBox>(box).text().substr(0, kSuffixLength));
  };
  app_.settings[17] = suffix("SufText1");
  app_.settings[18] = suffix("SufText2");
  app_.settings[13] = get<ui::CheckBox>("SufCHK1").value() ? "INI" : "NOT";
  app_.settings[14] = get<ui::CheckBox>("SufCHK2").value() ? "END" : "NOT";
  // An empty result means the file was written; otherwise it holds the reason shown to the user.
  if (const auto failed = core::SaveSettingsOrUndo(app_.settings, before)) {
    control("SufStatusLab")
        .SetCaption(core::NotSavedText(app_.italian(), core::kSettingsFileName, *failed));
    app_.ui.Beep();
    return;
  }
  app_.ui.Unload(core::kSuffixDialog);
}

}  // namespace dialogs
