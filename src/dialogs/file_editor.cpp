/*
 * Runs one form in two stages: a chooser that settles a file name, then an editor or a read-only
 * viewer in the same window. The constructor makes the controls of both stages, Load hides the
 * second, and Ok moves on when OpenEditor or OpenViewer returns true. app_.EditorFileName carries
 * the name from the chooser to the opening, the position line and Save. line_end_ and
 * end_last_line_ carry the form of the file from OpenEditor to Save.
 */
#include "dialogs/file_editor.h"

#include "core/file_names.h"
#include "core/file_write.h"
#include "core/window_links.h"
#include "dialogs/file_chooser.h"
#include "ui/file_lists.h"
#include "ui/text_area.h"

namespace dialogs {
namespace {

// The EditorMode value for editing; any other value opens the viewer.
constexpr int kEdit = 1;

// The chooser's controls, hidden once OK has been pressed.
constexpr const char* kChooser[] = {"EdFileNameOKCMD",   "EdFileNameQuitCMD", "EdFileNameText",
                                    "SkEdFileNameDrive", "SkEdFileNameDir",   "SkEdFileNameFile",
                                    "EdFileNamelab0",    "EdFileNameLabel",   "EdFilePathLab",
                                    "EdFileNameLC1",     "EdFileNameLC2"};

// Both marks are three characters long, so a caption keeps its length when the mark moves.
const std::string kMarked = "(\x07)";
const std::string kUnmarked = "( )";

// Whole megabytes, the remainder dropped: 4194304 bytes give "4 MB".
std::string Megabytes(std::size_t bytes) {
  return std::to_string(bytes >> 20) + " MB";
}

}  // namespace

FileEditor::FileEditor(ui::Application& ui, core::App& app)
    : Form(ui, core::kEditorDialog, "SKYDRIFT", {1, 1, 78, 23}), app_(app) {
  AddLabel("EdFileNamelab0", {0, 0, 76, 1}, "");
  AddLabel("EdFileNameLabel", {1, 2, 22, 1}, " FILE to be edited:  ");
  Add<ui::TextBox>("EdFileNameText", {23, 2, 50, 1}).utf8 = true;  // a name on disk
  AddLabel("EdFilePathLab", {1, 4, 75, 1}, "");
  Add<ui::DriveList>("SkEdFileNameDrive", {1, 5, 22, 4});
  Add<ui::DirList>("SkEdFileNameDir", {1, 10, 22, 8});
  Add<ui::FileList>("SkEdFileNameFile", {25, 5, 19, 13});
  auto& lc1 = AddLabel("EdFileNameLC1", {46, 6, 30, 1}, "");
  auto& lc2 = AddLabel("EdFileNameLC2", {46, 8, 30, 1}, "");
  // The two labels work as a pair of options: the choice itself is held in EditorCreateNew, and
  // ShowChoice only redraws the marks. No file is touched before OK.
  lc1.on_click = [this] {
    app_.EditorCreateNew = 0;
    ShowChoice(false);
  };
  lc2.on_click = [this] {
    app_.EditorCreateNew = 1;
    ShowChoice(true);
  };
  AddButton("EdFileNameOKCMD", {51, 12, 10, 1}, "OK", 'O').on_click = [this] { Ok(); };
  SetDefaultControl("EdFileNameOKCMD");
  // Resets the choice, so that a request to create a file does not outlast a chooser that was
  // quit.
  AddButton("EdFileNameQuitCMD", {63, 12, 10, 1}, "Quit", 'Q').on_click = [this] {
    app_.EditorCreateNew = 0;
    Close();
  };

  Add<ui::TextArea>("Editor", {0, 0, 76, 18});
  AddButton("SkEdOkCMD", {20, 18, 18, 1}, "Save to disk", 'S').on_click = [this] { Save(); };
  AddButton("SkEdQuitCMD", {42, 18, 12, 1}, "Quit", 'U').on_click = [this] { Close(); };
  Add<ui::TextArea>("ViewList", {0, 0, 76, 18}).read_only = true;
  AddButton("ViewQuitCMD", {33, 18, 12, 1}, "Quit", 'T').on_click = [this] { Close(); };
  AddLabel("EdStatusLab", {0, 19, 76, 1}, "").SetForeColor(ui::kRed);
  AddLabel("ViewPosLab", {0, 19, 76, 1}, "");

  get<ui::FileList>("SkEdFileNameFile").on_click = [this] { FilePicked(); };
  SetCancelControl("EdFileNameQuitCMD");
}

void FileEditor::Load() {
  const bool edit = app_.EditorMode == kEdit;
  const bool it = app_.italian();
  control("EdFileNamelab0")
      .SetCaption(edit ? app_.Tr(" File editing", " Editazione files")
                       : app_.Tr(" Files viewing", " Visualizzazione files"));
  if (!edit) control("EdFileNameLabel").SetCaption(" FILE to be viewed:  ");
  // The Italian caption serves both modes, so it is set after the viewer's English one and
  // replaces it.
  if (it) {
    control("EdFileNameLabel").SetCaption(" Nome del file:");
    SetButton(control("EdFileNameQuitCMD"), "Esce", 'E');
  }
  if (edit) {
    // The keys are letters of the captions ShowChoice sets: L in SOLO and N in NUOVO, E in Edit
    // and A in ALWAYS.
    control("EdFileNameLC1").SetAccessKey(it ? 'L' : 'E');
    control("EdFileNameLC2").SetAccessKey(it ? 'N' : 'A');
    ShowChoice(false);
  } else {
    control("EdFileNameLC1").SetVisible(false);
    control("EdFileNameLC2").SetVisible(false);
  }
  app_.EditorFileName = edit ? "SKYDRIFT.TXT" : "SKYDRIFT.CAP";
  auto& name = get<ui::TextBox>("EdFileNameText");
  name.SetText(app_.EditorFileName);
  name.SetSelStart(static_cast<int>(app_.EditorFileName.size()));
  for (const char* c :
       {"Editor", "SkEdOkCMD", "SkEdQuitCMD", "ViewList", "ViewQuitCMD", "ViewPosLab"})
    control(c).SetVisible(false);
  // This starts the lists in the current directory, so EdStatusLab may show a reason as soon as
  // the form is loaded.
  LinkFileLists(get<ui::DriveList>("SkEdFileNameDrive"), get<ui::DirList>("SkEdFileNameDir"),
                get<ui::FileList>("SkEdFileNameFile"), get<ui::Label>("EdFilePathLab"),
                get<ui::Label>("EdStatusLab"));
  name.SetFocus();
}

void FileEditor::ShowChoice(bool create) {
  control("EdFileNameLC1")
      .SetCaption((create ? kUnmarked : kMarked) +
                  app_.Tr(" Edit ONLY if exists", " Edita SOLO se esiste"));
  control("EdFileNameLC2")
      .SetCaption((create ? kMarked : kUnmarked) +
                  app_.Tr(" ALWAYS CREATE a NEW file", " NUOVO file anche se esiste"));
}

// Puts the clicked file, with its directory, into the name box. A click that selects no file
// leaves the typed name alone.
void FileEditor::FilePicked() {
  const auto& file = get<ui::FileList>("SkEdFileNameFile");
  if (file.file_name().empty()) return;
  app_.EditorFileName = ui::JoinPath(file.path(), file.file_name());
  auto& name = get<ui::TextBox>("EdFileNameText");
  name.SetText(app_.EditorFileName);
  name.SetSelStart(static_cast<int>(app_.EditorFileName.size()));
}

void FileEditor::Ok() {
  if (app_.italian()) {
    SetButton(control("SkEdOkCMD"), "Salva su Disco", 'D');
    SetButton(control("SkEdQuitCMD"), "Esce", 'S');
    SetButton(control("ViewQuitCMD"), "Esce", 'C');
  }
  // The box decides, whether its name was typed or picked, because a picked name can still be
  // edited there.
  app_.EditorFileName = get<ui::TextBox>("EdFileNameText").text();
  Status("");
  // The chooser is hidden only on success. On false it either stays up with a message or the form
  // is already unloaded, and its controls must be left alone.
  if (app_.EditorMode == kEdit ? OpenEditor() : OpenViewer()) {
    for (const char* c : kChooser) control(c).SetVisible(false);
  }
}

bool FileEditor::OpenEditor() {
  // A file too large to edit leaves the chooser up, saying why; nothing is
  // emptied then.
  if (const auto found = core::FindFile(app_.EditorFileName)) {
    std::error_code ec;
    // With an error_code this does not throw. When the size cannot be had, the check is passed
    // over and ReadEditLines decides.
    const auto size = std::filesystem::file_size(*found, ec);
    // A file of exactly 4194304 bytes is still opened; one byte more is refused.
    if (!ec && size > kMaxEditBytes) {
      Status(app_.Tr("File too large to edit (over ", "File troppo grande (oltre ") +
             Megabytes(kMaxEditBytes) + "): " + app_.EditorFileName);
      return false;
    }
  }
  if (app_.EditorCreateNew == 1) {
    // The choice is used up here, so one choice empties the file once. When the write succeeds,
    // the read below gives a single empty line.
    app_.EditorCreateNew = 0;
    core::ReplaceFile(app_.EditorFileName, "");
  }
  auto file = ReadEditLines(app_.EditorFileName, kMaxEditBytes);
  // With "Edit ONLY", a missing file ends the dialog here instead of opening an empty editor.
  if (!file) {
    Close();
    return false;
  }
  // Saved unedited, the file comes back byte for byte.
  line_end_ = file->line_end;
  // ReadEditLines gives at least one line, so back() is valid, but it must be read before the
  // lines are moved out below. "A\n" gives "A" and "", so this is true; "A" alone makes it false.
  end_last_line_ = file->lines.back().empty();
  auto& editor = get<ui::TextArea>("Editor");
  editor.SetLines(std::move(file->lines));
  for (const char* c : {"Editor", "SkEdOkCMD", "SkEdQuitCMD"}) control(c).SetVisible(true);
  // Escape must follow the visible Quit, as the chooser's own is hidden next.
  SetCancelControl("SkEdQuitCMD");
  editor.SetFocus();
  return true;
}

bool FileEditor::OpenViewer() {
  auto file = ReadFileLines(app_.EditorFileName, kMaxViewBytes);
  if (!file) {
    Close();
    return false;
  }
  // The position line takes the status line's place.
  control("EdStatusLab").SetVisible(false);
  // Set before the first ShowViewPosition, which adds the note to its text.
  if (file->cut)
    view_note_ = app_.Tr("  (only the first ", "  (solo i primi ") + Megabytes(kMaxViewBytes) + ")";
  auto& view = get<ui::TextArea>("ViewList");
  view.SetLines(std::move(file->lines));
  view.on_move = [this] { ShowViewPosition(); };
  // Shows the first position at once, without waiting for the cursor to move.
  ShowViewPosition();
  for (const char* c : {"ViewList", "ViewQuitCMD", "ViewPosLab"}) control(c).SetVisible(true);
  SetCancelControl("ViewQuitCMD");
  view.SetFocus();
  return true;
}

// The file's name, the line of the cursor and, when the line is wider than
// the view or the view has moved sideways, the first column shown and the
// line's width: a cut line says there is more of it.
void FileEditor::ShowViewPosition() {
  const auto& view = get<ui::TextArea>("ViewList");
  const auto& line = view.lines()[static_cast<std::size_t>(view.row())];
  const int width = ui::ColumnOf(line, static_cast<int>(line.size()));
  // left_column() counts from 0, so a value above 1 here means the view has moved sideways.
  const int first = view.left_column() + 1;
  std::string text = " " + app_.EditorFileName + app_.Tr("  line ", "  linea ") +
                     std::to_string(view.row() + 1) + "/" + std::to_string(view.lines().size());
  if (width > view.rect().width || first > 1)
    text += app_.Tr("  column ", "  colonna ") + std::to_string(first) + app_.Tr(" of ", " di ") +
            std::to_string(width);
  control("ViewPosLab").SetCaption(text + view_note_);
}

void FileEditor::Save() {
  // A file read in that ends with its line end has an empty last line; a
  // last line typed there, or into an empty file, gets the line end too.
  const auto& editor = get<ui::TextArea>("Editor");
  std::string text = editor.Text(line_end_);
  // If the file was "A\n" and "B" is typed on its empty last line, the lines join to "A\nB" and
  // the final LF is added here. A file that had no line end at its end gets none.
  if (end_last_line_ && !editor.lines().back().empty()) text += line_end_;
  const auto failed = core::ReplaceFile(app_.EditorFileName, text);
  // The editor stays open on a failure, so the text is kept and the save can be tried again.
  if (failed) {
    Status(app_.Tr("Cannot write ", "Impossibile scrivere ") + app_.EditorFileName + ": " +
           *failed);
    app_.ui.Beep();
    return;
  }
  Close();
}

// Callers do nothing with the form after this, since it is unloaded here.
void FileEditor::Close() {
  Hide();
  app_.ui.Unload(core::kEditorDialog);
}

// Shares its label with the directory errors from LinkFileLists, so the later message replaces the
// earlier; an empty text clears it.
void FileEditor::Status(const std::string& text) {
  control("EdStatusLab").SetCaption(text);
}

}  // namespace dialogs
