/*
 * Lets the user pick a file through three linked lists and stores its path in SendTextPath. Load
 * translates the captions, then has LinkFileLists connect the lists and show the current
 * directory; Ok takes the directory and name from the file list. OK and Quit both just hide the
 * form, and only Ok writes to the program object.
 */
#include "dialogs/directory_view.h"

#include "core/window_links.h"
#include "dialogs/file_chooser.h"
#include "ui/file_lists.h"

namespace dialogs {

DirectoryView::DirectoryView(ui::Application& ui, core::App& app)
    : Form(ui, core::kDirectoryView, "SKYDRIFT", {9, 1, 62, 23}), app_(app) {
  AddLabel("DirViewLabel", {0, 0, 60, 1}, "Directory Structure show").centred = true;
  AddLabel("DirViewPathLab", {0, 2, 60, 1}, "");
  Add<ui::DriveList>("DirViewDrive", {1, 3, 26, 4});
  Add<ui::DirList>("DirViewDir", {1, 8, 26, 9});
  Add<ui::FileList>("DirViewFile", {29, 3, 30, 14});
  AddButton("DirViewCMD", {17, 18, 10, 1}, "OK", 'O').on_click = [this] { Ok(); };
  SetDefaultControl("DirViewCMD");
  // Leaving without OK chooses nothing.
  AddButton("DirViewQuitCMD", {33, 18, 10, 1}, "Quit", 'Q').on_click = [this] { Hide(); };
  SetCancelControl("DirViewQuitCMD");
  AddLabel("DirViewStatusLab", {0, 19, 60, 1}, "").SetForeColor(ui::kRed);
}

void DirectoryView::Load() {
  if (app_.italian()) {
    control("DirViewLabel").SetCaption("Struttura del disco");
    SetButton(control("DirViewQuitCMD"), "Esce", 'E');
  }
  // Linking also sets the first path, which fills the file list and the path label through the
  // handlers just installed.
  LinkFileLists(get<ui::DriveList>("DirViewDrive"), get<ui::DirList>("DirViewDir"),
                get<ui::FileList>("DirViewFile"), get<ui::Label>("DirViewPathLab"),
                get<ui::Label>("DirViewStatusLab"));
  control("DirViewDir").SetFocus();
}

void DirectoryView::Ok() {
  const auto& file = get<ui::FileList>("DirViewFile");
  // Stored whatever the lists hold. A result ending in '/' names a directory, not a file, so the
  // button's caption is left alone in that case.
  app_.SendTextPath = ui::JoinPath(file.path(), file.file_name());
  // The send-text dialog's button names the chosen file; opened from the
  // terminal's command bar there may be no such dialog up to tell.
  if (!app_.SendTextPath.ends_with('/') && app_.ui.IsLoaded(core::kTextDialog))
    app_.ui.form(core::kTextDialog).control("TextDiskCMD").SetCaption(app_.SendTextPath);
  Hide();
}

}  // namespace dialogs
